#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One plotted point's record in the chart's point table.
struct tSeriesValues {
    int Index = 0;     // position of the point in the series (ascending axis position)
    QString MarkText;  // the raw value as reported, or several joined by " / "
    QString XText;     // the axis position as received
    QString ValueText; // the value without its ">" or "<"
};

// The INR chart's points and their table. Points are kept in ascending x: adding one at the end
// (results come oldest first) takes constant time, one among the others time linear in their
// number; finding a point by its series index takes constant time.
class InrChartTable {
public:
    static constexpr double kDefaultAxisMaximum = 7;

    struct Point {
        double X = 0;
        double Y = 0;
        QString Label; // the date text
        QString MarkText;
        bool Outside = false; // every result of the point came from an outside lab
    };
    enum class AddKind { NotPlotted, Merged, Added };
    struct AddResult {
        AddKind Kind = AddKind::NotPlotted;
        int Index = -1; // series index of the added or merged point
    };

    InrChartTable();
    ~InrChartTable();
    InrChartTable(const InrChartTable&) = delete;
    InrChartTable& operator=(const InrChartTable&) = delete;

    // Plots one result line. Values are read after a ">" and then a "<" sign; text that is not a
    // number and 999 are not plotted, nor laboratory values below 0. The left axis maximum is the
    // largest value plotted, at least 7. A point with the same axis text and value is merged: its
    // mark gains " / " + raw when the raw text differs. Throws EConvertError when a plotted
    // value's axis position is not a number.
    AddResult AddINRPoint(const QString& raw, const QString& axisText, const QString& dateText,
                          bool isOutside);
    // The same with the texts read in place from a result line, which the table shares.
    AddResult AddINRPoint(const QString& line, QStringView raw, QStringView axisText,
                          QStringView dateText, bool isOutside);

    // The mark text of the point at a series index (every point has its record); empty for an
    // index outside the series.
    QString serINRGetMarkText(int index) const;

    // Room for this many more points, so that a long result is plotted without regrowing.
    void Reserve(qsizetype more);

    int Count() const;
    Point PointAt(int index) const;
    std::vector<Point> Points() const;          // in series order
    std::vector<tSeriesValues> Records() const; // in the order they were appended
    double AxisMaximum() const { return m_axisMaximum; }
    void Clear();

private:
    // axisText lies in axisHolder.
    AddResult Add(QStringView raw, QStringView axisText, QStringView dateText, bool isOutside,
                  const QString& axisHolder);
    struct Impl;
    std::unique_ptr<Impl> d;
    double m_axisMaximum = kDefaultAxisMaximum;
};

// The value as the chart's left axis labels it ("#,##0.###").
QString FormatAxisValue(double value);

// The value of a raw INR result: the text after the first ">", then after the first "<".
QString InrValueText(const QString& raw);
QStringView InrValueView(QStringView raw);

// What a screen reader says when the chart takes the focus, one utterance per element; with a
// goal range, the shaded band that marks it is told first.
QStringList ChartSpeech(const InrChartTable& chart, const QString& goal = QString());

// The chart title for a goal range.
QString ChartTitle(const QString& goal);
