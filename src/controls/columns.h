#pragma once

#include <QList>
#include <QString>

class QFontMetrics;

// Column layout of the long lists: tab positions in average characters (or pixels) become
// pixel stops; a negative stop right-aligns its column at the absolute value.
namespace QVColumns {

// trunc((width of "A".."Z""a".."z" / 26 + 1) / 2), from the pixel width of those 52 letters.
int AverageCharWidth(int alphabetWidth);
int AverageCharWidth(const QFontMetrics& metrics);

// Stops are held within this many pixels either way (far off any screen), so that positions of
// any size lay out without overflow; a segment past the last such stop follows the previous one.
inline constexpr int kStopLimit = 1 << 24;

QList<int> PixelStops(const QList<int>& positions, bool inPixels, int avgCharWidth);

// Left edge of each segment of a tab-separated text, relative to the item's left edge. The first
// segment starts at `indent`; each later one at the first stop beyond the end of the previous
// segment (right-aligned stops end the segment there instead); past the last stop the stops
// continue at equal steps. `defaultStep` is used when there are no stops.
QList<int> LayoutSegments(const QList<int>& widths, const QList<int>& stops, int indent,
                          int defaultStep);

} // namespace QVColumns
