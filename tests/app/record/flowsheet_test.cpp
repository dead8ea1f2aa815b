#include "dates.h"
#include "exceptions.h"
#include "flowsheet.h"
#include "printers.h"

#include <gtest/gtest.h>

namespace {

class FlowsheetTest : public ::testing::Test {
protected:
    void SetUp() override { Dates::SetNow(QDateTime(QDate(2026, 12, 21), QTime(9, 0))); }
    void TearDown() override { Dates::SetNow(QDateTime()); }
};

// A row line: counts|date ^ id ^ INR ^ location ^ strength ^ TWD ^ daily mg ^ notice ^ ^ author
QString Row(const QString& counts, const QString& date, const QString& id, const QString& inr,
            const QString& location = "KovanMC", const QString& kind = "") {
    return counts + "|" + date + "^" + id + "^" + inr + "^" + location + "^5^35^5|5|5|5|5|5|5" +
           "^Notice " + id + "^^AUTHOR" + id + "^^^" + kind;
}

} // namespace

TEST_F(FlowsheetTest, CountsSplitCommentsAndComplications) {
    const Flowsheet f = ParseFlowsheet(
        {Row("2,1", "12/01/26", "7", "2.5"), "Comment one", "Comment two", "Bleeding"});
    ASSERT_EQ(f.EntryCount(), 1);
    EXPECT_EQ(f.GridRowCount, 4);
    EXPECT_EQ(f.EntryComments.size(), 4);
    EXPECT_EQ(f.EntryComments[0], QStringList({"Comment one", "Comment two"}));
    EXPECT_EQ(f.EntryComplications[0], QStringList({"Bleeding"}));
    EXPECT_EQ(f.EntryAuthors[0], "AUTHOR7");
    EXPECT_EQ(f.Grid[0].Date, "12/01/26");
    EXPECT_EQ(f.Grid[0].Inr, "2.5");
    EXPECT_EQ(f.Grid[0].Notice, "Notice 7");
    EXPECT_EQ(f.Grid[0].Twd, "35");
    EXPECT_EQ(f.Grid[0].Comp, " *");
}

TEST_F(FlowsheetTest, RowsOfEveryCountKind) {
    const Flowsheet f = ParseFlowsheet({
        Row("0,0", "10/01/26", "3", "2.0"), // no comments: "none"
        Row("1,x", "10/15/26", "9", "2.1"), // complication count not an integer
        "Only comment",
        Row("", "11/01/26", "4", "2.2"), // no counts at all
        Row("1,0", "11/15/26", "", ""),  // no identifier
        "Visit without INR",
    });
    ASSERT_EQ(f.EntryCount(), 4);
    EXPECT_EQ(f.EntryComments[0], QStringList({"none"}));
    EXPECT_TRUE(f.EntryComplications[0].isEmpty());
    EXPECT_EQ(f.EntryComments[1], QStringList({"Only comment"}));
    EXPECT_TRUE(f.EntryComplications[1].isEmpty());
    EXPECT_TRUE(f.EntryComments[2].isEmpty());
    EXPECT_EQ(f.EntryAuthors[2], "");
    EXPECT_EQ(f.EntryComments[3], QStringList({"Visit without INR"}));
    EXPECT_EQ(f.Grid[3].Comp, "");
    EXPECT_EQ(f.LatestEntryId, "9");
    EXPECT_EQ(f.LatestRowIndex, 1);
    EXPECT_EQ(f.GridRowCount, 6);
    // Entries without comment lines still get a grid row each, below the header.
    EXPECT_EQ(ParseFlowsheet({Row("0,0", "10/01/26", "3", "2.0")}).GridRowCount, 2);
}

TEST_F(FlowsheetTest, CommentCountThatIsNotAnIntegerIsAConversionError) {
    EXPECT_THROW(ParseFlowsheet({Row("two,0", "12/01/26", "1", "2.0")}), EConvertError);
}

TEST_F(FlowsheetTest, CountsBeyondTheLinesOrBelowZeroDoNotRunAway) {
    const Flowsheet over = ParseFlowsheet({Row("5,3", "12/01/26", "1", "2.0"), "c1"});
    EXPECT_EQ(over.EntryCount(), 1);
    EXPECT_EQ(over.EntryComments[0], QStringList({"c1"}));

    const Flowsheet under =
        ParseFlowsheet({Row("-3,0", "12/01/26", "1", "2.0"), Row("0,0", "12/02/26", "2", "2.1")});
    EXPECT_EQ(under.EntryCount(), 2);
    EXPECT_TRUE(under.EntryComments[0].isEmpty());
}

TEST_F(FlowsheetTest, OutsideInrQueryTakesRecentOutsideRowsOnly) {
    struct Case {
        QString row;
        bool included;
    } cases[] = {
        {Row("0,0", "12/01/26", "1", "2.5", "City Lab|555|556"), true},
        {Row("0,0", "07/01/26", "1", "2.5", "City Lab"), true},  // 5 whole months
        {Row("0,0", "06/20/26", "1", "2.5", "City Lab"), false}, // 6 whole months
        {Row("0,0", "12/01/26", "1", "2.5", "KovanMC"), false},
        {Row("0,0", "12/01/26", "1", "2.5", "PKovanMC"), false},
        {Row("0,0", "12/01/26", "1", "", "City Lab"), false},    // no INR
        {Row("0,0", "12/01/27", "1", "2.5", "City Lab"), false}, // six months either way
    };
    for (const auto& c : cases) {
        const Flowsheet f = ParseFlowsheet({c.row});
        const QString want = c.included ? "^^2.5^" + RowInrDate(c.row) : QString("^");
        EXPECT_EQ(f.OutsideINRQuery, want) << c.row.toStdString();
    }
    const Flowsheet two = ParseFlowsheet({Row("0,0", "11/01/26", "1", "1.9", "City Lab"),
                                          Row("0,0", "12/01/26", "2", "2.4", "Town Lab")});
    EXPECT_EQ(two.OutsideINRQuery, "^^1.9^11/01/26^2.4^12/01/26");
    // An outside row's date must read; a home lab row's date is never looked at.
    EXPECT_THROW(ParseFlowsheet({Row("0,0", "", "1", "2.5", "City Lab")}), EConvertError);
    EXPECT_NO_THROW(ParseFlowsheet({Row("0,0", "", "1", "2.5", "KovanMC")}));

    // The months are counted from the present moment: 182 days and two thirds are six months.
    Dates::SetNow(QDateTime(QDate(2026, 12, 21), QTime(16, 0)));
    EXPECT_EQ(ParseFlowsheet({Row("0,0", "06/22/26", "1", "2.5", "City Lab")}).OutsideINRQuery,
              "^");
}

TEST_F(FlowsheetTest, LastEntryGivesLabAndDosing) {
    const Flowsheet f = ParseFlowsheet({Row("0,0", "11/01/26", "1", "2.0"),
                                        Row("0,0", "12/01/26", "2", "2.4", "City Lab||555-9")});
    const LastEntryInfo e = ParseLastEntry(f);
    EXPECT_TRUE(e.OutsideLab);
    EXPECT_EQ(e.Location, "City Lab");
    EXPECT_EQ(e.LabPhone, "");
    EXPECT_EQ(e.LabFax, "555-9");
    EXPECT_EQ(e.PillStrength, "5");
    EXPECT_EQ(e.DailyMilligrams.size(), 7);
    EXPECT_FALSE(ParseLastEntry(ParseFlowsheet({Row("0,0", "12/01/26", "1", "2")})).OutsideLab);
    EXPECT_FALSE(ParseLastEntry(ParseFlowsheet({})).Exists);
}

TEST_F(FlowsheetTest, TempSaveResumption) {
    const Flowsheet f = ParseFlowsheet({Row("1,0", "11/01/26", "8", "2.0"), "old",
                                        Row("2,0", "12/01/26", "9", "3.1", "City Lab|555", "2"),
                                        "Dose held", "IN PROGRESS stamp"});
    const TempSaveResumption r = ResumeTempSave(f);
    ASSERT_TRUE(r.VisitKind.has_value());
    EXPECT_EQ(*r.VisitKind, 2);
    EXPECT_EQ(r.Comments, QStringList({"Dose held", ""}));
    EXPECT_TRUE(r.OutsideLab);
    EXPECT_EQ(r.Location, "City Lab");
    EXPECT_EQ(r.LabPhone, "555");
    EXPECT_TRUE(r.HasOutsideInr);
    EXPECT_EQ(r.OutsideInr, "3.1");
    EXPECT_EQ(r.OutsideInrDate, "12/01/26");
    EXPECT_EQ(r.PatientNotice, "Notice 9");

    const Flowsheet home = ParseFlowsheet({Row("0,0", "12/01/26", "3", "2.0", "KovanMC", "x")});
    EXPECT_THROW(ResumeTempSave(home), EConvertError);
}

TEST_F(FlowsheetTest, CellSelection) {
    const Flowsheet f = ParseFlowsheet({Row("1,1", "12/01/26", "1", "2.0"), "c", "bleed",
                                        Row("1,0", "12/08/26", "2", "2.1"), "d"});
    struct Case {
        int column, row;
        const char* caption;
        const char* line;
        bool noEntry;
    } cases[] = {
        {4, 1, "Complications Noted:", "bleed", false},
        {1, 1, "Comments:", "c", false},
        {4, 2, "Comments:", "d", false}, // no complications: the comments
        {0, 4, "Comments:", "", true},
    };
    for (const auto& c : cases) {
        const CellSelection s = SelectCell(f, c.column, c.row);
        EXPECT_EQ(s.Caption, c.caption);
        EXPECT_EQ(s.Lines.value(0), c.line);
        EXPECT_EQ(s.NoEntry, c.noEntry);
    }
    EXPECT_EQ(FirstVisibleGridRow(9), 1);
    EXPECT_EQ(FirstVisibleGridRow(10), 3);
}
