/*
 * Turns plain lines into HTML with clickable addresses and shows them in a read-only browser. Text
 * outside and inside the links is escaped, so tags in a line appear as text. Clicks are passed to
 * the desktop.
 */
#include "krprichedit.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

QString LinkifiedHtml(const QStringList& lines) {
    static const QRegularExpression address(
        QStringLiteral(R"((?:https?://|ftp://|mailto:|file://|www\.)[^\s<>"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Without pre-wrap, runs of spaces would collapse and column layouts would be lost.
    QString html = QStringLiteral("<div style=\"white-space: pre-wrap\">");
    for (int i = 0; i < lines.size(); ++i) {
        if (i) html += QStringLiteral("<br>");
        const QString& line = lines[i];
        int at = 0;
        for (auto it = address.globalMatch(line); it.hasNext();) {
            const auto match = it.next();
            html += line.mid(at, match.capturedStart() - at).toHtmlEscaped();
            QString target = match.captured();
            // Punctuation ending a sentence is not part of the address. A match ending in ")."
            // loses both characters, and they follow the link as plain text because the position
            // advances only by the shortened length.
            while (!target.isEmpty() && QStringLiteral(".,;:)").contains(target.back()))
                target.chop(1);
            QString href = target;
            // Only the link target gains the scheme; the visible text stays as written.
            if (href.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
                href.prepend(QStringLiteral("http://"));
            html += QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">") +
                    target.toHtmlEscaped() + QStringLiteral("</a>");
            at = match.capturedStart() + target.size();
        }
        html += line.mid(at).toHtmlEscaped();
    }
    return html + QStringLiteral("</div>");
}

TKRPRichEdit::TKRPRichEdit(QWidget* parent) : QTextBrowser(parent) {
    setReadOnly(true);
    // Stops the browser from loading the target into itself; anchorClicked is still emitted.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QTextBrowser::anchorClicked, this,
            [](const QUrl& url) { QDesktopServices::openUrl(url); });
}

void TKRPRichEdit::SetLines(const QStringList& lines) {
    setHtml(LinkifiedHtml(lines));
}
