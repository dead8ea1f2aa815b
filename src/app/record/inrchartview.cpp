#include "inrchartview.h"

#include "speech.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>
#include <QValueAxis>

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <memory>
#include <tuple>

namespace {

constexpr int kArrowLength = 8;
// A laboratory result is a square this many pixels wide; an outside one a diamond as wide and
// high as this.
constexpr qreal kLabMarker = 5;
constexpr qreal kOutsideMarker = 8;
// The legend's line below the bottom axis.
constexpr int kLegendPixels = 9;
constexpr int kLegendHeight = 14;
// The arrow starts this far above its point.
constexpr qreal kArrowGap = 2;
constexpr int kMarkPixels = 9;
// Bottom-axis labels stand at least this many axis units and pixels apart.
constexpr double kLabelIncrement = 7;
constexpr int kLabelMinPixels = 62;

const QColor kMarkBack(0xFF, 0xFF, 0xE1);
const QColor kBandFill(0x7C, 0xCD, 0x7C, 0x66);
const QColor kBandEdge(0x2E, 0x8B, 0x57);
const QColor kOutsideColour(0x00, 0x40, 0xC0);

// Asks the chart to take over the table and its size before it is next painted.
const QEvent::Type kSyncEvent = QEvent::Type(QEvent::registerEventType());

QFont MarkFont() {
    QFont font;
    font.setPixelSize(kMarkPixels);
    return font;
}

QFont LegendFont() {
    QFont font;
    font.setPixelSize(kLegendPixels);
    return font;
}

// The outside marker around a point.
QPolygonF Diamond(const QPointF& c) {
    const qreal r = kOutsideMarker / 2;
    return QPolygonF({QPointF(c.x(), c.y() - r), QPointF(c.x() + r, c.y()),
                      QPointF(c.x(), c.y() + r), QPointF(c.x() - r, c.y()),
                      QPointF(c.x(), c.y() - r)});
}

bool Before(const InrChartTable::Point& p, double x) {
    return p.X < x;
}

} // namespace

// ---- The series ------------------------------------------------------------------------------

TInrSeries::TInrSeries(TInrChartView& view, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_view(view) {
    setObjectName("serINR");
    // Above the plot area and its grid, below nothing else.
    setZValue(10);
}

int TInrSeries::count() const {
    return int(m_view.Laid().m_points.size());
}

QPointF TInrSeries::at(int index) const {
    const auto& points = m_view.Laid().m_points;
    if (index < 0 || index >= int(points.size())) return {};
    return {points[size_t(index)].X, points[size_t(index)].Y};
}

QRectF TInrSeries::boundingRect() const {
    // Points and marks are drawn even where they fall outside the axes.
    return parentItem() ? parentItem()->boundingRect() : QRectF();
}

void TInrSeries::SetPoints(std::vector<InrChartTable::Point> points) {
    m_points = std::move(points);
    Invalidate();
}

void TInrSeries::SetGoal(const GoalRange& goal) {
    if (goal.Valid == m_goal.Valid && goal.Low == m_goal.Low && goal.High == m_goal.High) return;
    m_goal = goal;
    Invalidate();
}

qreal TInrSeries::YPosition(double value) const {
    const double h = m_yMax - m_yMin;
    return m_plot.bottom() - (h > 0 ? (value - m_yMin) / h : 0.5) * m_plot.height();
}

QPointF TInrSeries::Position(const InrChartTable::Point& p) const {
    const double w = m_xMax - m_xMin;
    return {m_plot.left() + (w > 0 ? (p.X - m_xMin) / w : 0.5) * m_plot.width(), YPosition(p.Y)};
}

void TInrSeries::Lay() {
    m_laid = true;
    m_line.clear();
    m_labMarkers.clear();
    m_outsideMarkers.clear();
    m_marks.clear();
    m_band = QRectF();
    QChart* chart = m_view.chart();
    m_plot = chart->plotArea();
    m_xMin = m_view.axisBottom->min();
    m_xMax = m_view.axisBottom->max();
    m_yMin = m_view.axisLeft->min();
    m_yMax = m_view.axisLeft->max();
    if (m_goal.Valid && !m_plot.isEmpty())
        m_band = QRectF(QPointF(m_plot.left(), YPosition(m_goal.High)),
                        QPointF(m_plot.right(), YPosition(m_goal.Low)))
                     .intersected(m_plot);
    if (m_points.empty() || m_plot.isEmpty()) return;

    // What is visible: the points within the bottom axis (they are in ascending x).
    const auto first = std::lower_bound(m_points.begin(), m_points.end(), m_xMin, Before);
    const auto last = std::upper_bound(m_points.begin(), m_points.end(), m_xMax,
                                       [](double x, const auto& p) { return x < p.X; });
    const size_t lo = size_t(first - m_points.begin()), hi = size_t(last - m_points.begin());
    std::vector<QPointF> at;
    at.reserve(hi - lo);
    for (size_t i = lo; i < hi; ++i)
        at.push_back(Position(m_points[i]));

    // The line and the markers, one pixel column at a time: the column's first, lowest,
    // highest and last points draw the same pixels as all of them; a marker of each kind per
    // pixel, centred on the pixel nearest its point.
    struct Cell {
        long x, y;
        bool outside;
        bool operator<(const Cell& o) const {
            return std::tie(x, y, outside) < std::tie(o.x, o.y, o.outside);
        }
        bool operator==(const Cell& o) const = default;
    };
    std::vector<Cell> cells;
    m_outsideMarkers.setFillRule(Qt::WindingFill);
    size_t columnStart = 0;
    auto flushColumn = [&](size_t end) {
        if (end == columnStart) return;
        size_t top = columnStart, bottom = columnStart;
        cells.clear();
        for (size_t k = columnStart; k < end; ++k) {
            if (at[k].y() < at[top].y()) top = k;
            if (at[k].y() > at[bottom].y()) bottom = k;
            cells.push_back(
                {std::lround(at[k].x()), std::lround(at[k].y()), m_points[lo + k].Outside});
        }
        for (size_t k : {columnStart, std::min(top, bottom), std::max(top, bottom), end - 1})
            if (m_line.isEmpty() || m_line.last() != at[k]) m_line << at[k];
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (const Cell& c : cells) {
            if (c.outside)
                m_outsideMarkers.addPolygon(Diamond(QPointF(qreal(c.x), qreal(c.y))));
            else
                m_labMarkers << QRectF(qreal(c.x) - kLabMarker / 2, qreal(c.y) - kLabMarker / 2,
                                       kLabMarker, kLabMarker);
        }
        columnStart = end;
    };
    for (size_t k = 1; k < at.size(); ++k)
        if (std::floor(at[k].x()) != std::floor(at[columnStart].x())) flushColumn(k);
    flushColumn(at.size());

    // The marks, newest first: a mark is drawn above its point, with its arrow, where its box
    // touches no mark drawn already; otherwise it is left out.
    const QFontMetricsF metrics(MarkFont());
    const qreal height = metrics.height();
    QHash<QString, qreal> widths;
    std::vector<qreal> width(at.size());
    qreal widest = 0;
    for (size_t k = 0; k < at.size(); ++k) {
        const QString& text = m_points[lo + k].MarkText;
        auto found = widths.constFind(text);
        if (found == widths.constEnd())
            found = widths.insert(text, std::ceil(metrics.horizontalAdvance(text)) + 4);
        width[k] = *found;
        widest = std::max(widest, *found);
    }
    const QRectF bounds = boundingRect();
    std::deque<QRectF> placed; // the boxes of the marks drawn, newest first
    for (size_t k = at.size(); k-- > 0;) {
        const QPointF p = at[k];
        // Boxes that lie wholly to the right of any later mark can be forgotten.
        while (!placed.empty() && placed.front().left() > p.x() + widest / 2)
            placed.pop_front();
        const qreal arrowTop = p.y() - kArrowGap - kArrowLength;
        QRectF text(p.x() - width[k] / 2, arrowTop - height, width[k], height);
        if (text.left() < bounds.left()) text.moveLeft(bounds.left());
        if (text.right() > bounds.right()) text.moveRight(bounds.right());
        const QRectF box = text.adjusted(-1, -1, 1, 1); // a pixel apart at least
        const bool free = std::none_of(placed.begin(), placed.end(),
                                       [&](const QRectF& r) { return r.intersects(box); });
        if (!free) continue;
        placed.push_back(box);
        m_marks.push_back({int(lo + k), text, QLineF(p.x(), p.y() - kArrowGap, p.x(), arrowTop)});
    }
    std::reverse(m_marks.begin(), m_marks.end());
}

void TInrSeries::Invalidate() {
    prepareGeometryChange();
    m_laid = false;
    update();
}

void TInrSeries::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_laid) Lay();
    painter->save();
    if (!m_band.isEmpty()) {
        painter->fillRect(m_band, kBandFill);
        painter->setPen(QPen(kBandEdge, 1, Qt::DashLine));
        painter->drawLine(m_band.topLeft(), m_band.topRight());
        painter->drawLine(m_band.bottomLeft(), m_band.bottomRight());
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawPolyline(m_line);
    painter->setPen(QPen(kOutsideColour, 1.5));
    painter->setBrush(Qt::white);
    painter->drawPath(m_outsideMarkers);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRects(m_labMarkers.constData(), int(m_labMarkers.size()));
    painter->setPen(QPen(Qt::gray, 1));
    for (const Mark& m : m_marks)
        painter->drawLine(m.arrow);
    // Each mark on its own box, over the line and the other marks' arrows.
    painter->setFont(MarkFont());
    for (const Mark& m : m_marks) {
        painter->setPen(QPen(Qt::gray, 1));
        painter->setBrush(kMarkBack);
        painter->drawRect(m.box.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setPen(Qt::black);
        painter->drawText(m.box, Qt::AlignCenter, m_points[size_t(m.index)].MarkText);
    }
    PaintLegend(painter);
    painter->restore();
}

void TInrSeries::PaintLegend(QPainter* painter) const {
    const QRectF chart = m_view.chart()->rect();
    const QFont font = LegendFont();
    const QFontMetricsF metrics(font);
    const qreal mid = chart.bottom() - 4 - kLegendHeight / 2.0;
    qreal x = m_plot.isEmpty() ? chart.left() + 8 : m_plot.left();
    painter->setFont(font);
    auto text = [&](const QString& label) {
        x += 4;
        const qreal w = metrics.horizontalAdvance(label) + 2;
        painter->setPen(Qt::black);
        painter->drawText(QRectF(x, mid - kLegendHeight / 2.0, w, kLegendHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, label);
        x += w + 12;
    };
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRect(QRectF(x, mid - kLabMarker / 2, kLabMarker, kLabMarker));
    x += kLabMarker;
    text(QStringLiteral("Laboratory"));
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(kOutsideColour, 1.5));
    painter->setBrush(Qt::white);
    painter->drawPolygon(Diamond(QPointF(x + kOutsideMarker / 2, mid)));
    x += kOutsideMarker;
    text(QStringLiteral("Outside lab"));
    if (!m_goal.Valid) return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRectF swatch(x, mid - 4, 14, 8);
    painter->fillRect(swatch, kBandFill);
    painter->setPen(QPen(kBandEdge, 1, Qt::DashLine));
    painter->drawLine(swatch.topLeft(), swatch.topRight());
    painter->drawLine(swatch.bottomLeft(), swatch.bottomRight());
    x += swatch.width();
    text(QStringLiteral("Goal range"));
}

// ---- The chart -------------------------------------------------------------------------------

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
    // Room below the bottom axis for the legend.
    c->setMargins(QMargins(4, 4, 8, 4 + kLegendHeight));

    axisLeft = new QValueAxis(c);
    axisLeft->setRange(0, InrChartTable::kDefaultAxisMaximum);
    axisLeft->setTickType(QValueAxis::TicksDynamic);
    axisLeft->setTickAnchor(0);
    axisLeft->setTickInterval(1);
    axisLeft->setLabelFormat("%g");
    axisLeft->setMinorTickCount(0);
    c->addAxis(axisLeft, Qt::AlignLeft);

    axisBottom = new QCategoryAxis(c);
    axisBottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QFont small = axisBottom->labelsFont();
    small.setPixelSize(9);
    axisBottom->setLabelsFont(small);
    axisBottom->setRange(0, 1);
    c->addAxis(axisBottom, Qt::AlignBottom);

    serINR = new TInrSeries(*this, c);
    // The view's own first chart is released, not deleted, when replaced.
    std::unique_ptr<QChart> initial(chart());
    setChart(c);
    connect(c, &QChart::plotAreaChanged, this, [this] {
        BuildBottomLabels();
        serINR->Invalidate();
    });
}

TInrChartView::~TInrChartView() = default;

InrChartTable::AddResult TInrChartView::AddINRPoint(const QString& raw, const QString& axisText,
                                                    const QString& dateText, bool isOutside) {
    return m_table.AddINRPoint(raw, axisText, dateText, isOutside);
}

void TInrChartView::Refresh() {
    m_stale = true;
    PostSync();
}

void TInrChartView::PostSync() {
    if (m_syncPosted) return;
    m_syncPosted = true;
    QCoreApplication::postEvent(this, new QEvent(kSyncEvent));
}

void TInrChartView::Build() {
    if (!m_stale) return;
    m_stale = false;
    // The axes and the series take the table over in one go: each change of a range lays the
    // chart out again.
    axisLeft->setRange(0, m_table.AxisMaximum());
    if (const int n = m_table.Count()) {
        const double lo = m_table.PointAt(0).X;
        const double hi = m_table.PointAt(n - 1).X;
        const double pad = std::max(1.0, (hi - lo) * 0.03);
        axisBottom->setRange(lo - pad, hi + pad);
    } else {
        axisBottom->setRange(0, 1);
    }
    serINR->SetPoints(m_table.Points());
    BuildBottomLabels();
}

void TInrChartView::Sync() {
    Build();
    if (chart()->size() != QSizeF(size())) {
        chart()->resize(size());
        // As the chart view itself does: the view shows the chart's rectangle, unscrolled.
        setSceneRect(chart()->geometry());
    }
    if (QGraphicsLayout* layout = chart()->layout()) layout->activate();
}

const TInrSeries& TInrChartView::Laid() const {
    auto* self = const_cast<TInrChartView*>(this);
    self->Sync();
    if (!serINR->m_laid) serINR->Lay();
    return *serINR;
}

void TInrChartView::Clear() {
    m_table.Clear();
    Refresh();
}

void TInrChartView::SetGoal(const QString& goal) {
    chart()->setTitle(ChartTitle(goal));
    m_goal = goal;
    serINR->SetGoal(ReadGoalRange(goal));
}

double TInrChartView::AxisMaximum() const {
    const_cast<TInrChartView*>(this)->Build();
    return axisLeft->max();
}

QString TInrChartView::Title() const {
    return chart()->title();
}

QStringList TInrChartView::MarkTexts() const {
    const TInrSeries& s = Laid();
    QStringList out;
    for (const auto& m : s.m_marks)
        out << s.m_points[size_t(m.index)].MarkText;
    return out;
}

QList<QRectF> TInrChartView::MarkRects() const {
    const TInrSeries& s = Laid();
    QList<QRectF> out;
    for (const auto& m : s.m_marks)
        out << viewportTransform().mapRect(chart()->mapRectToScene(m.box));
    return out;
}

QPointF TInrChartView::PointPosition(int index) const {
    const TInrSeries& s = Laid();
    if (index < 0 || index >= int(s.m_points.size())) return {};
    return viewportTransform().map(chart()->mapToScene(s.Position(s.m_points[size_t(index)])));
}

QRectF TInrChartView::GoalBandRect() const {
    const TInrSeries& s = Laid();
    if (s.m_band.isEmpty()) return {};
    return viewportTransform().mapRect(chart()->mapRectToScene(s.m_band));
}

QStringList TInrChartView::BottomLabels() const {
    Laid();
    return axisBottom->categoriesLabels();
}

void TInrChartView::BuildBottomLabels() {
    QList<QPair<QString, double>> wanted;
    const double range = axisBottom->max() - axisBottom->min();
    const double width = std::max(1.0, chart()->plotArea().width());
    const double step = std::max(kLabelIncrement, range * kLabelMinPixels / width);
    double last = -1e300;
    QSet<QString> used;
    for (const auto& p : serINR->m_points) {
        if (p.X < last + step || p.Label.isEmpty() || used.contains(p.Label)) continue;
        wanted.append({p.Label, p.X});
        used.insert(p.Label);
        last = p.X;
    }
    // The newest date is always labelled, in place of the labels too close before it.
    const auto newest = std::find_if(serINR->m_points.rbegin(), serINR->m_points.rend(),
                                     [](const auto& p) { return !p.Label.isEmpty(); });
    if (newest != serINR->m_points.rend() &&
        (wanted.isEmpty() || wanted.last().second != newest->X)) {
        while (!wanted.isEmpty() &&
               (wanted.last().second > newest->X - step || wanted.last().first == newest->Label))
            wanted.removeLast();
        wanted.removeIf([&](const auto& w) { return w.first == newest->Label; });
        wanted.append({newest->Label, newest->X});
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

bool TInrChartView::event(QEvent* event) {
    if (event->type() == kSyncEvent) {
        m_syncPosted = false;
        Sync();
        return true;
    }
    return QChartView::event(event);
}

QImage TInrChartView::Picture(qreal scale) {
    Sync();
    const QRectF source = chart()->geometry();
    QImage image((source.size() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The chart's scene drawn at the image's resolution, shown or not.
    scene()->render(&painter, QRectF(image.rect()), source);
    return image;
}

void TInrChartView::resizeEvent(QResizeEvent* event) {
    // The chart follows before the next paint, together with any new points: one layout.
    QGraphicsView::resizeEvent(event);
    PostSync();
}

void TInrChartView::paintEvent(QPaintEvent* event) {
    // Normally done already by the posted request, which runs before the paint.
    Sync();
    QChartView::paintEvent(event);
}

void TInrChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    // The window coming back to the front, or a message box closing, does not enter the chart.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    Speech::Speak(ChartSpeech(m_table, m_goal));
}
