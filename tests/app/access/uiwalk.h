#pragma once

// Walks over a window's controls: those a screen reader cannot name, and captions that need more
// room than they have.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace uiwalk {

// "window/.../name (Class)" of a control.
QString PathOf(const QWidget* w);

// Whether a screen reader must be able to name the control (an input control, a button, a list
// or grid, a static text); parts inside Qt's composite controls are not controls of their own.
bool IsNamedControl(const QWidget* w);

// The controls of `window` (only the shown ones with visibleOnly) without an accessible name.
QStringList UnnamedControls(QWidget* window, bool visibleOnly);

struct Clip {
    QString Path;
    QString Text;
    int Need = 0;
    int Have = 0;
};
// Labels, buttons, check boxes, radio buttons, group titles, tabs, grid headings and grid cells
// whose text needs more room than they have.
QList<Clip> ClippedCaptions(QWidget* window, bool visibleOnly);
QString Describe(const QList<Clip>& clips);

} // namespace uiwalk
