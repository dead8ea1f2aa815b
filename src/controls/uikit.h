#pragma once

// Small helpers for building windows with fixed layouts: each control gets its name as
// objectName and its geometry in pixels, as the window designer placed it.

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimeEdit>
#include <QWidget>

namespace UiKit {

template <typename T> T* Named(T* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, height);
    return w;
}

inline QLabel* Label(QWidget* parent, const char* name, const QString& caption, int x, int y,
                     int width, int height = 16) {
    auto* l = Named(new QLabel(caption, parent), name, x, y, width, height);
    l->setTextFormat(Qt::PlainText);
    return l;
}

inline QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int x, int y,
                           int width, int height = 25) {
    return Named(new QPushButton(caption, parent), name, x, y, width, height);
}

inline QCheckBox* Check(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height = 17) {
    return Named(new QCheckBox(caption, parent), name, x, y, width, height);
}

inline QRadioButton* Radio(QWidget* parent, const char* name, const QString& caption, int x, int y,
                           int width, int height = 17) {
    return Named(new QRadioButton(caption, parent), name, x, y, width, height);
}

inline QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int width,
                       int height = 21) {
    return Named(new QLineEdit(parent), name, x, y, width, height);
}

inline QPlainTextEdit* Memo(QWidget* parent, const char* name, int x, int y, int width,
                            int height) {
    return Named(new QPlainTextEdit(parent), name, x, y, width, height);
}

inline QGroupBox* Group(QWidget* parent, const char* name, const QString& caption, int x, int y,
                        int width, int height) {
    return Named(new QGroupBox(caption, parent), name, x, y, width, height);
}

inline QDateEdit* DatePicker(QWidget* parent, const char* name, int x, int y, int width,
                             int height = 21) {
    auto* d = Named(new QDateEdit(parent), name, x, y, width, height);
    d->setCalendarPopup(true);
    return d;
}

inline QTimeEdit* TimePicker(QWidget* parent, const char* name, int x, int y, int width,
                             int height = 21) {
    auto* t = Named(new QTimeEdit(parent), name, x, y, width, height);
    t->setDisplayFormat(QStringLiteral("HH:mm "));
    return t;
}

} // namespace UiKit
