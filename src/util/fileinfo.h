#pragma once

#include <QString>

// Standard CRC-32 of a file's bytes; 0 when the file cannot be opened.
quint32 FileCRC32(const QString& fileName);

// One of the version strings of our own program files ("CompanyName", "FileDescription",
// "FileVersion", "InternalName", "LegalCopyright", "OriginalFilename", "ProductName",
// "Comments"); any other file, or an unknown key, gives the empty text.
QString FileVersionValue(const QString& fileName, const QString& key);

// Asks the accessibility bus whether a screen reader is running; false without a bus.
bool SystemScreenReaderActive();
