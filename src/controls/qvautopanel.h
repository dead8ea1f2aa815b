#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

// The proportions of one child: left, top, width and height as fractions of the panel's
// client width or height.
struct TSizeRatio {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

// A panel that keeps its children's proportions when resized. Call RecordSizes() once the
// children are placed (it runs by itself on the first showing when not called); every later
// resize places each child at the recorded fractions. Labels only move.
class TQVAutoPanel : public QFrame {
    Q_OBJECT
public:
    explicit TQVAutoPanel(QWidget* parent = nullptr) : QFrame(parent) {}
    void RecordSizes();
    bool HasSizes() const { return m_recorded; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Record(QWidget* container, int w, int h);
    struct Entry {
        QPointer<QWidget> child;
        TSizeRatio ratio;
    };
    QList<Entry> m_sizes;
    bool m_recorded = false;
};
