/*
 * Checks how a dialog changes size when its font is replaced by a reference font. Some tests take
 * the arithmetic apart: factors from two fonts, rounding, anchored child rectangles and fitting
 * into a work area. Others run ScaleFormToFont on real widgets and derive expected sizes from
 * ScaleRatio, so they need no fixed font metrics. The TScaleKind decides whether the children's
 * geometry is scaled too: CallHistory does so, Inactivity leaves it.
 */
#include "scaleform.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QFont Sized(double points) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    return f;
}

TEST(ScaleFormTest, ScaledValuesRoundHalfUp) {
    // H multiplies by the first factor and V by the second. 3 × 1.5 = 4.5 has to give 5, where
    // rounding half to even would give 4.
    const TScaleRatio up{1.5, 2.0}, down{0.75, 0.5};
    EXPECT_EQ(up.H(1), 2);
    EXPECT_EQ(up.H(3), 5);
    EXPECT_EQ(up.H(100), 150);
    EXPECT_EQ(up.V(7), 14);
    EXPECT_EQ(down.H(1), 1);
    EXPECT_EQ(down.H(2), 2);
    EXPECT_EQ(down.V(3), 2);
    EXPECT_EQ(down.V(1), 1);
}

TEST(ScaleFormTest, ChildGeometryFollowsAnchorsThenScales) {
    // Container 200 × 100 grows to 300 × 200 with factors 1.5 across and 2 down.
    const TScaleRatio r{1.5, 2.0};
    struct Case {
        // One digit each for left, top, right and bottom, in that order; 1 ties the edge to the
        // container's.
        const char* anchors;
        QRect before, after;
    } cases[] = {
        {"1100", {10, 20, 50, 30}, {15, 40, 75, 60}},
        {"0110", {150, 20, 40, 30}, {225, 40, 60, 60}}, // right margin 10 → 15
        {"1110", {10, 20, 180, 30}, {15, 40, 270, 60}}, // both margins 10 → 15
        {"1101", {10, 20, 50, 60}, {15, 40, 75, 120}},  // bottom margin 20 → 40
        {"1001", {10, 60, 50, 30}, {15, 120, 75, 60}},  // bottom margin 10 → 20
        {"0011", {150, 60, 40, 30}, {225, 120, 60, 60}},
    };
    for (const Case& c : cases) {
        QWidget w;
        w.setProperty("anchors", QString::fromLatin1(c.anchors));
        // For 0110 the right margin 200 - 190 = 10 becomes 15 and the width 40 becomes 60, so x is
        // 300 - 15 - 60 = 225. With both sides anchored, as in 1110, the width is what the scaled
        // margins leave: 300 - 15 - 15 = 270.
        EXPECT_EQ(ScaleChildRect(c.before, {200, 100}, {300, 200}, WidgetAnchors(&w), r), c.after)
            << c.anchors;
    }
}

TEST(ScaleFormTest, AnchorsDefaultToLeftTop) {
    for (const char* text : {"", "11", "1x10", "11100"}) {
        QWidget w;
        // The empty case leaves the property unset; the others are too short, too long or hold a
        // character other than 0 and 1.
        if (*text) w.setProperty("anchors", QString::fromLatin1(text));
        const TAnchors a = WidgetAnchors(&w);
        EXPECT_TRUE(a.Left && a.Top && !a.Right && !a.Bottom) << text;
    }
}

TEST(ScaleFormTest, FitsIntoWorkArea) {
    const QRect work(0, 30, 400, 300); // y 30 … 329
    struct Case {
        QRect before, after;
    } cases[] = {
        {{10, 40, 200, 100}, {10, 40, 200, 100}},
        {{10, 300, 200, 100}, {10, 230, 200, 100}}, // below: moved up
        {{10, 0, 200, 100}, {10, 30, 200, 100}},    // above: moved down
        {{10, 100, 200, 500}, {10, 30, 200, 300}},  // too tall: cut
        {{300, 40, 200, 100}, {200, 40, 200, 100}}, // right: moved left
        {{-20, 40, 200, 100}, {0, 40, 200, 100}},   // left: moved right
        {{50, 40, 600, 100}, {0, 40, 400, 100}},    // too wide: cut
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitToWorkArea(c.before, work), c.after) << c.before.x() << "," << c.before.y();
    // A null work area sets no limits: the rectangle comes back unchanged.
    EXPECT_EQ(FitToWorkArea({5, 5, 900, 900}, QRect()), QRect(5, 5, 900, 900));
}

TEST(ScaleFormTest, LargerFontGivesLargerFactors) {
    const TScaleRatio r = ScaleRatio(Sized(20), Sized(10));
    EXPECT_GT(r.X, 1.6);
    EXPECT_LT(r.X, 2.4);
    EXPECT_GT(r.Y, 1.6);
    EXPECT_LT(r.Y, 2.4);
    const TScaleRatio same = ScaleRatio(Sized(10), Sized(10));
    EXPECT_DOUBLE_EQ(same.X, 1.0);
    EXPECT_DOUBLE_EQ(same.Y, 1.0);
}

TEST(ScaleFormTest, CallHistoryScalesChildrenRecursively) {
    QDialog d;
    d.setFont(Sized(10));
    d.resize(300, 200);
    auto* label = new QLabel(QStringLiteral("Calls"), &d);
    label->setGeometry(10, 10, 100, 20);
    auto* close = new QPushButton(QStringLiteral("Close"), &d);
    close->setProperty("anchors", QStringLiteral("0011"));
    close->setGeometry(210, 160, 80, 30); // 10 from the right and the bottom
    auto* box = new QGroupBox(&d);
    box->setGeometry(10, 40, 200, 100);
    auto* inner = new QLabel(QStringLiteral("x"), box);
    inner->setProperty("anchors", QStringLiteral("0110"));
    inner->setGeometry(150, 20, 40, 20); // 10 from the box's right
    auto* tree = new QTreeWidget(&d);
    tree->setColumnCount(2);
    tree->header()->setStretchLastSection(true);
    tree->header()->resizeSection(0, 60);
    auto* grid = new QTableWidget(3, 2, &d);

    const QFont reference = Sized(15);
    const TScaleRatio r = ScaleRatio(reference, d.font());
    ScaleFormToFont(&d, TScaleKind::CallHistory, reference, QRect(0, 0, 2000, 2000));

    EXPECT_EQ(d.size(), QSize(r.H(300), r.V(200)));
    EXPECT_EQ(label->geometry(), QRect(r.H(10), r.V(10), r.H(100), r.V(20)));
    EXPECT_EQ(box->geometry(), QRect(r.H(10), r.V(40), r.H(200), r.V(100)));
    // inner lies in the box, not directly in the dialog, so its scaled width shows that the
    // recursion reaches grandchildren.
    EXPECT_EQ(inner->width(), r.H(40));
    // Distances to the right and bottom edges are scaled, give or take rounding.
    EXPECT_NEAR(d.width() - close->geometry().right() - 1, r.H(10), 1);
    EXPECT_NEAR(d.height() - close->geometry().bottom() - 1, r.V(10), 1);
    EXPECT_NEAR(box->width() - inner->geometry().right() - 1, r.H(10), 1);
    EXPECT_EQ(tree->header()->sectionSize(0), r.H(60));
    // Row height comes from the reference font, one and a half times its height in whole pixels
    // (15 would give 22), not from the ratio.
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(),
              QFontMetrics(reference).height() * 3 / 2);
}

TEST(ScaleFormTest, InactivityKeepsChildrenAndFitsFixedSize) {
    QDialog d;
    d.setFont(Sized(10));
    d.setFixedSize(247, 102);
    auto* label = new QLabel(QStringLiteral("idle"), &d);
    label->setGeometry(8, 8, 231, 17);
    const QFont reference = Sized(14);
    // Taken before the call, because ScaleFormToFont changes the dialog's font and the ratio would
    // then come out as 1.
    const TScaleRatio r = ScaleRatio(reference, d.font());

    ScaleFormToFont(&d, TScaleKind::Inactivity, reference, QRect(0, 0, 2000, 2000));
    EXPECT_EQ(d.size(), QSize(r.H(247), r.V(102)));
    // A fixed size is minimum and maximum in one. Both have to move to the new size, or the resize
    // would be held at 247 × 102.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(label->geometry(), QRect(8, 8, 231, 17));

    QDialog small;
    small.setFont(Sized(10));
    small.resize(247, 102);
    ScaleFormToFont(&small, TScaleKind::Inactivity, Sized(30), QRect(0, 30, 200, 100));
    EXPECT_EQ(small.size(), QSize(200, 100));
    // Not placed yet: Qt still centres it when shown.
    EXPECT_FALSE(small.testAttribute(Qt::WA_Moved));
}

TEST(ScaleFormTest, OnlyFontsOfTheDialogSizeChange) {
    QDialog d;
    d.setFont(Sized(10));
    auto* inherits = new QLabel(&d);
    auto* own = new QLabel(&d);
    own->setFont(Sized(10));
    auto* other = new QLabel(&d);
    other->setFont(Sized(14));
    auto* bold = new QLabel(&d);
    QFont b = bold->font();
    b.setBold(true);
    bold->setFont(b);
    auto* pixels = new QLabel(&d);
    QFont p = pixels->font();
    // A font set in pixels has no point size (pointSizeF() is -1), so it does not match the
    // dialog's size and stays.
    p.setPixelSize(24);
    pixels->setFont(p);
    auto* edit = new QTextEdit(&d);
    edit->setHtml(QStringLiteral("<p><span style=\"font-size:10pt\">one</span> two</p>"));
    QTextCursor sel = edit->textCursor();
    sel.setPosition(1);
    sel.setPosition(3, QTextCursor::KeepAnchor);
    edit->setTextCursor(sel);

    ScaleFormToFont(&d, TScaleKind::Inactivity, Sized(20), QRect());

    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), 20);
    struct Case {
        const char* name;
        QLabel* label;
        double points;
    } cases[] = {
        {"inherits", inherits, 20}, {"own", own, 20}, {"other", other, 14}, {"bold", bold, 20}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.label->font().pointSizeF(), c.points) << c.name;
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(pixels->font().pixelSize(), 24);
    QTextCursor at(edit->document());
    // Position 1 lies in the span with its own 10pt, 5 in the text that names no size.
    // fontPointSize() reads 0 for a format without one, so both have to carry 20 themselves.
    for (int pos : {1, 5}) {
        at.setPosition(pos);
        EXPECT_DOUBLE_EQ(at.charFormat().fontPointSize(), 20) << pos;
    }
    EXPECT_EQ(edit->textCursor().selectionStart(), 1);
    EXPECT_EQ(edit->textCursor().selectionEnd(), 3);
}

TEST(ScaleFormTest, ReferenceIsTheMainWindowsFont) {
    QDialog alone;
    alone.setFont(Sized(30));
    // No main window exists here, so the application's font is the reference.
    ScaleFormToFont(&alone, TScaleKind::Inactivity);
    EXPECT_EQ(alone.font().pointSizeF(), QApplication::font().pointSizeF());

    // Neither shown nor the dialog's parent: existing as a main window is enough to be the
    // reference.
    QMainWindow main;
    main.setFont(Sized(17));
    QDialog d;
    d.setFont(Sized(10));
    ScaleFormToFont(&d, TScaleKind::Inactivity);
    EXPECT_DOUBLE_EQ(d.font().pointSizeF(), 17);
}

class TCountingDialog : public QDialog {
public:
    int resizes = 0;

protected:
    void resizeEvent(QResizeEvent* e) override {
        ++resizes;
        QDialog::resizeEvent(e);
    }
};

TEST(ScaleFormTest, ResizeHandlerRunsOnceAtTheEnd) {
    TCountingDialog d;
    d.setFont(Sized(10));
    d.resize(200, 100);
    for (int i = 0; i < 3; ++i)
        (new QPushButton(&d))->setGeometry(10, 10 + 30 * i, 50, 20);
    // Qt holds back the resize event of a hidden widget until it is shown. Showing the dialog gets
    // that event over with before the count starts at 0.
    d.show();
    QApplication::processEvents();
    d.resizes = 0;
    ScaleFormToFont(&d, TScaleKind::CallHistory, Sized(20), QRect());
    EXPECT_EQ(d.resizes, 1);
    EXPECT_GT(d.width(), 200);
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the usual platform plugin cannot start, so offscreen is chosen unless the
    // caller named one. QApplication loads the plugin in its constructor, so this has to come
    // first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
