#include "inrchart.h"

#include "exceptions.h"

#include <QHash>

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cmath>
#include <utility>

namespace {

// Equal axis positions keep their arrival order: a later point goes after the earlier ones.
using Key = std::pair<double, quint64>;
using OrderTree = __gnu_pbds::tree<Key, int, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

struct Record {
    Key key;
    InrChartTable::Point point;
    QString xText;
    QString valueText;
};

} // namespace

struct InrChartTable::Impl {
    std::vector<Record> records; // in append order
    OrderTree order;             // key -> record number
    QHash<std::pair<QString, QString>, int> byText;
    quint64 sequence = 0;
};

InrChartTable::InrChartTable() : d(std::make_unique<Impl>()) {}
InrChartTable::~InrChartTable() = default;

InrChartTable::AddResult InrChartTable::AddINRPoint(const QString& raw, const QString& axisText,
                                                    const QString& dateText, bool isOutside) {
    const QString v = InrValueText(raw);
    double y = 999;
    if (!TryStrToFloat(v, y)) y = 999;
    if (y == 999 || (!isOutside && y < 0)) return {};
    if (isOutside && y > 7) m_axisMaximum = y;

    const auto textKey = std::make_pair(axisText, v);
    const auto found = d->byText.constFind(textKey);
    if (found != d->byText.constEnd()) {
        Record& r = d->records[size_t(*found)];
        if (r.point.MarkText != raw) r.point.MarkText += " / " + raw;
        return {AddKind::Merged, int(d->order.order_of_key(r.key))};
    }

    const double x = StrToFloat(axisText);
    Record r{Key{x, d->sequence++}, Point{x, y, dateText, raw}, axisText, v};
    const int number = int(d->records.size());
    d->order.insert({r.key, number});
    const int index = int(d->order.order_of_key(r.key));
    d->byText.insert(textKey, number);
    d->records.push_back(std::move(r));
    return {AddKind::Added, index};
}

QString InrChartTable::serINRGetMarkText(int index) const {
    if (index < 0 || index >= Count()) return {};
    return PointAt(index).MarkText;
}

int InrChartTable::Count() const {
    return int(d->records.size());
}

InrChartTable::Point InrChartTable::PointAt(int index) const {
    if (index < 0 || index >= Count()) return {};
    const auto it = d->order.find_by_order(size_t(index));
    return d->records[size_t(it->second)].point;
}

std::vector<InrChartTable::Point> InrChartTable::Points() const {
    std::vector<Point> out;
    out.reserve(d->records.size());
    for (const auto& [key, number] : d->order)
        out.push_back(d->records[size_t(number)].point);
    return out;
}

std::vector<tSeriesValues> InrChartTable::Records() const {
    std::vector<tSeriesValues> out;
    out.reserve(d->records.size());
    for (const Record& r : d->records)
        out.push_back({int(d->order.order_of_key(r.key)), r.point.MarkText, r.xText, r.valueText});
    return out;
}

void InrChartTable::Clear() {
    d = std::make_unique<Impl>();
    m_axisMaximum = kDefaultAxisMaximum;
}

QString FormatAxisValue(double value) {
    QString text = QString::number(std::fabs(value), 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    const qsizetype dot = text.indexOf('.');
    QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, ',');
    const bool negative = value < 0 && (whole != "0" || !fraction.isEmpty());
    return (negative ? "-" : "") + whole + fraction;
}

QStringList ChartSpeech(const InrChartTable& chart) {
    QStringList out{QStringLiteral("This chart plots INR as a function of time.")};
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

QString InrValueText(const QString& raw) {
    QString v = raw;
    qsizetype p = v.indexOf('>');
    if (p >= 0) v = v.mid(p + 1);
    p = v.indexOf('<');
    if (p >= 0) v = v.mid(p + 1);
    return v;
}
