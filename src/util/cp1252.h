#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// Windows-1252, one byte per character. Bytes without a Windows-1252 character (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control of the same code, so every byte survives a round trip.
QString FromCp1252(const QByteArray& bytes);
QString FromCp1252(const char* bytes, qsizetype size);
// The same into `out`, whose room is used again: no allocation when it holds enough already.
void AssignFromCp1252(QString& out, const char* bytes, qsizetype size);
// The lines of a Windows-1252 text split at CR LF, LF or CR, a final line ending adding no empty
// line: SplitResultLines(FromCp1252(bytes)) in one pass, without the whole text as a string.
QStringList Cp1252Lines(const QByteArray& bytes);
// The same lines as views of the bytes, not decoded.
std::vector<QByteArrayView> Cp1252LineViews(QByteArrayView bytes);
// A character that Windows-1252 cannot hold becomes "?".
QByteArray ToCp1252(const QString& text);
// The Windows-1252 code of one character, or '?' (63) when it has none.
unsigned char Cp1252Code(QChar c);
