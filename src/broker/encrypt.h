#pragma once

#include <QString>

// Scrambles a secret text for the server: a row marker, the text mapped from row a to row b,
// and a second row marker. The result is two characters longer than the text.
QString Encrypt(const QString& text);

// Encrypt with the two rows given (0..19, different); for tests and the server's own use.
QString EncryptWithRows(const QString& text, int a, int b);

// The inverse of Encrypt. A text shorter than two characters or with markers outside the table
// gives the empty text.
QString Decrypt(const QString& text);
