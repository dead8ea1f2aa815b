#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// Colours as stored: a decimal colour number, red + green * 256 + blue * 65536, or one of the
// system colours below.
inline constexpr int kClWindow = int(0xFF000005);     // the system's window colour
inline constexpr int kClWindowText = int(0xFF000008); // the system's window-text colour
QColor ColorFromNumber(int number);
int ColorNumber(const QColor& color);

// Style letters "B", "I", "U", "S" of a font, in that order, and back.
QString FontStyleText(const QFont& font);
void ApplyFontStyleText(QFont& font, const QString& styleText);
// "name^size".
QString FontText(const QFont& font);

// The appearance of the sign-on window.
struct TSignonValues {
    int Height = 580;
    int Width = 779;
    int TextColor = kClWindowText;
    QString Position = QStringLiteral("0"); // "0" or choice "^" top "^" left
    QString Size = QStringLiteral("0");     // "0" or choice "^" width "^" height
    QString FontName;                       // font text: name "^" size
    QString Style;                          // style letters
    int BackColor = kClWindow;
    QFont Font;
    int Top = 0;
    int Left = 0;
};

// The process-wide defaults (taken from the sign-on window as it is created) and current values.
TSignonValues& SignonDefaults();
TSignonValues& SignonCurrentValues();
// The window's design values: 779 x 580, "Courier New" bold, system colours.
TSignonValues DesignSignonValues();

// Current := defaults, position and size "0", system colours, then the non-empty values of the
// user's "Software\Norvane\Signon" key.
TSignonValues LoadSignonValues(const TSignonValues& defaults);
// LoadSignonValues into SignonCurrentValues().
void LoadCurrentSignonValues();

// Width and height of a size text other than "0"; false when it is not made of numbers.
bool ParseSignonSize(const QString& sizeText, int& width, int& height);
// Top and left of a position text other than "0".
bool ParseSignonPosition(const QString& positionText, int& top, int& left);

// The rule of a small screen: narrower than 800 pixels opens maximised, with the introductory
// text's font size by the screen width.
bool SignonOpensMaximised(int screenWidth);
int SignonIntroFontSize(int screenWidth);

// The choices made in the properties dialog.
struct TSignonChoices {
    int PositionChoice = 0; // 0 Center, 1 Current, 2 Remember
    int SizeChoice = 0;     // 0 Normal, 1 Current, 2 Remember
    int BackColor = kClWindow;
    int TextColor = kClWindowText;
    QString FontName;
    QString Style;
    QFont Font;
};
// The save rules of "OK": the position and size texts from the choices and the window's
// geometry; every value that differs from the current one is taken, and its registry value
// deleted when it equals the default, written otherwise.
void SaveSignonChoices(const TSignonChoices& choices, int top, int left, int width, int height,
                       TSignonValues& current, const TSignonValues& defaults);
// "&Defaults": deletes the six values and makes current equal to the defaults.
void ResetSignonValues(TSignonValues& current, const TSignonValues& defaults);

// On closing the sign-on window: a position or size text whose first piece is "2" is rewritten
// with the window's geometry and stored.
void RememberSignonGeometry(TSignonValues& current, int top, int left, int width, int height);
