/*
 * Makes a label readable by assistive technology and shows when it has the focus. Constructing a
 * label registers a factory with Qt, which calls it when an accessible interface is wanted; the
 * interface then reads name and value from the live label. Focus changes only request a repaint,
 * and the paint code decides from the current focus whether to draw the frame.
 */
#include "statictext.h"

#include "access.h"
#include "controltexts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

class TStaticTextAccessible : public QAccessibleWidget {
public:
    explicit TStaticTextAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        auto* label = static_cast<const TKovan508StaticText*>(widget());
        switch (t) {
        case QAccessible::Name:
            // A name set explicitly, for example by the accessibility manager, wins over the
            // caption. Otherwise "C&lear" is spoken as "Clear" and an empty caption as "blank".
            if (!label->accessibleName().isEmpty()) return label->accessibleName();
            return Access::CellText(StripMnemonic(label->Caption()), false);
        case QAccessible::Value:
            return label->Caption();
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// Qt offers each factory the object's class name and then those of its base classes, so derived
// labels match too. Returning nullptr lets Qt go on to other factories.
QAccessibleInterface* StaticTextFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TKovan508StaticText") && object && object->isWidgetType())
        return new TStaticTextAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TKovan508StaticText::TKovan508StaticText(QWidget* parent) : TKovan508StaticText({}, parent) {}

TKovan508StaticText::TKovan508StaticText(const QString& caption, QWidget* parent)
    : QLabel(caption, parent) {
    // Plain text keeps a caption such as "<b>" literal instead of having it taken as markup.
    setTextFormat(Qt::PlainText);
    InstallAccessibleFactory();
}

void TKovan508StaticText::SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
}

void TKovan508StaticText::InstallAccessibleFactory() {
    // The static's initializer runs once, however many labels are constructed, so the factory is
    // not registered repeatedly.
    static const bool installed = [] {
        QAccessible::installFactory(&StaticTextFactory);
        return true;
    }();
    (void)installed;
}

void TKovan508StaticText::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void TKovan508StaticText::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

void TKovan508StaticText::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // The frame is drawn after the label's own painting so that it lies on top of the text.
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
