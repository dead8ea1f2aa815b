/*
 * Shows local HTML help pages in one reusable window, beside a contents tree built from the lists
 * of a contents page. ShowHelpWindow creates or reuses the window and calls ShowPage, which has
 * LoadContents fill the tree through ReadHelpContents before it sets the browser's source. A
 * change of source, whether from a link, the tree or Back and Forward, comes back through
 * SourceChanged, which brings the title and the tree's current item into line. m_contents keeps
 * the contents address that the Contents button and the tree choices hand back to ShowPage.
 */
#include "helpwindow.h"

#include "scaleform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Scans the tags in one pass and counts the open lists in depth. An outer list with link A and a
// nested list with link B raises depth to 1 and then 2, which gives A level 0 and B level 1.
QList<THelpTopic> ReadHelpContents(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|a)\\b([^>]*)>"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression linkEnd(QStringLiteral("</a\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<THelpTopic> topics;
    int depth = 0;
    qsizetype at = 0;
    while (true) {
        const QRegularExpressionMatch m = tag.match(html, at);
        if (!m.hasMatch()) break;
        at = m.capturedEnd();
        const bool closing = !m.captured(1).isEmpty();
        if (m.captured(2).compare(QLatin1String("ul"), Qt::CaseInsensitive) == 0) {
            // A stray closing tag leaves depth at 0, so the next list still starts at level 0.
            depth = closing ? std::max(0, depth - 1) : depth + 1;
            continue;
        }
        if (closing || depth == 0) continue;
        const QRegularExpressionMatch target = href.match(m.captured(3));
        // An anchor without an address, such as a named jump target, makes no topic.
        if (!target.hasMatch()) continue;
        const QRegularExpressionMatch end = linkEnd.match(html, at);
        // A link without a closing tag takes the rest of the page as its title; the next search
        // then starts at the end of the text and ends the loop.
        const qsizetype textEnd = end.hasMatch() ? end.capturedStart() : html.size();
        // Going through a document fragment drops inner tags and decodes entities; simplified()
        // then joins a title broken over several lines.
        const QString title =
            QTextDocumentFragment::fromHtml(html.mid(at, textEnd - at)).toPlainText().simplified();
        at = end.hasMatch() ? end.capturedEnd() : textEnd;
        // Group 2 holds a double-quoted address, group 3 a single-quoted one.
        const QString link = target.captured(2).isNull() ? target.captured(3) : target.captured(2);
        // The address is decoded as well, so an ampersand written as an entity becomes a plain
        // one. Depth is at least 1 here, which keeps the level from going negative.
        topics.append({title, QTextDocumentFragment::fromHtml(link).toPlainText(), depth - 1});
    }
    return topics;
}

namespace {

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& caption,
                        QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

// Compares without the fragment and with dot segments resolved, so a page matches its tree entry
// even when it was reached through a link to a place inside it.
bool SamePage(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments) ==
           b.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
}

// Becomes null by itself when the window is deleted, for instance together with its owner, and
// ShowHelpWindow then builds a new one. Closing only hides the window, so its page and history
// survive.
QPointer<THelpWindow> g_window;

} // namespace

THelpWindow::THelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Kalvera Help"));

    btnBack = ToolButton(this, "btnBack", QStringLiteral("&Back"), QStyle::SP_ArrowBack,
                         QStringLiteral("Back to the page shown before (Alt+Left)"));
    btnForward = ToolButton(this, "btnForward", QStringLiteral("&Forward"), QStyle::SP_ArrowForward,
                            QStringLiteral("Forward again (Alt+Right)"));
    btnContents =
        ToolButton(this, "btnContents", QStringLiteral("&Contents"),
                   QStyle::SP_FileDialogContentsView, QStringLiteral("The list of all help pages"));
    // There is no history yet; the browser's availability signals connected below switch both
    // buttons from here on.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);

    tvContents = new QTreeWidget(this);
    tvContents->setObjectName(QStringLiteral("tvContents"));
    tvContents->setAccessibleName(QStringLiteral("Contents"));
    tvContents->setHeaderHidden(true);
    tvContents->setRootIsDecorated(true);

    brwPage = new QTextBrowser(this);
    brwPage->setObjectName(QStringLiteral("brwPage"));
    brwPage->setAccessibleName(QStringLiteral("Help page"));
    brwPage->setOpenExternalLinks(true);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splHelp"));
    split->addWidget(tvContents);
    split->addWidget(brwPage);
    // Only the page has a stretch factor, so it takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({200, 520});
    split->setChildrenCollapsible(false);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {btnBack, btnForward, btnContents})
        bar->addWidget(b);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(btnBack, &QToolButton::clicked, brwPage, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, brwPage, &QTextBrowser::forward);
    // m_contents is read at the click, not here, because it is still empty during construction.
    connect(btnContents, &QToolButton::clicked, this, [this] { ShowPage(m_contents, m_contents); });
    connect(brwPage, &QTextBrowser::backwardAvailable, btnBack, &QToolButton::setEnabled);
    connect(brwPage, &QTextBrowser::forwardAvailable, btnForward, &QToolButton::setEnabled);
    connect(brwPage, &QTextBrowser::sourceChanged, this, &THelpWindow::SourceChanged);
    connect(tvContents, &QTreeWidget::itemActivated, this, &THelpWindow::TopicChosen);
    connect(tvContents, &QTreeWidget::itemClicked, this, &THelpWindow::TopicChosen);

    auto key = [this](const QKeySequence& sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::ALT | Qt::Key_Left), [this] { brwPage->backward(); });
    key(QKeySequence(Qt::ALT | Qt::Key_Right), [this] { brwPage->forward(); });
    key(QKeySequence(Qt::Key_Escape), [this] { close(); });

    resize(740, 540);
}

void THelpWindow::LoadContents(const QUrl& contentsPage) {
    // The tree is rebuilt only for another contents page, or when it is still empty, so a file
    // that could not be read before is tried again.
    if (contentsPage == m_contents && tvContents->topLevelItemCount() > 0) return;
    m_contents = contentsPage;
    tvContents->clear();
    QFile file(contentsPage.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) return;
    QList<QTreeWidgetItem*> parents;
    for (const THelpTopic& topic : ReadHelpContents(QString::fromUtf8(file.readAll()))) {
        // parents holds the chain of items down to the last one added. A level deeper than that
        // chain is cut to its length: a first topic at level 2 becomes a top-level item.
        const int level = std::min<int>(topic.Level, int(parents.size()));
        // Dropping the deeper items leaves the new item's parent last. For levels 0, 1, 1 the
        // third topic cuts the chain from two items to one and becomes a sibling of the second.
        parents.resize(level);
        auto* item = parents.isEmpty() ? new QTreeWidgetItem(tvContents)
                                       : new QTreeWidgetItem(parents.last());
        item->setText(0, topic.Title);
        // Addresses in the contents are relative to the contents page, so they are resolved here,
        // once, for TopicChosen and SourceChanged to use.
        item->setData(0, Qt::UserRole, contentsPage.resolved(QUrl(topic.Href)));
        parents.append(item);
    }
    tvContents->expandAll();
}

void THelpWindow::ShowPage(const QUrl& page, const QUrl& contentsPage) {
    LoadContents(contentsPage);
    // Only local files can be checked for existence beforehand; other addresses go straight to the
    // browser.
    if (page.isLocalFile() && !QFileInfo::exists(page.toLocalFile())) {
        brwPage->setHtml(
            QStringLiteral("<h1>Help not found</h1><p>The help page %1 is not there. The help "
                           "pages belong in the folder %2 beside the program.</p>")
                .arg(page.toLocalFile().toHtmlEscaped(),
                     QFileInfo(page.toLocalFile()).absolutePath().toHtmlEscaped()));
        setWindowTitle(QStringLiteral("Kalvera Help"));
        return;
    }
    // Setting the same page again would scroll it back to the top, so a page already shown is left
    // as the reader had it.
    if (!SamePage(page, brwPage->source())) brwPage->setSource(page);
}

QUrl THelpWindow::Page() const {
    return brwPage->source();
}

void THelpWindow::SourceChanged(const QUrl& url) {
    const QString title = brwPage->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Kalvera Help")
                                   : QStringLiteral("Kalvera Help - ") + title);
    const QSignalBlocker block(tvContents);
    // Clearing first leaves no entry current when the page is not in the contents. If several
    // entries lead to the page, the first one is marked.
    tvContents->setCurrentItem(nullptr);
    for (QTreeWidgetItemIterator it(tvContents); *it; ++it) {
        if (SamePage((*it)->data(0, Qt::UserRole).toUrl(), url)) {
            tvContents->setCurrentItem(*it);
            break;
        }
    }
}

void THelpWindow::TopicChosen(QTreeWidgetItem* item) {
    if (!item) return;
    const QUrl url = item->data(0, Qt::UserRole).toUrl();
    // One mouse action can raise both itemClicked and itemActivated; the second call finds the
    // page already shown and does nothing.
    if (!SamePage(url, brwPage->source())) ShowPage(url, m_contents);
}

namespace {
// The window a help window belongs to: the main window behind any dialog that is active.
QWidget* HelpOwner() {
    QWidget* w = QApplication::activeWindow();
    if (w == g_window) w = nullptr;
    // Climbs from window to window, so a dialog opened from another dialog still leads to the main
    // window. The help window then does not disappear with the dialog.
    while (w && w->parentWidget())
        w = w->parentWidget()->window();
    return w;
}
} // namespace

THelpWindow* ShowHelpWindow(const QUrl& page, const QUrl& contentsPage) {
    if (!g_window) {
        QWidget* owner = HelpOwner();
        g_window = new THelpWindow(owner);
        // Without an owner no parent would delete the window, so the end of the application does.
        if (!owner)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, g_window.data(),
                             &QObject::deleteLater);
        else if (QScreen* screen = owner->screen()) {
            // Over the middle of the main window, inside the screen's work area.
            QRect frame(QPoint(), g_window->size());
            frame.moveCenter(owner->frameGeometry().center());
            g_window->move(FitToWorkArea(frame, screen->availableGeometry()).topLeft());
        }
    }
    g_window->ShowPage(page, contentsPage);
    // show() alone would leave a minimised window minimised.
    if (g_window->isMinimized()) g_window->showNormal();
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return g_window;
}

THelpWindow* CurrentHelpWindow() {
    return g_window;
}
