#pragma once

// Small helpers for building windows with fixed layouts: each control gets its name as
// objectName and its geometry in pixels, as the window designer placed it; and for showing a
// model's values in controls without disturbing a control that already shows them.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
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
    // The same short date as the record's dates around it, "12/22/26" (a two-digit year typed
    // in keeps the century of the date shown).
    d->setDisplayFormat(QStringLiteral("MM/dd/yy"));
    return d;
}

inline QTimeEdit* TimePicker(QWidget* parent, const char* name, int x, int y, int width,
                             int height = 21) {
    auto* t = Named(new QTimeEdit(parent), name, x, y, width, height);
    t->setDisplayFormat(QStringLiteral("HH:mm "));
    return t;
}

// ---- Showing values ---------------------------------------------------------------------

// The text, set only when it differs (the caret and the undo history stay). The length limit of
// an edit is the user's: a text set from code may be longer.
inline void ShowText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) return;
    if (edit->maxLength() < text.size()) edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

inline void ShowText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

inline void ShowText(QAbstractButton* button, const QString& text) {
    if (button->text() != text) button->setText(text);
}

// A memo's paragraphs, one a line; none for an empty memo.
inline QStringList Paragraphs(const QPlainTextEdit* memo) {
    const QString text = memo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

inline void ShowLines(QPlainTextEdit* memo, const QStringList& lines) {
    if (Paragraphs(memo) != lines) memo->setPlainText(lines.join(QLatin1Char('\n')));
}

inline void ShowChecked(QAbstractButton* button, bool checked) {
    if (button->isChecked() != checked) button->setChecked(checked);
}

// A date or time that is not valid leaves the picker as it is.
inline void ShowDate(QDateEdit* picker, const QDate& date) {
    if (date.isValid() && picker->date() != date) picker->setDate(date);
}

inline void ShowTime(QTimeEdit* picker, const QTime& time) {
    if (time.isValid() && picker->time() != time) picker->setTime(time);
}

// Unticks both radio buttons of a pair (a radio button alone cannot be unticked).
inline void UncheckRadios(QRadioButton* a, QRadioButton* b) {
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

// ---- Screen readers -----------------------------------------------------------------------

// A static text reached by the Tab key.
inline void TabStop(QWidget* w) {
    w->setFocusPolicy(Qt::TabFocus);
}
inline void TabStopWhenText(QLabel* l) {
    if (!l->text().trimmed().isEmpty()) TabStop(l);
}

// ---- Required fields of a new patient ----------------------------------------------------

// The background of an edit, a combo box (with its edit) or a picker.
inline void SetBase(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(p);
}

inline const QColor kRequiredColour{Qt::yellow};

// "* " before a caption, once.
inline QString RequiredCaption(const QString& caption) {
    return caption.startsWith(QLatin1String("* ")) ? caption : "* " + caption;
}

template <typename W> void MarkRequired(W* w) {
    w->setText(RequiredCaption(w->text()));
}

} // namespace UiKit
