#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// One entry of the help contents: a link inside the contents page's lists, Level 0 for the
// outer list, 1 for a list inside it, ...
struct THelpTopic {
    QString Title;
    QString Href;
    int Level = 0;
};
// The linked entries of the contents page's lists, in order; links outside lists are left out.
QList<THelpTopic> ReadHelpContents(const QString& html);

// The program's help: the contents on the left, the page on the right, Back, Forward and
// Contents above. Everything is read from the pages beside the program; nothing is handed to
// the desktop.
class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* owner = nullptr);

    // Shows the page (with its contents read from contentsPage); a page that is not there
    // shows where it was looked for.
    void ShowPage(const QUrl& page, const QUrl& contentsPage);
    QUrl Page() const;

    QToolButton* btnBack;
    QToolButton* btnForward;
    QToolButton* btnContents;
    QTreeWidget* tvContents;
    QTextBrowser* brwPage;

private:
    void LoadContents(const QUrl& contentsPage);
    void SourceChanged(const QUrl& url);
    void TopicChosen(QTreeWidgetItem* item);
    QUrl m_contents;
};

// Opens the help window on the page: one window per run, beside the program's main window,
// brought to the front each time.
THelpWindow* ShowHelpWindow(const QUrl& page, const QUrl& contentsPage);
// The help window when one is open, else nullptr.
THelpWindow* CurrentHelpWindow();
