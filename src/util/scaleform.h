#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// Scaling a dialog laid out for its own font to the user's font (the main window's).
//
// Anchors: Qt has none, so a child states them in a dynamic property "anchors" holding four
// "1"/"0" characters for left, top, right and bottom (for example "1111" or "0101"). A child
// without the property is anchored left and top. Only the scaling below reads it.

enum class TScaleKind {
    Inactivity,  // the countdown dialog: children keep their places, only the size and fonts
    CallHistory, // the call-history viewer: children's geometry scaled as well
};

// Horizontal and vertical factors from the dialog's font to the reference font.
struct TScaleRatio {
    double X = 1.0;
    double Y = 1.0;
    int H(int v) const; // truncate(v × X + 0.5)
    int V(int v) const; // truncate(v × Y + 0.5)
};

// Average width of the 52 letters A-Z a-z in the font.
double LetterWidth(const QFont& font);

// The main window's pixel layout holds captions of letters up to this wide (average of A-Z a-z).
inline constexpr double kDesignLetterWidth = 6.2;
// The main window's font: `base` at 8 points, semi-condensed when its letters are wider than the
// layout holds and the condensed face is narrower.
QFont ProgramFont(const QFont& base);
// X from the letter widths, Y from the font heights.
TScaleRatio ScaleRatio(const QFont& reference, const QFont& dialogFont);

struct TAnchors {
    bool Left = true, Top = true, Right = false, Bottom = false;
};
// From the "anchors" property; left and top when it is missing or malformed.
TAnchors WidgetAnchors(const QWidget* widget);

// A child's new geometry. The container was resized from oldContainer to newContainer: the
// child first follows that as its anchors would (a right-anchored child keeps its distance to the
// right edge, stretching when anchored left too), then with Wc the new container width: width
// scaled, or Wc − scaled(Wc − width) when anchored left and right; left scaled when anchored
// left, else Wc − scaled(Wc − left). The same vertically.
QRect ScaleChildRect(const QRect& child, const QSize& oldContainer, const QSize& newContainer,
                     const TAnchors& anchors, const TScaleRatio& ratio);

// A rectangle below the work area moves up, one above it moves down, then its bottom is cut to
// the work area; the same for right and left. An invalid work area leaves it as it is.
QRect FitToWorkArea(QRect rect, const QRect& workArea);

// Scales the dialog to the main window's font (QApplication's font when there is no main
// window), fitting it into its screen's available geometry.
void ScaleFormToFont(QWidget* dialog, TScaleKind kind);
// The same with the reference font and work area given.
void ScaleFormToFont(QWidget* dialog, TScaleKind kind, const QFont& reference,
                     const QRect& workArea);
