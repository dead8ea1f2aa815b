/*
 * Scales child widgets with their panel. RecordSizes stores each child's geometry as fractions of
 * the client area, and resizeEvent multiplies them by the new size. Working from the stored
 * fractions rather than the current geometry keeps rounding errors from adding up over many
 * resizes. Children added later are not scaled until sizes are recorded again.
 */
#include "qvautopanel.h"

#include <QGroupBox>
#include <QLabel>
#include <cmath>

void TQVAutoPanel::RecordSizes() {
    m_sizes.clear();
    const QRect client = contentsRect();
    // An empty client area would mean dividing by zero below.
    if (client.width() <= 0 || client.height() <= 0) return;
    Record(this, client.width(), client.height());
    m_recorded = true;
}

void TQVAutoPanel::Record(QWidget* container, int w, int h) {
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Child dialogs and other windows have screen positions of their own.
        if (child->isWindow()) continue;
        const QRect g = child->geometry();
        m_sizes.append({child,
                        {double(g.left()) / w, double(g.top()) / h, double(g.width()) / w,
                         double(g.height()) / h}});
        // Children of a group box are also measured against the panel, not the box. At 100 of 400
        // pixels, a left edge has the fraction 0.25 and lands on 150 when the panel is 600 wide.
        if (qobject_cast<QGroupBox*>(child)) Record(child, w, h);
    }
}

void TQVAutoPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!m_recorded) return;
    const QRect client = contentsRect();
    const double w = client.width(), h = client.height();
    for (const Entry& e : m_sizes) {
        // A child deleted since recording leaves a null pointer here.
        if (!e.child) continue;
        const int left = int(std::lround(e.ratio.Left * w));
        const int top = int(std::lround(e.ratio.Top * h));
        if (qobject_cast<QLabel*>(e.child.data()))
            e.child->move(left, top);
        else
            e.child->setGeometry(left, top, int(std::lround(e.ratio.Width * w)),
                                 int(std::lround(e.ratio.Height * h)));
    }
}

void TQVAutoPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!m_recorded) RecordSizes();
}
