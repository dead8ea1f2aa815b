#pragma once

#include "inrchart.h"

#include <QChartView>
#include <QList>

class QCategoryAxis;
class QGraphicsLineItem;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QValueAxis;

// The INR chart (chrtINR): one line series (serINR) of the laboratory and outside INRs against
// their axis positions, the date texts on the bottom axis and each point's mark text above it.
// The point table lives here; points are added with AddINRPoint and drawn by Refresh.
class TInrChartView : public QChartView {
    Q_OBJECT
public:
    explicit TInrChartView(QWidget* parent = nullptr);
    ~TInrChartView() override;

    // Plots one result line into the table (see InrChartTable::AddINRPoint); call Refresh
    // once the lines of a result are in.
    InrChartTable::AddResult AddINRPoint(const QString& raw, const QString& axisText,
                                         const QString& dateText, bool isOutside);
    // Puts the table's points into the series and places the axis labels and marks.
    void Refresh();
    // Empties the point table and the series.
    void Clear();

    // "INR" or "INR  (Goal: ...)".
    void SetGoal(const QString& goal);
    QString Title() const;

    InrChartTable& Table() { return m_table; }
    const InrChartTable& Table() const { return m_table; }

    QLineSeries* serINR;
    QValueAxis* axisLeft;
    QCategoryAxis* axisBottom;

    // The mark texts as placed, in series order (for tests and the screenshot check).
    QStringList MarkTexts() const;
    QStringList BottomLabels() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceMarks();
    void BuildBottomLabels();

    InrChartTable m_table;
    QList<QGraphicsSimpleTextItem*> m_marks;
    QList<QGraphicsLineItem*> m_arrows;
};
