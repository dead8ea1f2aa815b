#pragma once

#include <QStringList>
#include <QTextBrowser>

// Read-only rich text for server texts: web addresses are detected and open with the desktop's
// default handler when clicked.
class TKRPRichEdit : public QTextBrowser {
    Q_OBJECT
public:
    explicit TKRPRichEdit(QWidget* parent = nullptr);
    // Replaces the content with the lines.
    void SetLines(const QStringList& lines);
    // The text as shown, one line per paragraph.
    QString PlainText() const { return toPlainText(); }
};

// The lines as HTML with whitespace kept and the web addresses as links.
QString LinkifiedHtml(const QStringList& lines);
