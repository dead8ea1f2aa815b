/*
 * Keeps the chart's INR points in two vectors: records stay in arrival order, while a list of
 * their numbers, sorted by axis position, maps a series index to a record. An added result is
 * parsed, looked up among the points at the same x, and then merged into one of them or inserted
 * into the order. The functions at the end turn values, goals and finished tables into texts.
 */
#include "inrchart.h"

#include "exceptions.h"
#include "stringpool.h"
#include "timeinrange.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Record {
    InrChartTable::Point point;
    QString xHolder;   // holds xText's characters, shared rather than copied; they stay in
    QStringView xText; // place when the record moves
    // Together with xText this decides a merge, and it is compared as text: "4.5" and ">4.5" at
    // one position share a record, "4.5" and "4.50" do not.
    QString valueText;
};

} // namespace

// Records in the order they were appended, and their numbers in series order: ascending x,
// equal x in arrival order. Results come oldest first, so a point nearly always goes at the end.
struct InrChartTable::Impl {
    std::vector<Record> records;
    std::vector<int> order;
    TStringPool values; // the raw and value texts: a long series repeats a few dozen

    double XAt(size_t index) const { return records[size_t(order[index])].point.X; }
    // The series indexes [first, last) of the points at x.
    std::pair<size_t, size_t> Run(double x) const {
        size_t last = order.size();
        if (last == 0 || x > XAt(last - 1)) return {last, last};
        // With positions 1, 2, 2, 5, Run(2) gives {1, 3}; Run(3) gives {3, 3}, an empty run whose
        // end is still the place to insert.
        if (x < XAt(last - 1)) {
            const auto below = [&](int n, double v) { return records[size_t(n)].point.X < v; };
            const auto above = [&](double v, int n) { return v < records[size_t(n)].point.X; };
            last = size_t(std::upper_bound(order.begin(), order.end(), x, above) - order.begin());
            const size_t first =
                size_t(std::lower_bound(order.begin(), order.begin() + qsizetype(last), x, below) -
                       order.begin());
            return {first, last};
        }
        size_t first = last;
        while (first > 0 && XAt(first - 1) == x)
            --first;
        return {first, last};
    }
};

InrChartTable::InrChartTable() : d(std::make_unique<Impl>()) {}
InrChartTable::~InrChartTable() = default;

InrChartTable::AddResult InrChartTable::AddINRPoint(const QString& raw, const QString& axisText,
                                                    const QString& dateText, bool isOutside) {
    return Add(raw, axisText, dateText, isOutside, axisText);
}

InrChartTable::AddResult InrChartTable::AddINRPoint(const QString& line, QStringView raw,
                                                    QStringView axisText, QStringView dateText,
                                                    bool isOutside) {
    // The views must lie in `line`: the record keeps a QString that shares its characters, and
    // xText points into them.
    return Add(raw, axisText, dateText, isOutside, line);
}

InrChartTable::AddResult InrChartTable::Add(QStringView raw, QStringView axisText,
                                            QStringView dateText, bool isOutside,
                                            const QString& axisHolder) {
    const QStringView v = InrValueView(raw);
    double y = 999;
    if (!TryStrToFloat(v, y)) y = 999;
    // Tested before the axis text is converted, so a line that is not plotted cannot throw for a
    // bad position. A value of -1 is dropped for a laboratory result but plotted for an outside
    // one.
    if (y == 999 || (!isOutside && y < 0)) return {};

    // A point with the same axis text has the same position: it is among the points at x.
    const double x = StrToFloat(axisText);
    const auto [first, last] = d->Run(x);
    for (size_t k = first; k < last; ++k) {
        Record& r = d->records[size_t(d->order[k])];
        // An equal x is not enough: the axis texts "1" and "1.0" stay two points.
        if (r.xText != axisText || r.valueText != v) continue;
        if (r.point.MarkText != raw) {
            r.point.MarkText += QLatin1String(" / ");
            r.point.MarkText += raw;
        }
        // One laboratory result clears the flag for good.
        r.point.Outside = r.point.Outside && isOutside;
        return {AddKind::Merged, int(k)};
    }

    // Every plotted value raises the axis, so that no point is drawn above its top.
    m_axisMaximum = std::max(m_axisMaximum, y);
    // Inserting at the end of the run keeps equal positions in arrival order. The number stored is
    // the index the record is about to get, so this must come before the push_back.
    d->order.insert(d->order.begin() + qsizetype(last), int(d->records.size()));
    QString rawText = d->values.Get(raw);
    // InrValueView only cuts from the front, so equal lengths mean equal texts and one pooled
    // string serves both.
    QString valueText = v.size() == raw.size() ? rawText : d->values.Get(v);
    d->records.push_back({Point{x, y, dateText.toString(), std::move(rawText), isOutside},
                          axisHolder, axisText, std::move(valueText)});
    return {AddKind::Added, int(last)};
}

QString InrChartTable::serINRGetMarkText(int index) const {
    if (index < 0 || index >= Count()) return {};
    return d->records[size_t(d->order[size_t(index)])].point.MarkText;
}

void InrChartTable::Reserve(qsizetype more) {
    d->records.reserve(d->records.size() + size_t(more));
    d->order.reserve(d->order.size() + size_t(more));
}

int InrChartTable::Count() const {
    return int(d->records.size());
}

InrChartTable::Point InrChartTable::PointAt(int index) const {
    if (index < 0 || index >= Count()) return {};
    return d->records[size_t(d->order[size_t(index)])].point;
}

std::vector<InrChartTable::Point> InrChartTable::Points() const {
    std::vector<Point> out;
    out.reserve(d->records.size());
    for (int number : d->order)
        out.push_back(d->records[size_t(number)].point);
    return out;
}

std::vector<tSeriesValues> InrChartTable::Records() const {
    // The inverse of `order`: an order of {2, 0, 1} gives the ranks {1, 2, 0}, so the record that
    // arrived first is second in the series.
    std::vector<int> rank(d->records.size());
    for (size_t i = 0; i < d->order.size(); ++i)
        rank[size_t(d->order[i])] = int(i);
    std::vector<tSeriesValues> out;
    out.reserve(d->records.size());
    for (size_t n = 0; n < d->records.size(); ++n) {
        const Record& r = d->records[n];
        out.push_back({rank[n], r.point.MarkText, r.xText.toString(), r.valueText});
    }
    return out;
}

void InrChartTable::Clear() {
    d = std::make_unique<Impl>();
    // Add only ever raises the maximum, so it has to be put back here.
    m_axisMaximum = kDefaultAxisMaximum;
}

QString FormatAxisValue(double value) {
    QString text = QString::number(std::fabs(value), 'f', 3);
    // The text has three decimals, so for a finite value the trimming stops at the point at the
    // latest: "100.000" becomes "100." and never "1".
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    const qsizetype dot = text.indexOf('.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot);
    // Going from right to left keeps the remaining places valid: "1234567" becomes "1234,567",
    // then "1,234,567".
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    // The sign is decided after rounding, so -0.0001 reads "0" and not "-0".
    const bool negative = value < 0 && (whole != "0" || !fraction.isEmpty());
    return (negative ? "-" : "") + whole + fraction;
}

QStringList ChartSpeech(const InrChartTable& chart, const QString& goal) {
    QStringList out{QStringLiteral("This chart plots INR as a function of time.")};
    if (const GoalRange range = ReadGoalRange(goal); range.Valid)
        out << "A shaded band marks the goal range, from " + FormatAxisValue(range.Low) + " to " +
                   FormatAxisValue(range.High) + ".";
    if (chart.Count() == 0) {
        out << QStringLiteral("There are no INR values to report.");
        return out;
    }
    for (const auto& p : chart.Points()) {
        out << "The INR value was " + FormatAxisValue(p.Y);
        out << "on " + p.Label;
    }
    return out;
}

QString ChartTitle(const QString& goal) {
    return "INR  (Goal: " + goal + ")";
}

QStringView InrValueView(QStringView raw) {
    const auto after = [](QStringView text, char16_t sign) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == sign) return text.mid(i + 1);
        return text;
    };
    // Whatever stands before a sign goes with it: ">4.5" gives "4.5", and a text without signs
    // comes back whole. The result points into the characters of `raw` and must not outlive them.
    return after(after(raw, u'>'), u'<');
}

QString InrValueText(const QString& raw) {
    const QStringView v = InrValueView(raw);
    return v.size() == raw.size() ? raw : v.toString();
}
