/*
 * Feeds made-up replies to the flowsheet parser and checks what comes out. In a reply a row line
 * opens with two counts, which say how many of the lines after it are that row's comments and then
 * its complications; ParseFlowsheet turns them into entries. From those come the query of recent
 * outside INRs, the resumption of a temporarily saved visit and the text for a selected grid cell.
 * One test holds a second, shorter way to the same query against the parser. The clock is fixed
 * where months are counted, as their number depends on the present moment.
 */
#include "cp1252.h"
#include "dates.h"
#include "exceptions.h"
#include "flowsheet.h"
#include "printers.h"

#include <gtest/gtest.h>

namespace {

class FlowsheetTest : public ::testing::Test {
protected:
    // Six whole months from this moment is the limit the outside INR tests measure against; a real
    // clock would shift their cases as time passes.
    void SetUp() override { Dates::SetNow(QDateTime(QDate(2026, 12, 21), QTime(9, 0))); }
    void TearDown() override { Dates::SetNow(QDateTime()); }
};

// A row line: counts|date ^ id ^ INR ^ location ^ strength ^ TWD ^ daily mg ^ notice ^ ^ author
QString Row(const QString& counts, const QString& date, const QString& id, const QString& inr,
            const QString& location = "KovanMC", const QString& kind = "") {
    // The id is repeated in notice and author so a check can tell which row a value came from. The
    // weekly 35 is seven daily doses of 5, and `kind` is the thirteenth and last piece.
    return counts + "|" + date + "^" + id + "^" + inr + "^" + location + "^5^35^5|5|5|5|5|5|5" +
           "^Notice " + id + "^^AUTHOR" + id + "^^^" + kind;
}

} // namespace

TEST_F(FlowsheetTest, CountsSplitCommentsAndComplications) {
    // "2,1" claims three lines: the first two become comments, the third the complication.
    const Flowsheet f = ParseFlowsheet(
        {Row("2,1", "12/01/26", "7", "2.5"), "Comment one", "Comment two", "Bleeding"});
    ASSERT_EQ(f.EntryCount(), 1);
    // Four matches the lines of the reply, so the grid has more rows than the header and one entry
    // fill. CommentsOf has to bear such a row number, here 3.
    EXPECT_EQ(f.GridRowCount, 4);
    EXPECT_TRUE(f.CommentsOf(3).isEmpty()); // grid rows past the entries have no lines
    EXPECT_EQ(f.Entries[0].Comments, QStringList({"Comment one", "Comment two"}));
    EXPECT_EQ(f.Entries[0].Complications, QStringList({"Bleeding"}));
    EXPECT_EQ(f.Entries[0].Author, "AUTHOR7");
    const GridRow g = f.Entries[0].Cells();
    EXPECT_EQ(g.Date, "12/01/26");
    EXPECT_EQ(g.Inr, "2.5");
    EXPECT_EQ(g.Notice, "Notice 7");
    EXPECT_EQ(g.Twd, "35");
    EXPECT_EQ(g.Comp, " *");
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
    // A stated count of zero yields the placeholder "none", while a row without any counts, the
    // third here, gets an empty list.
    EXPECT_EQ(f.Entries[0].Comments, QStringList({"none"}));
    EXPECT_TRUE(f.Entries[0].Complications.isEmpty());
    EXPECT_EQ(f.Entries[1].Comments, QStringList({"Only comment"}));
    // An unreadable complication count passes as zero; an unreadable comment count throws instead,
    // as the next test shows.
    EXPECT_TRUE(f.Entries[1].Complications.isEmpty());
    EXPECT_TRUE(f.Entries[2].Comments.isEmpty());
    // The row does carry "AUTHOR4", but without counts the author is left blank.
    EXPECT_EQ(f.Entries[2].Author, "");
    EXPECT_EQ(f.Entries[3].Comments, QStringList({"Visit without INR"}));
    EXPECT_EQ(f.Entries[3].Cells().Comp, "");
    // Of the ids 3, 9, 4 and blank, the largest is the latest, not the last row or the latest
    // date. The index counts entries from zero.
    EXPECT_EQ(f.LatestEntryId, "9");
    EXPECT_EQ(f.LatestRowIndex, 1);
    EXPECT_EQ(f.GridRowCount, 6);
    // Entries without comment lines still get a grid row each, below the header.
    EXPECT_EQ(ParseFlowsheet({Row("0,0", "10/01/26", "3", "2.0")}).GridRowCount, 2);
}

TEST_F(FlowsheetTest, CommentCountThatIsNotAnIntegerIsAConversionError) {
    // The counts decide where the next row starts, so a comment count that cannot be read stops
    // the parse instead of being guessed.
    EXPECT_THROW(ParseFlowsheet({Row("two,0", "12/01/26", "1", "2.0")}), EConvertError);
}

TEST_F(FlowsheetTest, CountsBeyondTheLinesOrBelowZeroDoNotRunAway) {
    const Flowsheet over = ParseFlowsheet({Row("5,3", "12/01/26", "1", "2.0"), "c1"});
    EXPECT_EQ(over.EntryCount(), 1);
    EXPECT_EQ(over.Entries[0].Comments, QStringList({"c1"}));

    // A negative count must take no lines and must not step back either, or the same row would be
    // read again; both rows come out once.
    const Flowsheet under =
        ParseFlowsheet({Row("-3,0", "12/01/26", "1", "2.0"), Row("0,0", "12/02/26", "2", "2.1")});
    EXPECT_EQ(under.EntryCount(), 2);
    // Below zero gives an empty list, not the "none" of a zero count.
    EXPECT_TRUE(under.Entries[0].Comments.isEmpty());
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
        // A home lab that carries its phone and fax is still a home lab.
        {Row("0,0", "12/01/26", "1", "2.5", "KovanMC|555-0100|555-0101"), false},
        {Row("0,0", "12/01/26", "1", "2.5", "PKovanMC|555-0100|"), false},
        {Row("0,0", "12/01/26", "1", "", "City Lab"), false},    // no INR
        {Row("0,0", "12/01/27", "1", "2.5", "City Lab"), false}, // six months either way
    };
    for (const auto& c : cases) {
        const Flowsheet f = ParseFlowsheet({c.row});
        // With nothing to include the query is a single "^"; an included row adds "^", its INR,
        // "^" and its date, in the order of the reply.
        const QString want =
            c.included ? "^^2.5^" + FlowsheetEntry::FromRow(c.row).InrDate : QString("^");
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
    // June 22 to December 21 is 182 days, and 16:00 adds two thirds of one. Half of a 365.25-day
    // year is 182.625 days, so 182.667 is past it, while the fixture's 9:00 would give 182.375 and
    // fall short.
    EXPECT_EQ(ParseFlowsheet({Row("0,0", "06/22/26", "1", "2.5", "City Lab")}).OutsideINRQuery,
              "^");
}

// The query read from the reply's lines before it is parsed is the parsed one, errors included.
TEST_F(FlowsheetTest, OutsideInrQueryOfTheReplyIsTheParsedOne) {
    const QString outside = Row("2,1", "12/01/26", "5", "2.9", "City Lab|555|556");
    const QList<QStringList> replies = {
        {},
        {outside, "Comment one", "Comment two", "Bleeding"},
        // Lines after a row that look like rows are its comments and complications.
        {Row("1,1", "11/01/26", "1", "2.0"), Row("0,0", "12/01/26", "9", "3.3", "Town Lab"),
         Row("0,0", "12/02/26", "9", "3.4", "Town Lab"), outside, "c1", "c2", "Bleeding"},
        {Row("", "11/20/26", "1", "1.9", "Town Lab"), Row("0,x", "12/01/26", "2", "2.4", "A")},
        {Row("5,3", "12/01/26", "1", "2.0", "City Lab"), "c1"},
        {Row("-3,0", "12/01/26", "1", "2.0"), Row("0,0", "12/02/26", "2", "2.1", "City Lab")},
        {Row("0,0", "06/20/26", "1", "2.5", "City Lab"), Row("0,0", "12/01/27", "2", "2.5", "B"),
         Row("0,0", "12/01/26", "3", "", "City Lab"), Row("0,0", "12/01/26", "4", "2.5", "PKovanMC"),
         Row("0,0", "12/01/26", "5", "2.5", "KovanMC|555-0100|555-0101")},
        {"0,0|12/01/26^1^2.6^Lab X", "0,0|12/02/26^2^2.7", "0,0|12/03/26", ""},
        // Errors: the first row's, in the order the parse meets them.
        {Row("two,0", "12/01/26", "1", "2.0")},
        {Row("0,0", "", "1", "2.5", "City Lab"), Row("two,0", "12/01/26", "2", "2.0")},
        {Row("two,0", "", "1", "2.5", "City Lab")},
    };
    for (const QStringList& reply : replies) {
        SCOPED_TRACE(reply.join(" / ").toStdString());
        QString parsed, read, parseError, readError;
        try {
            parsed = ParseFlowsheet(reply).OutsideINRQuery;
        } catch (const EConvertError& e) {
            parseError = e.Message();
        }
        try {
            // The moment is passed in here; with the clock fixed it is the same one the parser
            // counts from, so both agree on the six months.
            read = OutsideInrQueryOfReply(reply, Dates::Now());
        } catch (const EConvertError& e) {
            readError = e.Message();
        }
        EXPECT_EQ(read, parsed);
        EXPECT_EQ(readError, parseError);
        // From the reply's data, before it is decoded into lines, whatever ends its lines.
        for (const char* eol : {"\r\n", "\n", "\r"}) {
            const QByteArray data = ToCp1252(reply.join(QLatin1String(eol)));
            QString fromData, dataError;
            try {
                fromData = OutsideInrQueryOfReply(QByteArrayView(data), Dates::Now());
            } catch (const EConvertError& e) {
                dataError = e.Message();
            }
            QString fromLines, linesError;
            try {
                // The reference is the decoded data and not `reply`: an empty reply, or one that
                // ends in an empty line, need not split back into the list it was joined from.
                fromLines = OutsideInrQueryOfReply(Cp1252Lines(data), Dates::Now());
            } catch (const EConvertError& e) {
                linesError = e.Message();
            }
            EXPECT_EQ(fromData, fromLines) << QByteArray(eol).toHex().toStdString();
            EXPECT_EQ(dataError, linesError) << QByteArray(eol).toHex().toStdString();
        }
    }
    // The first row, "1,1", takes the two row-like lines after it as comment and complication, so
    // 3.3 and 3.4 stay out and just the 2.9 counts.
    EXPECT_EQ(OutsideInrQueryOfReply(replies[2], Dates::Now()), "^^2.9^12/01/26");
    // The pieces read from the data are decoded from Windows-1252.
    const QByteArray euro = "0,0|12/01/26^1^2.5\x80^Lab\x80";
    // Byte 0x80 is the euro sign in Windows-1252, U+20AC; read as Latin-1 it would come out as a
    // control character.
    EXPECT_EQ(OutsideInrQueryOfReply(QByteArrayView(euro), Dates::Now()),
              QString("^^2.5") + QChar(0x20AC) + "^12/01/26");
}

TEST_F(FlowsheetTest, LastEntryGivesLabAndDosing) {
    const Flowsheet f = ParseFlowsheet({Row("0,0", "11/01/26", "1", "2.0"),
                                        Row("0,0", "12/01/26", "2", "2.4", "City Lab||555-9")});
    ASSERT_NE(f.Last(), nullptr);
    const FlowsheetEntry& e = *f.Last();
    EXPECT_TRUE(e.OutsideLab());
    EXPECT_EQ(e.Location, "City Lab");
    // The empty piece between the bars has to be kept: dropping it would make 555-9 the phone.
    EXPECT_EQ(e.LabPhone, "");
    EXPECT_EQ(e.LabFax, "555-9");
    EXPECT_EQ(e.PillStrength, "5");
    EXPECT_EQ(e.DailyMg().size(), 7);
    EXPECT_FALSE(ParseFlowsheet({Row("0,0", "12/01/26", "1", "2")}).Last()->OutsideLab());
    EXPECT_EQ(ParseFlowsheet({}).Last(), nullptr);
}

TEST_F(FlowsheetTest, TempSaveResumption) {
    const Flowsheet f = ParseFlowsheet({Row("1,0", "11/01/26", "8", "2.0"), "old",
                                        Row("2,0", "12/01/26", "9", "3.1", "City Lab|555", "2"),
                                        "Dose held", "IN PROGRESS stamp"});
    // Only the last row counts: the earlier one, with its "old" comment, leaves no trace in the
    // result.
    const TempSaveResumption r = ResumeTempSave(f);
    ASSERT_TRUE(r.VisitKind.has_value());
    EXPECT_EQ(*r.VisitKind, 2);
    // The stamp line is blanked and not removed, so the list keeps its two lines.
    EXPECT_EQ(r.Comments, QStringList({"Dose held", ""}));
    EXPECT_TRUE(r.OutsideLab);
    EXPECT_EQ(r.Location, "City Lab");
    EXPECT_EQ(r.LabPhone, "555");
    EXPECT_TRUE(r.HasOutsideInr);
    EXPECT_EQ(r.OutsideInr, "3.1");
    EXPECT_EQ(r.OutsideInrDate, "12/01/26");
    EXPECT_EQ(r.PatientNotice, "Notice 9");

    // A row of either home lab is no outside lab to resume.
    for (const char* lab : {"KovanMC|555-0100|555-0101", "PKovanMC"}) {
        // These rows have the INR 3.1 too, yet it is not an outside one, so the flag must follow
        // the lab and not the value.
        const TempSaveResumption h = ResumeTempSave(
            ParseFlowsheet({Row("1,0", "12/01/26", "9", "3.1", lab, "0"), "IN PROGRESS stamp"}));
        EXPECT_FALSE(h.OutsideLab) << lab;
        EXPECT_TRUE(h.Location.isEmpty());
        EXPECT_FALSE(h.HasOutsideInr);
    }

    // The parse itself passes, as the kind "x" is converted to a number only when the visit is
    // resumed.
    const Flowsheet home = ParseFlowsheet({Row("0,0", "12/01/26", "3", "2.0", "KovanMC", "x")});
    EXPECT_THROW(ResumeTempSave(home), EConvertError);
}

TEST_F(FlowsheetTest, CellSelection) {
    const Flowsheet f = ParseFlowsheet({Row("1,1", "12/01/26", "1", "2.0"), "c", "bleed",
                                        Row("1,0", "12/08/26", "2", "2.1"), "d"});
    // Row 0 is the header, so row 1 is the first entry. Column 4 asks for complications and falls
    // back to the comments when there are none; row 4 lies past the two entries and sets NoEntry.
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
        // value(0) gives an empty string for an empty list, so the case without an entry needs no
        // check of its own.
        EXPECT_EQ(s.Lines.value(0), c.line);
        EXPECT_EQ(s.NoEntry, c.noEntry);
    }
    EXPECT_EQ(FirstVisibleGridRow(9), 1);
    EXPECT_EQ(FirstVisibleGridRow(10), 3);
}

namespace {

// Each shape of row that visit filing and editing write, parsed into its entry.
struct EntryShape {
    const char* name;
    QStringList lines; // the row line, its comments, its complications
    QString location, phone, fax;
    // Two flags, since one is not the opposite of the other: the discharged row has no lab and is
    // neither.
    bool homeLab, outsideLab;
    // weeklyMg is text because a dose that was not recorded arrives as "---"; labText is the lab
    // piece before it is split at the bars.
    QString inr, weeklyMg, labText;
    QStringList comments, complications;
    QString statusLine;
    EntryState state;
    // Empty when the row's last piece is blank, which is not the same as kind 0.
    std::optional<int> visitKind;
};

// Six days of 5 and one of 2.5 add up to the 32.5 that Line writes by default.
const QString kDaily = "5|5|5|5|5|5|2.5";

// The rows share date, id 31 and author; unlike Row, this also fills indication and goal, the two
// pieces before the kind.
QString Line(const QString& counts, const QString& lab, const QString& inr,
             const QString& twd = "32.5", const QString& kind = "0") {
    return counts + "|12/01/26^31^" + inr + "^" + lab + "^5^" + twd + "^" + kDaily +
           "^phone^^DC^DVT^2.0-3.0^" + kind;
}

class FlowsheetEntryTest : public ::testing::TestWithParam<EntryShape> {};

TEST_P(FlowsheetEntryTest, RowParsedOnceIntoItsPieces) {
    const EntryShape& c = GetParam();
    const Flowsheet f = ParseFlowsheet(c.lines);
    ASSERT_EQ(f.EntryCount(), 1);
    const FlowsheetEntry& e = f.Entries[0];
    EXPECT_EQ(e.InrDate, "12/01/26");
    EXPECT_EQ(e.Id, "31");
    EXPECT_EQ(e.Inr, c.inr);
    EXPECT_EQ(e.Location, c.location);
    EXPECT_EQ(e.LabPhone, c.phone);
    EXPECT_EQ(e.LabFax, c.fax);
    EXPECT_EQ(e.HomeLab(), c.homeLab);
    EXPECT_EQ(e.OutsideLab(), c.outsideLab);
    EXPECT_EQ(e.LabText(), c.labText);
    EXPECT_EQ(e.PillStrength, "5");
    EXPECT_EQ(e.WeeklyMg, c.weeklyMg);
    EXPECT_EQ(e.DailyMgText, kDaily);
    // The second pair of parentheses keeps the macro from splitting the braced list at its commas.
    EXPECT_EQ(e.DailyMg(), (QStringList{"5", "5", "5", "5", "5", "5", "2.5"}));
    EXPECT_EQ(e.PatientNotice, "phone");
    EXPECT_EQ(e.Author, "DC");
    EXPECT_EQ(e.Indication, "DVT");
    EXPECT_EQ(e.Goal, "2.0-3.0");
    EXPECT_EQ(e.VisitKind(), c.visitKind);
    EXPECT_EQ(e.Comments, c.comments);
    EXPECT_EQ(e.Complications, c.complications);
    EXPECT_EQ(e.StatusLine(), c.statusLine);
    EXPECT_EQ(int(e.State()), int(c.state));
}

const QString kNext = "Next draw: 12/15/26@10:30 AM -DC";

// An edit stamp after the next-draw line leaves StatusLine on that line, but a callback after it
// leaves StatusLine empty while the state stays NextDraw. An in-progress stamp or a discharge sets
// the state with no status line, and a missed appointment is its own status line. A zero comment
// count shows as "none" and leaves the state Open.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FlowsheetEntryTest,
    ::testing::Values(
        EntryShape{"laboratory",
                   {Line("2,0", "KovanMC", "2.4"), "INR 2.4, stable.", kNext},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "2.4",
                   "32.5",
                   "KovanMC",
                   {"INR 2.4, stable.", kNext},
                   {},
                   kNext,
                   EntryState::NextDraw,
                   0},
        EntryShape{"outside lab with phone and fax",
                   {Line("1,0", "Valley Lab|(555) 555-0300|(555) 555-0301", "1.9"), kNext},
                   "Valley Lab",
                   "(555) 555-0300",
                   "(555) 555-0301",
                   false,
                   true,
                   "1.9",
                   "32.5",
                   "Valley Lab|(555) 555-0300|(555) 555-0301",
                   {kNext},
                   {},
                   kNext,
                   EntryState::NextDraw,
                   0},
        EntryShape{"home lab with its phone",
                   {Line("0,0", "PKovanMC|555-0100|", "2.2")},
                   "PKovanMC",
                   "555-0100",
                   "",
                   true,
                   false,
                   "2.2",
                   "32.5",
                   "PKovanMC|555-0100|",
                   {"none"},
                   {},
                   "",
                   EntryState::Open,
                   0},
        EntryShape{"temporarily saved",
                   {Line("2,0", "KovanMC", "2.9", "35", "2"), "Restarted after the antibiotic.",
                    "ENTRY IN PROGRESS - eb"},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "2.9",
                   "35",
                   "KovanMC",
                   {"Restarted after the antibiotic.", "ENTRY IN PROGRESS - eb"},
                   {},
                   "",
                   EntryState::InProgress,
                   2},
        EntryShape{"missed appointment",
                   {Line("1,0", "KovanMC", "", "32.5", "3"), "Missed Appt; return: 12/08/26 -DC"},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "",
                   "32.5",
                   "KovanMC",
                   {"Missed Appt; return: 12/08/26 -DC"},
                   {},
                   "Missed Appt; return: 12/08/26 -DC",
                   EntryState::Missed,
                   3},
        EntryShape{"no comments, weekly dose not recorded, no visit kind",
                   {Line("0,0", "KovanMC", "2.0", "---", "")},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "2.0",
                   "---",
                   "KovanMC",
                   {"none"},
                   {},
                   "",
                   EntryState::Open,
                   std::nullopt},
        EntryShape{"complications and a callback",
                   {Line("3,2", "KovanMC", "3.6"), "Nosebleed last week.", "Next draw: 12/15/26",
                    "Callback: 12/16/26 -DC", "Date of complication: 11/28/26", "Minor Bleed"},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "3.6",
                   "32.5",
                   "KovanMC",
                   {"Nosebleed last week.", "Next draw: 12/15/26", "Callback: 12/16/26 -DC"},
                   {"Date of complication: 11/28/26", "Minor Bleed"},
                   "",
                   EntryState::NextDraw,
                   0},
        EntryShape{"edited after filing",
                   {Line("2,0", "KovanMC", "2.4"), kNext, "Edited by: DC - 12/02/26 9:00:00 AM"},
                   "KovanMC",
                   "",
                   "",
                   true,
                   false,
                   "2.4",
                   "32.5",
                   "KovanMC",
                   {kNext, "Edited by: DC - 12/02/26 9:00:00 AM"},
                   {},
                   kNext,
                   EntryState::NextDraw,
                   0},
        EntryShape{"discharged",
                   {Line("1,0", "", "", "32.5", ""), "Patient d/c'd from clinic - DC"},
                   "",
                   "",
                   "",
                   false,
                   false,
                   "",
                   "32.5",
                   "",
                   {"Patient d/c'd from clinic - DC"},
                   {},
                   "",
                   EntryState::Discharged,
                   std::nullopt}),
    [](const ::testing::TestParamInfo<EntryShape>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "home lab with its phone" becomes home_lab_with_its_phone.
        QString name = QString::fromLatin1(info.param.name);
        for (QChar& ch : name)
            if (!ch.isLetterOrNumber()) ch = '_';
        return name.toStdString();
    });

TEST(FlowsheetEntryTest, VisitKindThatIsNotANumberIsAConversionError) {
    // FromRow keeps the kind as text, so reading the row succeeds and the error comes only when
    // VisitKind is asked.
    const FlowsheetEntry e = FlowsheetEntry::FromRow(Line("0,0", "KovanMC", "2.0", "35", "x"));
    EXPECT_THROW(e.VisitKind(), EConvertError);
    EXPECT_THROW(FlowsheetEntry::FromRow("0,0|^1^2.0").InrDateValue(), EConvertError);
}

} // namespace
