#pragma once

#include <QLabel>

// A read-only text that a screen reader can stop on: it may be in the Tab order, takes the focus
// like an input field and shows a focus frame while it has it. Its accessible name is its caption
// ("blank" while empty), its role a static text.
class TKovan508StaticText : public QLabel {
    Q_OBJECT
public:
    explicit TKovan508StaticText(QWidget* parent = nullptr);
    TKovan508StaticText(const QString& caption, QWidget* parent);

    QString Caption() const { return text(); }
    // An unchanged caption does nothing.
    void SetCaption(const QString& caption);

    // The accessible interface of the class for Qt's accessibility (installed once).
    static void InstallAccessibleFactory();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// A static text named and placed as the window designer placed it.
inline TKovan508StaticText* StaticText(QWidget* parent, const char* name, const QString& caption,
                                       int x, int y, int width, int height = 16) {
    auto* t = new TKovan508StaticText(caption, parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setGeometry(x, y, width, height);
    return t;
}
