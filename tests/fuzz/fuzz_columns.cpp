// Fuzz target for the long lists' columns. Input lines: the piece numbers ("2,3"), the tab
// positions ("5,-45"), then records; the first byte chooses pixels or characters, tab separation
// and the average character width. Tab positions either fail with their message or ascend;
// each record's columns start in order, at or after the previous column's end, and the
// displayed text is made of the record's pieces.
#include "columns.h"
#include "exceptions.h"
#include "pieces.h"
#include "qvstrings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_columns: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
            .split(QLatin1Char('\n'));

    TQVTranslator translator;
    translator.Pieces = ParsePieces(lines.value(0));
    translator.TabSeparated = flags & 1;
    if (translator.Pieces.size() > 40) Finding("more than 40 pieces");
    for (int p : translator.Pieces)
        if (p <= 0) Finding("a piece number below 1");

    QList<int> positions;
    try {
        positions = ParseTabPositions(lines.value(1));
    } catch (const Exception& e) {
        if (e.Message() != QLatin1String("Tab positions must be in ascending order"))
            Finding("tab positions failed with another message");
        return 0;
    }
    if (positions.size() > 40) Finding("more than 40 tab positions");
    const int avg = flags >> 4 | 1;
    const QList<int> stops = QVColumns::PixelStops(positions, flags & 2, avg);
    for (qsizetype i = 1; i < stops.size(); ++i)
        if (std::abs(qint64(stops[i])) <= std::abs(qint64(stops[i - 1])) &&
            std::abs(stops[i]) < QVColumns::kStopLimit)
            Finding("pixel stops do not ascend");

    for (qsizetype r = 2; r < lines.size(); ++r) {
        const QString display = translator.Translate(lines[r]);
        if (translator.Pieces.isEmpty() && display != lines[r]) Finding("the record changed");
        if (!translator.Pieces.isEmpty() && (display.endsWith(' ') || display.endsWith('\t')))
            Finding("a trailing separator");
        QList<int> widths;
        for (const QString& segment : display.split(QLatin1Char('\t')))
            widths << int(segment.size()) * avg;
        const QList<int> lefts = QVColumns::LayoutSegments(widths, stops, 2, 8 * avg);
        if (lefts.size() != widths.size()) Finding("a segment without a place");
        for (qsizetype i = 1; i < lefts.size(); ++i)
            if (qint64(lefts[i]) < qint64(lefts[i - 1]) + widths[i - 1])
                Finding("a column starts before the previous one ends");
    }
    return 0;
}
