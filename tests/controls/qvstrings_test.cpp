/*
 * Checks how records with "^" between their pieces become the text a list shows, and how rows,
 * records and objects stay in step through sorting, replacing and deleting. The chosen pieces make
 * the shown text; tab positions become pixel stops through the average character width, and the
 * layout puts each tab-separated segment at a stop. The item tip shows the same text over the
 * hovered row. One tip is shared by all lists and lives as long as any of them, so a list that
 * outlived its test would upset the lifetime test.
 */
#include "columns.h"
#include "exceptions.h"
#include "itemtip.h"
#include "qvlistbox.h"
#include "qvstrings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(TQVTranslator, ShowsChosenPiecesWithTrailingSeparatorsRemoved) {
    struct Case {
        // Pieces appear in the order given, not in record order: "3,2" turns "12^A^B" into "B A".
        // Entries that are not positive numbers are dropped, so "0,2,-1" and "x,2" leave just
        // piece 2, and an empty string shows the whole record.
        const char* pieces;
        bool tabs;
        const char* record;
        const char* shown;
    } cases[] = {
        {"", false, "12^SMITH,JOHN^1234", "12^SMITH,JOHN^1234"},
        {"2,3", true, "12^SMITH,JOHN^1234", "SMITH,JOHN\t1234"},
        {"2,3", false, "12^SMITH,JOHN^1234", "SMITH,JOHN 1234"},
        {"3,2", false, "12^A^B", "B A"},
        {"0,2,-1", false, "12^A^B", "A"},
        {"2,3", true, "12^A", "A"},      // missing last piece: no dangling tab
        {"2,5", false, "12^A  ^B", "A"}, // blanks of the piece itself go too
        {"x,2", false, "12^A", "A"},
    };
    for (const Case& c : cases) {
        TQVTranslator t;
        t.Pieces = ParsePieces(QString::fromLatin1(c.pieces));
        t.TabSeparated = c.tabs;
        EXPECT_EQ(t.Translate(QString::fromLatin1(c.record)), QString::fromLatin1(c.shown))
            << c.pieces << " " << c.record;
    }
}

TEST(TQVTranslator, TabPositionsMustAscendByAbsoluteValue) {
    EXPECT_EQ(ParseTabPositions("5,-45"), (QList<int>{5, -45}));
    // The sign is ignored when comparing, so "-10,9" fails because 10 comes before 9. The last
    // pair needs care: the absolute value of -2147483648 does not fit an int, yet must still count
    // as larger than 2147483647.
    for (const char* bad : {"5,3", "5,5", "5,-3", "-10,9", "-2147483648,2147483647"}) {
        try {
            ParseTabPositions(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Tab positions must be in ascending order");
        }
    }
    TQVListBox list;
    list.SetTabPositions("5,45");
    // Kept from before the refused call, to prove that a failed set changes neither the positions
    // nor the stops computed from them.
    const QList<int> stops = list.TabStops();
    EXPECT_THROW(list.SetTabPositions("45,5"), Exception);
    EXPECT_EQ(list.TabPositions(), "5,45");
    EXPECT_EQ(list.TabStops(), stops);
}

TEST(TQVStrings, SortedListKeepsRecordsAlignedWithTheirTexts) {
    TQVListBox list;
    list.SetPieces("2");
    list.SetSorted(true);
    TQVStrings& items = list.Items();
    items.Add("3^charlie", 3);
    items.Add("1^Bravo", 1);
    items.Insert(0, "4^delta", 4); // position ignored by a sorted list
    items.Add("2^alpha", 2);
    items.Add("5^ALPHA", 5); // equal ignoring case: after the first
    const QStringList records{"2^alpha", "5^ALPHA", "1^Bravo", "3^charlie", "4^delta"};
    ASSERT_EQ(items.Records(), records);
    EXPECT_EQ(items.Displays(), (QStringList{"alpha", "ALPHA", "Bravo", "charlie", "delta"}));
    ASSERT_EQ(list.count(), items.Count());
    // Each object was given the number in its record's first piece, so a row, record or object
    // that sorting moved without the others shows up here.
    for (int i = 0; i < items.Count(); ++i) {
        EXPECT_EQ(list.item(i)->text(), items.Display(i));
        EXPECT_EQ(items.Object(i).toInt(), records[i].section('^', 0, 0).toInt());
    }

    // Changing the shown pieces rebuilds and re-sorts, objects travelling with their records.
    list.SetPieces("1");
    // The shown text is now the first piece, so the order follows the digits 1 to 5.
    EXPECT_EQ(items.Records(),
              (QStringList{"1^Bravo", "2^alpha", "3^charlie", "4^delta", "5^ALPHA"}));
    for (int i = 0; i < items.Count(); ++i)
        EXPECT_EQ(items.Object(i).toInt(), i + 1);

    // Replaces "1^Bravo" at index 0. The new record sorts to the end and takes the object of the
    // old one along, hence the 1 expected there.
    items.Put(0, "9^zulu");
    EXPECT_EQ(items.Records().last(), "9^zulu");
    EXPECT_EQ(items.Object(items.Count() - 1).toInt(), 1);
    EXPECT_EQ(list.item(list.count() - 1)->text(), "9");
}

TEST(TQVListBox, SelectByFirstPieceAndOnChange) {
    TQVListBox list;
    list.SetPieces("2");
    // The first two ids differ only in case, so an inexact match would stop at index 0.
    list.SetItems({"a1^first", "A1^second", "b2^third"});
    // Unlike the combo box, the list box also reports selections made by code.
    QSignalSpy changes(&list, &TQVListBox::OnChange);

    EXPECT_EQ(list.SelectByFirstPiece("A1"), 1); // exact, case matters
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.SelectByFirstPiece("a"), -1);
    EXPECT_EQ(list.ItemIndex(), 1); // left as it was
    EXPECT_EQ(changes.count(), 1);

    list.SetItemIndex(1); // same index: no change
    EXPECT_EQ(changes.count(), 1);
    list.Items().Delete(1); // the selected item goes
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(changes.count(), 2);
    list.SetItemIndex(0);
    EXPECT_EQ(changes.count(), 3);
    // Index 0 was selected and the new list has a row 0 too, but the selection must not carry over
    // to a different record.
    list.SetItems({"c3^fourth", "d4^fifth"}); // as many records as before, all of them new
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(changes.count(), 4);
    list.SetItemIndex(1);
    list.Clear();
    EXPECT_EQ(list.count(), 0);
    // Selecting index 1 was the fifth change; Clear, which drops that selection, is the sixth.
    EXPECT_EQ(changes.count(), 6);
}

TEST(TQVListBox, CaptionIsTheAccessibleName) {
    TQVListBox list;
    list.SetCaption("Choose a Patient whose Kalvera Record is locked.");
    EXPECT_EQ(list.accessibleName(), "Choose a Patient whose Kalvera Record is locked.");
}

namespace {
// Sends a move without buttons straight to the viewport, so the real pointer plays no part. The
// row must exist.
void HoverItem(TQVListBox* list, int row) {
    const QPointF at = list->visualItemRect(list->item(row)).center();
    QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, {},
                     {});
    QApplication::sendEvent(list->viewport(), &move);
}
} // namespace

TEST(TItemTip, ShowsTheHoveredItemUntilAKeyOrASelectionByCode) {
    QWidget window;
    auto* list = new TQVListBox(&window);
    list->setGeometry(10, 10, 120, 100);
    list->SetPieces("2,3");
    list->SetTabPositions("5,45");
    list->SetItemTipColor(Qt::yellow);
    list->SetItems({"1^__^", "2^A RATHER LONG NAME^4321"});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TItemTip* tip = TItemTip::Instance();
    ASSERT_TRUE(tip);

    HoverItem(list, 1);
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->Text(), "A RATHER LONG NAME\t4321");
    EXPECT_EQ(tip->Background(), QColor(Qt::yellow));
    const QRect item = list->visualItemRect(list->item(1));
    // The tip lies exactly over its item, with the same corner and height; only the width may
    // differ.
    EXPECT_EQ(tip->pos(), list->viewport()->mapToGlobal(item.topLeft()));
    EXPECT_EQ(tip->height(), item.height());
    const int avg = QVColumns::AverageCharWidth(list->fontMetrics());
    // The second segment starts at 45 average widths, so the tip must reach beyond that point.
    EXPECT_GT(tip->width(), 45 * avg); // wider than the list: the text needs it

    HoverItem(list, 0);
    EXPECT_EQ(tip->Text(), " ");
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_FALSE(tip->isVisible());

    HoverItem(list, 1);
    list->SetItemIndex(1);
    EXPECT_FALSE(tip->isVisible());
    HoverItem(list, 1);
    // A selected row takes the highlight colour in place of the yellow set above.
    EXPECT_EQ(tip->Background(), list->palette().color(QPalette::Highlight));

    // Hides the tip left by the last hover, so the final check depends on the disabled setting
    // alone.
    QTest::keyClick(list, Qt::Key_Home);
    list->SetItemTipEnable(false);
    HoverItem(list, 1);
    EXPECT_FALSE(tip->isVisible());
}

TEST(TItemTip, ExistsWhileAnyListExists) {
    // Holds only if no earlier test left a list alive.
    ASSERT_FALSE(TItemTip::Instance());
    {
        TQVListBox first;
        auto* second = new TQVListBox;
        EXPECT_TRUE(TItemTip::Instance());
        // Deleting one of two lists must keep the tip; it goes when the last one, first, leaves
        // the block.
        delete second;
        EXPECT_TRUE(TItemTip::Instance());
    }
    EXPECT_FALSE(TItemTip::Instance());
}

TEST(QVColumns, AverageCharacterWidth) {
    // trunc((w / 26 + 1) / 2)
    const std::pair<int, int> cases[] = {{0, 0}, {26, 1}, {312, 6}, {338, 7}, {363, 7}, {364, 7}};
    // Width 312 gives 312 / 26 = 12, then 13 / 2 = 6 after truncation; 338 gives 13, then 14 / 2 =
    // 7.
    for (auto [width, avg] : cases)
        EXPECT_EQ(QVColumns::AverageCharWidth(width), avg) << width;
}

TEST(QVColumns, SegmentsStartAtTheNextStopBeyondThePreviousText) {
    const int avg = 7;
    // Character positions are multiplied by the average width: 5 * 7 = 35 and 45 * 7 = 315. With
    // the flag true they already are pixels and pass unchanged.
    const QList<int> stops = QVColumns::PixelStops({5, 45}, false, avg);
    ASSERT_EQ(stops, (QList<int>{35, 315}));
    EXPECT_EQ(QVColumns::PixelStops({5, 45}, true, avg), (QList<int>{5, 45}));
    // Positions of any size are held off the screen instead of overflowing.
    EXPECT_EQ(QVColumns::PixelStops({-1477777777, 2000000000}, false, avg),
              (QList<int>{-QVColumns::kStopLimit, QVColumns::kStopLimit}));
    // The first segment starts at 2. A width of 80 ends at 82, beyond the stop at 35, so the next
    // segment goes to 315. For the negative stop, 315 is the right edge: 315 - 28 = 287.
    struct Case {
        QList<int> widths;
        QList<int> stops;
        QList<int> lefts;
    } cases[] = {
        {{80, 28}, stops, {2, 315}}, // name wider than 5 characters: column at 45
        {{20, 28}, stops, {2, 35}},  // short name: column at 5
        {{20, 28, 10}, stops, {2, 35, 315}},
        {{80, 28}, {35, -315}, {2, 287}},              // right-aligned at 45
        {{10, 10, 10, 10}, {30, 60}, {2, 30, 60, 90}}, // past the last stop: equal steps
        // Stops far off the screen: the one after the last follows the previous segment.
        {{10, 10, 10},
         {QVColumns::kStopLimit},
         {2, QVColumns::kStopLimit, QVColumns::kStopLimit + 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVColumns::LayoutSegments(c.widths, c.stops, 2, 56), c.lefts);
}

TEST(QVColumns, ListDisplaysNameAndNumberInTwoColumns) {
    TQVListBox list;
    list.SetPieces("2,3");
    list.SetTabPositions("5,45");
    list.SetItems({"17^ABERNATHY,JONATHAN^4321"});
    EXPECT_EQ(list.DisplayText(0), "ABERNATHY,JONATHAN\t4321");
    const QFontMetrics fm(list.font());
    const int avg = QVColumns::AverageCharWidth(fm);
    // Guards the setup: a name narrower than this would let the number land at the first stop, and
    // the last check would fail for the wrong reason.
    ASSERT_GT(fm.horizontalAdvance("ABERNATHY,JONATHAN"), 5 * avg);
    EXPECT_EQ(list.TabStops(), (QList<int>{5 * avg, 45 * avg}));
    const QList<int> lefts = QVColumns::LayoutSegments(
        {fm.horizontalAdvance("ABERNATHY,JONATHAN"), fm.horizontalAdvance("4321")}, list.TabStops(),
        2, 8 * avg);
    EXPECT_EQ(lefts[1], 45 * avg);
}
