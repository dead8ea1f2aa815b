#include "inrchartview.h"

#include "speech.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFocusEvent>
#include <QFont>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kArrowLength = 8;
// Bottom-axis labels stand at least this many axis units and pixels apart.
constexpr double kLabelIncrement = 7;
constexpr int kLabelMinPixels = 62;

QImage SquareMarker() {
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

TInrChartView::TInrChartView(QWidget* parent) : QChartView(parent) {
    setObjectName("chrtINR");
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);

    auto* c = new QChart();
    c->legend()->hide();
    c->setTitle("INR");
    QFont titleFont("Arial");
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->setTitleBrush(QBrush(Qt::blue));
    QLinearGradient gradient(0, 1, 0, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, QColor(0xC0, 0xC0, 0xC0));
    gradient.setColorAt(1, QColor(0xF0, 0xF0, 0xF0));
    c->setBackgroundBrush(gradient);
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundBrush(Qt::white);
    c->setPlotAreaBackgroundVisible(true);
    c->setMargins(QMargins(4, 4, 8, 4));

    serINR = new QLineSeries(c);
    serINR->setObjectName("serINR");
    serINR->setPen(QPen(Qt::black, 1));
    serINR->setLightMarker(SquareMarker());
    c->addSeries(serINR);

    axisLeft = new QValueAxis(c);
    axisLeft->setRange(0, InrChartTable::kDefaultAxisMaximum);
    axisLeft->setTickType(QValueAxis::TicksDynamic);
    axisLeft->setTickAnchor(0);
    axisLeft->setTickInterval(1);
    axisLeft->setLabelFormat("%g");
    axisLeft->setMinorTickCount(0);
    c->addAxis(axisLeft, Qt::AlignLeft);
    serINR->attachAxis(axisLeft);

    axisBottom = new QCategoryAxis(c);
    axisBottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QFont small = axisBottom->labelsFont();
    small.setPixelSize(9);
    axisBottom->setLabelsFont(small);
    axisBottom->setRange(0, 1);
    c->addAxis(axisBottom, Qt::AlignBottom);
    serINR->attachAxis(axisBottom);

    // The view's own first chart is released, not deleted, when replaced.
    std::unique_ptr<QChart> initial(chart());
    setChart(c);
    connect(c, &QChart::plotAreaChanged, this, [this] {
        BuildBottomLabels();
        PlaceMarks();
    });
}

TInrChartView::~TInrChartView() = default;

InrChartTable::AddResult TInrChartView::AddINRPoint(const QString& raw, const QString& axisText,
                                                    const QString& dateText, bool isOutside) {
    return m_table.AddINRPoint(raw, axisText, dateText, isOutside);
}

void TInrChartView::Refresh() {
    const std::vector<InrChartTable::Point> points = m_table.Points();
    QList<QPointF> xy;
    xy.reserve(qsizetype(points.size()));
    for (const auto& p : points)
        xy << QPointF(p.X, p.Y);
    serINR->replace(xy);
    axisLeft->setRange(0, m_table.AxisMaximum());
    if (!points.empty()) {
        const double lo = points.front().X;
        const double hi = points.back().X;
        const double pad = std::max(1.0, (hi - lo) * 0.03);
        axisBottom->setRange(lo - pad, hi + pad);
    } else {
        axisBottom->setRange(0, 1);
    }
    BuildBottomLabels();
    PlaceMarks();
}

void TInrChartView::Clear() {
    m_table.Clear();
    Refresh();
}

void TInrChartView::SetGoal(const QString& goal) {
    chart()->setTitle(ChartTitle(goal));
}

QString TInrChartView::Title() const {
    return chart()->title();
}

QStringList TInrChartView::MarkTexts() const {
    QStringList out;
    for (const auto* item : m_marks)
        out << item->text();
    return out;
}

QStringList TInrChartView::BottomLabels() const {
    return axisBottom->categoriesLabels();
}

void TInrChartView::BuildBottomLabels() {
    QList<QPair<QString, double>> wanted;
    const std::vector<InrChartTable::Point> points = m_table.Points();
    const double range = axisBottom->max() - axisBottom->min();
    const double width = std::max(1.0, chart()->plotArea().width());
    const double step = std::max(kLabelIncrement, range * kLabelMinPixels / width);
    double last = -1e300;
    QStringList used;
    for (const auto& p : points) {
        if (p.X < last + step || p.Label.isEmpty() || used.contains(p.Label)) continue;
        wanted.append({p.Label, p.X});
        used << p.Label;
        last = p.X;
    }
    // Unchanged labels are left alone: replacing them would lay the chart out again.
    const QStringList current = axisBottom->categoriesLabels();
    bool same = current.size() == wanted.size();
    for (qsizetype i = 0; same && i < wanted.size(); ++i)
        same =
            current[i] == wanted[i].first && axisBottom->endValue(current[i]) == wanted[i].second;
    if (same) return;
    for (const QString& label : current)
        axisBottom->remove(label);
    for (const auto& [label, x] : wanted)
        axisBottom->append(label, x);
}

void TInrChartView::PlaceMarks() {
    const std::vector<InrChartTable::Point> points = m_table.Points();
    while (m_marks.size() > qsizetype(points.size())) {
        delete m_marks.takeLast();
        delete m_arrows.takeLast();
    }
    QFont font;
    font.setPixelSize(9);
    while (m_marks.size() < qsizetype(points.size())) {
        auto* arrow = new QGraphicsLineItem(chart());
        arrow->setPen(QPen(Qt::gray, 1));
        auto* mark = new QGraphicsSimpleTextItem(chart());
        mark->setFont(font);
        mark->setBrush(Qt::black);
        m_arrows << arrow;
        m_marks << mark;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF at = chart()->mapToPosition(QPointF(points[i].X, points[i].Y), serINR);
        QGraphicsSimpleTextItem* mark = m_marks[qsizetype(i)];
        mark->setText(m_table.serINRGetMarkText(int(i)));
        const QRectF box = mark->boundingRect();
        m_arrows[qsizetype(i)]->setLine(at.x(), at.y() - 2, at.x(), at.y() - 2 - kArrowLength);
        mark->setPos(at.x() - box.width() / 2, at.y() - 2 - kArrowLength - box.height());
    }
}

void TInrChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    // The window coming back to the front, or a message box closing, does not enter the chart.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    Speech::Speak(ChartSpeech(m_table));
}

void TInrChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    PlaceMarks();
}
