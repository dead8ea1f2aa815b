#pragma once

#include "inrchart.h"
#include "timeinrange.h"

#include <QChartView>
#include <QGraphicsObject>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QCategoryAxis;
class QValueAxis;
class TInrChartView;

// The chart's one line series (serINR), drawn by itself in one pass: the goal range as a shaded
// band, the line, the point markers (squares for laboratory results, diamonds for outside ones)
// and the marks (each point's mark text with its arrow) of what is visible, thinned to the
// pixels they fall on, so that no two marks overprint, and a small legend below the axis.
// Whatever the number of points it is one graphics item; its drawing is worked out again only
// when the points, the goal or the plot area change.
class TInrSeries : public QGraphicsObject {
    Q_OBJECT
public:
    explicit TInrSeries(TInrChartView& view, QGraphicsItem* parent);

    // The points (x, y) in series order.
    int count() const;
    QPointF at(int index) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    friend class TInrChartView;
    struct Mark {
        int index;
        QRectF box; // the text
        QLineF arrow;
    };
    void SetPoints(std::vector<InrChartTable::Point> points);
    void SetGoal(const GoalRange& goal);
    // The plot area or the points changed: lay out again before the next drawing.
    void Invalidate();
    // Works out the line, markers and marks for the current plot area and axis ranges.
    void Lay();
    QPointF Position(const InrChartTable::Point& p) const;
    qreal YPosition(double value) const;
    void PaintLegend(QPainter* painter) const;

    TInrChartView& m_view;
    std::vector<InrChartTable::Point> m_points;
    GoalRange m_goal;
    bool m_laid = false;
    QRectF m_plot;
    double m_xMin = 0, m_xMax = 1, m_yMin = 0, m_yMax = 1;
    QPolygonF m_line;
    QRectF m_band; // empty without a goal range
    QList<QRectF> m_labMarkers;
    QPainterPath m_outsideMarkers;
    std::vector<Mark> m_marks;
};

// The INR chart (chrtINR): the laboratory and outside INRs (serINR) against their axis
// positions, the date texts on the bottom axis and each point's mark text above it. The point
// table lives here; points are added with AddINRPoint and taken over by Refresh, which builds
// the chart once, when it is next shown or read.
class TInrChartView : public QChartView {
    Q_OBJECT
public:
    explicit TInrChartView(QWidget* parent = nullptr);
    ~TInrChartView() override;

    // Plots one result line into the table (see InrChartTable::AddINRPoint); call Refresh
    // once the lines of a result are in.
    InrChartTable::AddResult AddINRPoint(const QString& raw, const QString& axisText,
                                         const QString& dateText, bool isOutside);
    // The table is complete for now: the axes and the series take it over once, before the
    // chart is next painted or read.
    void Refresh();
    // Empties the point table and the series.
    void Clear();

    // The left axis, once the chart has taken the table over.
    double AxisMaximum() const;

    // "INR" or "INR  (Goal: ...)".
    void SetGoal(const QString& goal);
    QString Title() const;

    InrChartTable& Table() { return m_table; }
    const InrChartTable& Table() const { return m_table; }

    TInrSeries* serINR;
    QValueAxis* axisLeft;
    QCategoryAxis* axisBottom;

    // The marks as drawn, in series order, and the rectangles of their texts in the view.
    QStringList MarkTexts() const;
    QList<QRectF> MarkRects() const;
    QStringList BottomLabels() const;
    // Where the point at a series index is drawn, in the view.
    QPointF PointPosition(int index) const;
    // The goal range's band as drawn, in the view; empty without a goal range.
    QRectF GoalBandRect() const;

    // The chart as it stands, `scale` times as fine as on screen (for print).
    QImage Picture(qreal scale);

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TInrSeries;
    // Asks for Sync before the next paint.
    void PostSync();
    // Takes over the table when Refresh asked for it: the axes' ranges, the series' points and
    // the date labels.
    void Build();
    // Builds, brings the chart to the view's size and lays it out.
    void Sync();
    // Syncs and works out the series' drawing, for what the view reports.
    const TInrSeries& Laid() const;
    void BuildBottomLabels();

    InrChartTable m_table;
    QString m_goal;
    bool m_stale = false;
    bool m_syncPosted = false;
};
