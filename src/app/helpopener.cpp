/*
 * Turns help requests into page addresses and passes them to the opener set by SetHelpOpener, or
 * to ShowHelpWindow when none is set; the folder is looked up on each request, so SetHelpFolder
 * affects the next one.
 */
#include "helpopener.h"

#include "helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
std::function<bool(const QUrl&)> g_opener;
QString g_folder;

bool Open(const QUrl& url) {
    if (g_opener) return g_opener(url);
    ShowHelpWindow(url, HelpContentsUrl());
    return true;
}
} // namespace

void SetHelpFolder(const QString& folder) {
    g_folder = folder;
}

QString HelpFolder() {
    if (!g_folder.isEmpty()) return g_folder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Dezazuza_rivi_rede");
}

QUrl HelpContentsUrl() {
    return QUrl::fromLocalFile(HelpFolder() + QStringLiteral("/index.html"));
}

// With 12.html in the folder, context 12 gives that page; 0, a negative number or a number without
// a file gives index.html.
QUrl HelpContextUrl(int context) {
    const QString page = HelpFolder() + QStringLiteral("/%1.html").arg(context);
    if (context > 0 && QFileInfo::exists(page)) return QUrl::fromLocalFile(page);
    return HelpContentsUrl();
}

bool OpenHelpContents() {
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return Open(HelpContentsUrl());
}

bool OpenHelpContext(int context) {
    return Open(HelpContextUrl(context));
}

void SetHelpOpener(std::function<bool(const QUrl&)> opener) {
    g_opener = std::move(opener);
}
