#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// The program's help: a folder of HTML pages beside the program, one page per help context.
QString HelpFolder();
// Another folder (tests); empty returns to the one beside the program.
void SetHelpFolder(const QString& folder);
QUrl HelpContentsUrl();
// The page of a help context; the contents page for a context without one.
QUrl HelpContextUrl(int context);

// Opens the contents, making the program's folder the current folder first.
bool OpenHelpContents();
bool OpenHelpContext(int context);

// Where the pages are opened (default: the program's help window). Tests record the address.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);
