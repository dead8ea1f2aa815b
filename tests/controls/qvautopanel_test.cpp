/*
 * Records a 200x100 layout, then resizes the panel and compares each child's geometry with the
 * recorded one scaled by the panel's growth.
 */
#include "qvautopanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in QRect's global
// namespace; otherwise a failure prints raw bytes.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

TEST(TQVAutoPanel, ChildrenKeepTheirProportionsAndLabelsOnlyMove) {
    TQVAutoPanel panel;
    panel.resize(200, 100);
    auto* edit = new QLineEdit(&panel);
    edit->setGeometry(20, 10, 100, 20);
    auto* label = new QLabel("Max Calls", &panel);
    label->setGeometry(20, 50, 60, 20);
    auto* group = new QGroupBox(&panel);
    group->setGeometry(100, 40, 100, 60);
    auto* inner = new QLineEdit(group);
    inner->setGeometry(10, 20, 50, 10);
    panel.RecordSizes();
    panel.show();

    // Width doubles and height triples, so the inner edit's (10,20 50x10) becomes (20,60 100x30),
    // still relative to its group.
    panel.resize(400, 300);
    EXPECT_EQ(edit->geometry(), QRect(40, 30, 200, 60));
    EXPECT_EQ(label->geometry(), QRect(40, 150, 60, 20));
    EXPECT_EQ(group->geometry(), QRect(200, 120, 200, 180));
    // Group box children: fractions of the panel, placed within their group.
    EXPECT_EQ(inner->geometry(), QRect(20, 60, 100, 30));

    panel.resize(300, 150); // rounded to the nearest pixel
    EXPECT_EQ(edit->geometry(), QRect(30, 15, 150, 30));
}
