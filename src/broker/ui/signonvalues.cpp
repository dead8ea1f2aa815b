/*
 * Keeps the look and place of the sign-on window as registry texts and converts them to fonts,
 * colours and numbers. Position and size share one form, a choice number and two more numbers
 * separated by carets, or a bare "0". LoadSignonValues lays the stored values over the defaults,
 * SaveSignonChoices and RememberSignonGeometry write changes back, and ResetSignonValues deletes
 * them. The defaults and the current values are two shared objects handed out by reference.
 */
#include "signonvalues.h"

#include "exceptions.h"
#include "pieces.h"
#include "settings.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Registry value names: after renaming one, settings saved under the old name are no longer read.
constexpr const char* kPosValue = "SignonPos";
constexpr const char* kSizValue = "SignonSiz";
constexpr const char* kBackValue = "IntroBackClr";
constexpr const char* kFontValue = "IntroTextFont";
constexpr const char* kTextClrValue = "IntroTextClr";
constexpr const char* kStyleValue = "IntroTextStyle";

QString Read(const char* name) {
    return Registry::ReadString(Registry::CurrentUser, Registry::kSignonKey, QLatin1String(name));
}
void Write(const char* name, const QString& value) {
    Registry::WriteString(Registry::CurrentUser, Registry::kSignonKey, QLatin1String(name), value);
}
void Delete(const char* name) {
    Registry::DeleteValue(Registry::CurrentUser, Registry::kSignonKey, QLatin1String(name));
}
// Takes a changed value: delete when it equals the default, write otherwise.
void Store(const char* name, const QString& value, const QString& defaultValue) {
    if (value == defaultValue)
        Delete(name);
    else
        Write(name, value);
}

// Reads the second and third piece: "2^40^60" gives 40 and 60. Both must be numbers before either
// output is written, so "2^40^x" changes nothing and callers keep their earlier numbers.
bool TwoNumbers(const QString& text, int& first, int& second) {
    bool ok1 = false, ok2 = false;
    const int a = GetPiece(text, QLatin1Char('^'), 2).trimmed().toInt(&ok1);
    const int b = GetPiece(text, QLatin1Char('^'), 3).trimmed().toInt(&ok2);
    if (!ok1 || !ok2) return false;
    first = a;
    second = b;
    return true;
}

} // namespace

// Red sits in the lowest byte, then green, then blue: 33023 gives red 255, green 128, blue 0. The
// two system constants are tested first, because they stand for palette colours and not for bytes.
QColor ColorFromNumber(int number) {
    const QPalette palette = QGuiApplication::palette();
    if (number == kClWindow) return palette.color(QPalette::Base);
    if (number == kClWindowText) return palette.color(QPalette::Text);
    const unsigned n = unsigned(number);
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// The reverse of ColorFromNumber for plain colours: 255 + 128 * 256 + 0 = 33023. Alpha is dropped.
int ColorNumber(const QColor& color) {
    return color.red() + color.green() * 256 + color.blue() * 65536;
}

// The letters come in a fixed order, so equal styles give equal texts, which SaveSignonChoices
// relies on when it compares them. Bold underline is "BU".
QString FontStyleText(const QFont& font) {
    QString text;
    if (font.bold()) text += QLatin1Char('B');
    if (font.italic()) text += QLatin1Char('I');
    if (font.underline()) text += QLatin1Char('U');
    if (font.strikeOut()) text += QLatin1Char('S');
    return text;
}

// Sets all four flags, so an absent letter switches its style off. Case and order do not matter.
void ApplyFontStyleText(QFont& font, const QString& styleText) {
    const QString s = styleText.toUpper();
    font.setBold(s.contains(QLatin1Char('B')));
    font.setItalic(s.contains(QLatin1Char('I')));
    font.setUnderline(s.contains(QLatin1Char('U')));
    font.setStrikeOut(s.contains(QLatin1Char('S')));
}

QString FontText(const QFont& font) {
    return font.family() + QLatin1Char('^') + QString::number(font.pointSize());
}

TSignonValues& SignonDefaults() {
    static TSignonValues values = DesignSignonValues();
    return values;
}

TSignonValues& SignonCurrentValues() {
    static TSignonValues values = DesignSignonValues();
    return values;
}

TSignonValues DesignSignonValues() {
    TSignonValues values;
    values.Font = QFont(QStringLiteral("Courier New"), 10);
    values.Font.setBold(true);
    // Both texts are derived from the font so that the three agree: here "Courier New^10" and "B".
    values.FontName = FontText(values.Font);
    values.Style = FontStyleText(values.Font);
    return values;
}

TSignonValues LoadSignonValues(const TSignonValues& defaults) {
    // The copy supplies the font, style and geometry numbers when nothing is stored. Position,
    // size and colours start from fixed values instead.
    TSignonValues current = defaults;
    current.Position = QStringLiteral("0");
    current.Size = QStringLiteral("0");
    current.BackColor = kClWindow;
    current.TextColor = kClWindowText;

    if (const QString pos = Read(kPosValue); !pos.isEmpty()) {
        current.Position = pos;
        TwoNumbers(pos, current.Top, current.Left);
    }
    if (const QString siz = Read(kSizValue); !siz.isEmpty()) {
        current.Size = siz;
        TwoNumbers(siz, current.Width, current.Height);
    }
    if (const QString back = Read(kBackValue); !back.isEmpty())
        current.BackColor = StrToIntDef(back, current.BackColor);
    if (const QString font = Read(kFontValue); !font.isEmpty()) {
        current.FontName = font;
        const QString family = GetPiece(font, QLatin1Char('^'), 1);
        if (!family.isEmpty()) current.Font.setFamily(family);
        const int size = StrToIntDef(GetPiece(font, QLatin1Char('^'), 2), 0);
        if (size > 0) current.Font.setPointSize(size);
    }
    if (const QString color = Read(kTextClrValue); !color.isEmpty())
        current.TextColor = StrToIntDef(color, current.TextColor);
    if (const QString style = Read(kStyleValue); !style.isEmpty()) {
        current.Style = style;
        ApplyFontStyleText(current.Font, style);
    }
    return current;
}

void LoadCurrentSignonValues() {
    // Assigns into the shared object, so references obtained earlier stay valid and see the loaded
    // values.
    SignonCurrentValues() = LoadSignonValues(SignonDefaults());
}

bool ParseSignonSize(const QString& sizeText, int& width, int& height) {
    return TwoNumbers(sizeText, width, height);
}

// Top comes before left: "1^40^60" means top 40 and left 60.
bool ParseSignonPosition(const QString& positionText, int& top, int& left) {
    return TwoNumbers(positionText, top, left);
}

bool SignonOpensMaximised(int screenWidth) {
    return screenWidth < 800;
}

// The limits rise and the first match wins, so an upper bound per line is enough: 750 gives 11,
// 1024 gives 15 and 1920 gives 19.
int SignonIntroFontSize(int screenWidth) {
    if (screenWidth <= 699) return 9;
    if (screenWidth <= 749) return 10;
    if (screenWidth <= 899) return 11;
    if (screenWidth <= 1099) return 15;
    if (screenWidth <= 1199) return 16;
    return 19;
}

void SaveSignonChoices(const TSignonChoices& choices, int top, int left, int width, int height,
                       TSignonValues& current, const TSignonValues& defaults) {
    // Choice 0 is stored without coordinates. Choice 2 at top 40, left 60 becomes "2^40^60"; the
    // size text puts width before height.
    const QString position = choices.PositionChoice == 0
                                 ? QStringLiteral("0")
                                 : QString::number(choices.PositionChoice) + "^" +
                                       QString::number(top) + "^" + QString::number(left);
    const QString size = choices.SizeChoice == 0
                             ? QStringLiteral("0")
                             : QString::number(choices.SizeChoice) + "^" + QString::number(width) +
                                   "^" + QString::number(height);

    // Each setting is first compared with the current value, so an unchanged one is neither
    // written nor deleted.
    if (choices.BackColor != current.BackColor) {
        current.BackColor = choices.BackColor;
        Store(kBackValue, QString::number(choices.BackColor), QString::number(defaults.BackColor));
    }
    if (choices.TextColor != current.TextColor) {
        current.TextColor = choices.TextColor;
        Store(kTextClrValue, QString::number(choices.TextColor),
              QString::number(defaults.TextColor));
    }
    if (choices.FontName != current.FontName) {
        current.FontName = choices.FontName;
        // The whole font is replaced here. If only the style changed, the next block sets the
        // flags on the existing font.
        current.Font = choices.Font;
        Store(kFontValue, choices.FontName, defaults.FontName);
    }
    if (choices.Style != current.Style) {
        current.Style = choices.Style;
        ApplyFontStyleText(current.Font, choices.Style);
        Store(kStyleValue, choices.Style, defaults.Style);
    }
    if (position != current.Position) {
        current.Position = position;
        ParseSignonPosition(position, current.Top, current.Left);
        Store(kPosValue, position, defaults.Position);
    }
    if (size != current.Size) {
        current.Size = size;
        ParseSignonSize(size, current.Width, current.Height);
        Store(kSizValue, size, defaults.Size);
    }
}

void ResetSignonValues(TSignonValues& current, const TSignonValues& defaults) {
    for (const char* name :
         {kBackValue, kTextClrValue, kFontValue, kStyleValue, kPosValue, kSizValue})
        Delete(name);
    current = defaults;
    // The same starting choices that LoadSignonValues uses when nothing is stored, whatever the
    // defaults hold.
    current.Position = QStringLiteral("0");
    current.Size = QStringLiteral("0");
}

// Only choice 2 follows the window: "2^640^480" becomes "2^700^500" at 700 by 500, while choices 0
// and 1 stay as stored. Just the texts change here; the separate numbers are refreshed by the next
// load.
void RememberSignonGeometry(TSignonValues& current, int top, int left, int width, int height) {
    if (GetPiece(current.Size, QLatin1Char('^'), 1) == QLatin1String("2")) {
        current.Size = "2^" + QString::number(width) + "^" + QString::number(height);
        Write(kSizValue, current.Size);
    }
    if (GetPiece(current.Position, QLatin1Char('^'), 1) == QLatin1String("2")) {
        current.Position = "2^" + QString::number(top) + "^" + QString::number(left);
        Write(kPosValue, current.Position);
    }
}
