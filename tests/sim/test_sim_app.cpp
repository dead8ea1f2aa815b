// The clinic's remote procedures, called in-process on a demo store.

#include "appcommon.h"
#include "demo.h"
#include "procedure.h"
#include "procedures.h"
#include "settings.h"
#include "store.h"

#include "dates.h"
#include "encrypt.h"
#include "pieces.h"
#include "qtprint.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace sim;

namespace {

// Runs remote procedures against a fresh demo store in a temporary folder and checks the
// caret-separated text they answer. Each fixture test files or reads through Call, which wraps the
// handler in a store transaction, then reads the result back through other procedures or plain
// SQL. The demo patients, users and clinics are shared knowledge between tests, but the data
// itself is not, since the store is rebuilt for each fixture test. All of it hangs on this fixed
// time: expected texts such as "12/22/26@09:00" and windows such as "last 30 days" hold only while
// Dates reports it.
const QDateTime kNow(QDate(2026, 12, 22), QTime(9, 0));

// A literal argument, or a list when the text holds "=" pairs separated by "\n".
Param Lit(const QString& v) {
    // The text goes in unsplit, carets included, with an empty list beside it; list arguments have
    // to come from List or Subscripted.
    return Param{ParamKind::Literal, v, {}};
}
// Numbers the values from 0 as subscripts, so List({"101", header}) sends "0" with "101" and "1"
// with the header. The position in the list is therefore part of the meaning, and an unused item
// must be sent as an empty string.
Param List(const QStringList& values) {
    Param p{ParamKind::List, {}, {}};
    for (int i = 0; i < values.size(); ++i)
        p.list.append({QString::number(i), values.at(i)});
    return p;
}
// Takes the subscripts exactly as given, for procedures that read named nodes, such as "(1208)" or
// "\"TEXT\",1,0", and not a running number.
Param Subscripted(const QList<QPair<QString, QString>>& entries) {
    return Param{ParamKind::List, {}, entries};
}

// GoogleTest builds a new object of this class for each test, so no test sees the filings, locks
// or triggers of another. Tests can therefore rely on the untouched demo site, for instance on
// patient 101 not being enrolled yet.
class SimApp : public ::testing::Test {
protected:
    // The order matters: the clock is fixed before any data is made, the procedures are registered
    // before any Call, and the hash cost is stored before the demo site is built, so that hashing
    // done while building it can use the low cost. A fatal failure here makes GoogleTest skip the
    // test body.
    void SetUp() override {
        Dates::SetNow(kNow);
        RegisterApplicationProcedures();
        // Without a usable folder there is no place for the database, so the test stops here and
        // doesn't go on to open it.
        ASSERT_TRUE(dir.isValid());
        Open();
        settings::Set(*store, "signon.hash-cost", "1000"); // quick hashes for the tests
        CreateDemoSite(*store);
    }
    // The store is closed while its folder still exists, because dir removes the folder when the
    // fixture is destroyed. Dates is shared by the whole process, so the fixed time has to be
    // taken out again; a null QDateTime replaces it.
    void TearDown() override {
        store.reset();
        Dates::SetNow(QDateTime());
    }
    // Uses the same path each time, so a second call opens the existing database with its data.
    // The new Store is built before the assignment destroys the old one; a test that wants a true
    // reopening must reset store first.
    void Open() { store = std::make_unique<Store>(dir.filePath("sim.db")); }

    // Calls a procedure as the given user, in one transaction as the dispatcher does.
    QStringList Call(const QString& duz, const QString& name, const QList<Param>& params = {}) {
        // The handler is run directly, so the procedure's access setting plays no part here; the
        // registry test checks that separately.
        const Procedure* proc = FindProcedure(name);
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // with EXPECT and the null pointer is then handled by returning an empty reply.
        EXPECT_NE(proc, nullptr) << name.toStdString();
        if (!proc) return {};
        Session session;
        session.duz = duz;
        session.context = kAnticoagContext;
        CallEnv env{*store, session};
        Request req;
        req.name = name;
        req.params = params;
        // An exception from the handler passes through Transaction to the test, which is what the
        // EXPECT_THROW checks rely on. The handler's writes and its reply belong to one unit, so a
        // failing filing can be tested for leaving nothing behind.
        return store->Transaction([&] { return proc->handler(env, req); });
    }
    // Stands for user 10, DANA CARTER in the demo data; tests with a second user pass "11"
    // explicitly.
    QStringList Call(const QString& name, const QList<Param>& params = {}) {
        return Call("10", name, params);
    }
    // Gives the first line, or a null string when the reply has no lines. An empty reply and a
    // blank first line thus compare equal to ""; use Call where that difference counts.
    QString Value(const QString& name, const QList<Param>& params = {}, const QString& duz = "10") {
        QStringList lines = Call(duz, name, params);
        return lines.isEmpty() ? QString() : lines.first();
    }
    // Picks the fourth of the six ACDATA lines, the one with the goal, next visit, status and lock
    // pieces. Any other line count gives "bad profile", so a broken reply shows up as a readable
    // mismatch and doesn't lead to an index out of range.
    QString Header(const QString& dfn, const QString& duz = "10") {
        QStringList lines = Call(duz, "QVZT1 ACDATA", {Lit(dfn)});
        return lines.size() == 6 ? lines.at(3) : QString("bad profile");
    }

    // Declared before store, so it is destroyed after it: members go in reverse order, and the
    // folder must outlive the open database.
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
};

// One flowsheet entry as the client parses it.
struct Row {
    // The entry's own line. Its first piece carries the two counts and the date, as in
    // "2,4|12/19/26"; the second is the entry's id, by which later edits find it again.
    QString line;
    QStringList comments, complications;
};

// Walks the reply by the counts each entry announces. For "2,4|12/19/26^..." at index p, the
// comments are p+1 and p+2, the complications p+3 to p+6, and the next entry starts at p+7. A
// wrong count shifts everything after it, so comment or complication lines would be read as
// entries. An empty reply gives no rows.
QList<Row> ParseFlowsheet(const QStringList& lines) {
    QList<Row> rows;
    for (int p = 0; p < lines.size();) {
        Row row;
        row.line = lines.at(p);
        QString counts = GetPiece(row.line, '|', 1);
        int c = GetPiece(counts, ',', 1).toInt(), k = GetPiece(counts, ',', 2).toInt();
        // mid() stops at the end of the list, so a reply cut short gives fewer lines here and no
        // failure; tests that care compare the sizes.
        row.comments = lines.mid(p + 1, c);
        row.complications = lines.mid(p + 1 + c, k);
        // Always moves past the entry line itself, so an entry with counts "0,0", or with
        // unreadable counts that toInt turns into 0, still advances the loop.
        p += 1 + c + k;
        rows << row;
    }
    return rows;
}

// One expectation on one part of a reply. The arguments are all sent as literals, so procedures
// that need a list are tested elsewhere, and expected is text even when it stands for a number of
// lines.
struct PieceCase {
    const char* duz;
    const char* procedure;
    QStringList args;
    int line;  // from 0; -1 checks the number of lines
    int piece; // from 1; 0 compares the whole line
    const char* expected;
};

// Stored dates ("yyyy-MM-dd") as the results show them ("MM/dd/yy").
TEST(SimAppDates, StoredDatesAsShown) {
    // The shown form drops the century, so 1905-10-01 and a date in 2005 would look alike. Days
    // that don't exist, missing leading zeros and stray letters all end as an empty text, while a
    // time after a full date is ignored.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"2026-12-22", "12/22/26"}, {"1999-01-05", "01/05/99"},
        {"2000-02-29", "02/29/00"}, {"1905-10-01", "10/01/05"},
        {"2026-02-30", ""},         {"2026-13-01", ""},
        {"2026-1-5", ""},           {"", ""},
        {"20a6-12-22", ""},         {"2026-12-22T10:30:00", "12/22/26"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::DateText(app::FromIso(c.stored)), c.shown) << c.stored;
}

// A table of layouts: the procedure, one line and one piece of its answer. The same call appears
// with different users where the answer depends on who asks, as with the last patient, the held
// keys and the lock on patient 104.
TEST_F(SimApp, ResultLayoutsOnTheDemoSite) {
    // All rows run in this order on one store and each Call is its own transaction, so whatever a
    // row writes is visible to the rows after it. Keep that in mind when adding or moving rows for
    // procedures that change data, such as ORDER and TERASE. The day numbers of the OUTINR rows
    // follow the dates: 46325 - 46294 = 31, the days from 10/01/26 to 11/01/26.
    const QList<PieceCase> cases = {
        {"10", "QVZT PATIENT", {""}, 0, 1, "100"},
        {"10", "QVZT PATIENT", {""}, 0, 2, "ANDERSON,MARY ELLEN"},
        {"10", "QVZT PATIENT", {""}, 0, 3, "F"},
        {"10", "QVZT PATIENT", {""}, 0, 6, "666123456"},
        {"10", "QVZT PATIENT", {""}, 0, 7, "12/22/26@09:00"},
        {"10", "QVZT PATIENT", {""}, 0, 8, "1;COUMADIN CLINIC"},
        {"10", "QVZT PATIENT", {""}, 0, 9, "900"},
        {"10", "QVZT PATIENT", {""}, 0, 10, "A;12/22/26@10:30;32"},
        {"11", "QVZT PATIENT", {""}, 0, 2, "CLARK,SUSAN"},
        {"11", "QVZT PATIENT", {"101"}, 0, 1, "101"},
        {"10", "QVZT PATIENT", {"999"}, 0, 0, "0"},
        {"10", "QVZT1 PTCHECK", {"100"}, 0, 0, "0"},
        {"10", "QVZT1 PTCHECK", {"101"}, 0, 0, "1"},
        {"10", "QVWU HASKEY", {"KLPROGMODE"}, 0, 0, "1"},
        {"11", "QVWU HASKEY", {"KLPROGMODE"}, 0, 0, "0"},
        {"11", "QVWU HASKEY", {"QVELSE"}, 0, 0, "1"},
        {"10", "QVZT PROVIDER", {}, 0, 0, "10^DANA CARTER^DC"},
        {"10", "QVZTSET GETCLINS", {}, -1, 0, "3"},
        {"10", "QVZTSET GETCLINS", {}, 0, 0, "2^clinics"},
        {"10", "QVZTSET GETCLINS", {}, 1, 0, "COUMADIN CLINIC^1;COUMADIN CLINIC"},
        {"10", "QVZTSET GETCLINS", {}, 2, 2, "2;WARFARIN CLINIC NORTH"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, -1, 0, "3"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 0, 1, "COUMADIN CLINIC"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 0, 6, "1003"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 0, 12, "1"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 0, 13, "1"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 0, 18, "Kovan, WA 98001"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 1, 4, "(555) 555-0100|(555) 555-0101"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 1, 7, "1"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 2, 1, "32|33|34"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 2, 2, "5001|5002"},
        {"10", "QVZTSET GET", {"1;COUMADIN CLINIC"}, 2, 6, "ANTICOAGULATION"},
        {"10", "QVZTSET GET", {"2;WARFARIN CLINIC NORTH"}, 0, 13, "0"},
        {"10", "QVZTSET GET", {"2;WARFARIN CLINIC NORTH"}, 1, 7, "2"},
        {"10", "QVZTSET GET", {"2;WARFARIN CLINIC NORTH"}, 2, 9, "V58.83"},
        {"10",
         "QVZTSET GET",
         {"2;WARFARIN CLINIC NORTH"},
         2,
         10,
         "Encounter for Therapeutic Drug Monitoring (V58.83)"},
        {"10", "QVZTSET GET", {"9;NO SUCH CLINIC"}, 0, 0, "0"},
        {"10", "QVZTSET INDICS", {}, 0, 0, "A Fib^427.31"},
        {"10", "QVZTSET INDICS", {}, 9, 2, "V58.83"},
        {"10", "QVZT APPTMTCH", {"100", "1;COUMADIN CLINIC"}, 0, 0, "A;12/22/26@10:30;32"},
        {"10", "QVZT APPTMTCH", {"100", "2;WARFARIN CLINIC NORTH"}, 0, 0, ""},
        {"10", "QVZT HCT", {"100"}, 0, 0, "39.1^12/12/26^HCT"},
        {"10", "QVZT HCT", {"101"}, 0, 3, "HEMOGLOBIN"},
        {"10", "QVZT INR", {"100"}, 0, 0, "3.4^PT/INR^12/22/26^46376"},
        {"10", "QVZT INR", {"101"}, -1, 0, "1"},
        {"10",
         "QVZT3 PTADR",
         {"105"},
         0,
         0,
         "c/o Sunrise Motel^Room 12^400 Highway 9^Kovan^WA^98007^1^.121"},
        {"10", "QVZT3 PTADR", {"100"}, 0, 7, "0"},
        {"10", "QVZT3 PTFONE", {"100"}, 0, 0, "(555) 555-0142^(555) 555-0143"},
        {"10", "QVZT1 ACDATA", {"100"}, -1, 0, "6"},
        {"10", "QVZT1 ACDATA", {"100"}, 0, 2, "Takes warfarin at 5 PM"},
        {"10", "QVZT1 ACDATA", {"100"}, 2, 3, "Linda Anderson (daughter)"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 2, "2.0-3.0"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 3, "A Fib=427.31"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 4, "12/22/26@10:30"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 14, "1"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 15, "06/20/27"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 19, "0"},
        {"10", "QVZT1 ACDATA", {"100"}, 3, 21, "35"},
        {"10", "QVZT1 ACDATA", {"100"}, 5, 1, "1"},
        {"10", "QVZT1 ACDATA", {"100"}, 5, 2, "Hold warfarin 5 days before colonoscopy."},
        {"10", "QVZT1 ACDATA", {"102"}, 3, 13, "TEMPSAVE"},
        {"10", "QVZT1 ACDATA", {"103"}, 3, 6, "Inactive"},
        {"10", "QVZT1 ACDATA", {"103"}, 3, 10, "2"},
        {"10", "QVZT1 ACDATA", {"104"}, 3, 19, "1|BAKER,ELLEN"},
        {"11", "QVZT1 ACDATA", {"104"}, 3, 19, "0"},
        {"10", "QVZT1 ACDATA", {"106"}, 3, 18, "12/21/26"},
        {"10", "QVZT1 ACDATA", {"106"}, 4, 2, "Check CBC results from hematology"},
        {"10", "QVZT1 GETPT", {}, 0, 0, "104^EVANS,LINDA^7890"},
        {"10", "QVZT1 OUTINR", {"^"}, -1, 0, "0"},
        {"10", "QVZT1 OUTINR", {"^^2.5^11/01/26^3.1^10/01/2026"}, 0, 0, "3.1^46294^10/01/26"},
        {"10", "QVZT1 OUTINR", {"^^2.5^11/01/26^3.1^10/01/2026"}, 1, 0, "2.5^46325^11/01/26"},
        {"10", "QVWRDV SCSEL", {"100", "", "32"}, 0, 0, "1^0;0^0;0^0;0^0;1^0;0^0;1^0;0^0"},
        {"10", "QVWRDV SCDIS", {"100"}, 0, 0, "Service Connected: 30%"},
        {"11", "QVWTPP GETDCOS", {}, 0, 0, "20^ADAMS,JOHN"},
        {"10", "QVWTPP GETDCOS", {}, 0, 0, ""},
        {"11", "QVWTPP GETCOS", {"ADAMS,JOHN", "1", ""}, 0, 1, "20"},
        {"11", "QVWTPP GETCOS", {"N", "1", ""}, 0, 0, "21^NGUYEN,LINH^PHYSICIAN"},
        {"11", "QVWTPP GETCOS", {"N", "1", ""}, 1, 2, "SMITH,ROBERT"},
        {"11", "QVWTPP GETCOS", {"N", "1", ""}, -1, 0, "2"},
        {"10", "QVZTX CONSULT", {"101", "ANTICOAGULATION"}, -1, 0, "2"},
        {"10", "QVZTX CONSULT", {"101", "ANTICOAGULATION"}, 0, 2, "7001"},
        {"10", "QVZTX CONSULT", {"100", ""}, -1, 0, "0"},
        {"10", "QVZT SIGCHECK", {"SIGN1"}, 0, 0, "1"},
        {"10", "QVZT SIGCHECK", {"SIGN2"}, 0, 0, "0"},
        {"10", "QVZT ORDER", {"100", "20", "32", "9999", "12/29/26@10:30"}, 0, 1, "0"},
        {"10", "QVZT ORDER", {"100", "20", "32", "5001", "12/29/26@10:30"}, 0, 1, "1"},
        {"10", "QVZT ORDER", {"100", "11", "32", "5001", "12/29/26"}, 0, 1, "0"},
        {"10", "QVZT1 TERASE", {"100", "NO SUCH CLINIC"}, 0, 1, "0"},
        {"10", "QVZT1 TERASE", {"100", "COUMADIN CLINIC"}, 0, 0, "1"},
        {"10", "QVZT2 SHOWRATE", {"101"}, 0, 1, ""},
        {"10", "QVZT2 PTAPPT", {"1"}, 0, 0, "12/22/26   1"},
        {"10", "QVZT2 PTAPPT", {"1"}, -1, 0, "3"},
        {"10", "QVZT2 NOACT", {"30", "2"}, -1, 0, "1"},
        {"10", "QVZT2 NOACT", {"30", "2"}, 0, 0, "FOSTER,JAMES (8901)  last activity 10/23/26"},
    };
    for (const PieceCase& c : cases) {
        QList<Param> params;
        for (const QString& a : c.args)
            params << Lit(a);
        const QStringList lines = Call(c.duz, c.procedure, params);
        // Names the row in the failure message, since all rows fail at the same source line.
        const std::string where = std::string(c.procedure) + " " + c.args.join(",").toStdString() +
                                  " line " + std::to_string(c.line) + " piece " +
                                  std::to_string(c.piece);
        // A count is checked before the range test below, because it is also used for replies of
        // zero lines, where no line could be read.
        if (c.line < 0) {
            EXPECT_EQ(QString::number(lines.size()), c.expected) << where;
            continue;
        }
        // Stops the whole test, as lines.at() may not be called out of range; mere mismatches let
        // the remaining rows run. It also tells a blank line from no line: the row expecting ""
        // for GETDCOS still needs one line to be there.
        ASSERT_LT(c.line, lines.size()) << where;
        const QString actual =
            c.piece == 0 ? lines.at(c.line) : GetPiece(lines.at(c.line), '^', c.piece);
        EXPECT_EQ(actual, QString(c.expected)) << where;
    }
}

TEST_F(SimApp, SiteParametersPointAtTheShippedLetterTemplates) {
    // Piece 8 of the third parameter line is the template folder.
    const QString folder = GetPiece(Call("QVZTSET GET", {Lit("1;COUMADIN CLINIC")}).at(2), '^', 8);
    // The file names are appended directly to the folder, so without the closing slash the paths
    // below would be wrong.
    ASSERT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(QFile::exists(folder + "CVisit.rav")) << folder.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "MAppt.rav"));
}

// Both calls give other answers on the plain demo site: PTCHECK says "0" for patient 100, and
// GETCLINS sends "2^clinics" with two clinic lines. With the switches at '0' the first becomes
// "99" and the second a single "0".
TEST_F(SimApp, SwitchesReportAnUnconfiguredPackage) {
    store->Exec("INSERT INTO settings(key, value) VALUES ('package.configured', '0')");
    store->Exec("INSERT INTO settings(key, value) VALUES ('clinics.configured', '0')");
    EXPECT_EQ(Value("QVZT1 PTCHECK", {Lit("100")}), "99");
    EXPECT_EQ(Call("QVZTSET GETCLINS"), QStringList{"0"});
}

// Checks the order and completeness of a long history, not each value: dates never go back, each
// entry has comments and an author, and the rare cases occur exactly as often as the demo data
// holds them.
TEST_F(SimApp, FlowsheetOfTheEstablishedPatient) {
    const QList<Row> rows = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("100")}));
    ASSERT_EQ(rows.size(), 40);
    QDate previous;
    int withComplications = 0, outside = 0;
    for (const Row& r : rows) {
        QDate d;
        // The date is the part after the bar in the first piece, "12/19/26" in "2,4|12/19/26". If
        // it can't be read, the order check below means nothing, so the test ends.
        ASSERT_TRUE(Dates::ReadShortDate(GetPiece(GetPiece(r.line, '^', 1), '|', 2), d))
            << r.line.toStdString();
        // The first entry has no predecessor and passes because previous is still invalid. Equal
        // dates are allowed, since a patient may have two entries on one day.
        EXPECT_TRUE(!previous.isValid() || d >= previous) << r.line.toStdString();
        previous = d;
        EXPECT_FALSE(r.comments.isEmpty());
        if (!r.complications.isEmpty()) ++withComplications;
        if (GetPiece(r.line, '^', 4).startsWith("Valley Lab")) ++outside;
        EXPECT_EQ(GetPiece(r.line, '^', 10).isEmpty(), false);
    }
    EXPECT_EQ(withComplications, 2);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(GetPiece(rows.last().line, '^', 4), "KovanMC");
    // One amount for each of seven days, with a different one in the last place, so a reply that
    // lost the order or repeated one value would be noticed.
    EXPECT_EQ(GetPiece(rows.last().line, '^', 7), "5|5|5|5|5|5|2.5");
}

// The filing list of a completed visit.
QStringList VisitList(const QString& dfn, const QString& record, const QString& mode,
                      const QString& item3, const QString& complication,
                      const QStringList& comments, const QStringList& letters = {}) {
    // The counts let the receiver find where the comments end and the letters begin. With two
    // comments and one letter, items 0 to 4 are the fixed fields, 5 is "2", 6 and 7 are the
    // comments, 8 is "1" and 9 is the letter. Taking both counts from the lists keeps them true;
    // with no letters the list ends in "0".
    QStringList items = {dfn, record, mode, item3, complication, QString::number(comments.size())};
    items << comments << QString::number(letters.size()) << letters;
    return items;
}

// Follows a patient from not enrolled to the first filed visit, then reads everything back as the
// client would at its next start. PTENTER comes first, then the header through ADDTOP, then the
// visit through COMPTEST.
TEST_F(SimApp, NewPatientFiledVisitComesBackAtTheNextStart) {
    ASSERT_EQ(Value("QVZT1 PTCHECK", {Lit("101")}), "1");
    Call("QVZT1 PTENTER", {Lit("101")});
    // Twenty pieces, sent with four-digit years. The comparison further down expects the same text
    // back in pieces 2 to 14, so they are returned as sent, not reformatted like the flowsheet
    // dates.
    const QString header = "101^2.0-3.0^A Fib=427.31^12/29/2026@10:30 AM ^12/22/2026^^90^Y^"
                           "12/22/2026^1^2^1^^0^^10^^01/15/2027^0^1";
    Call("QVZT1 ADDTOP",
         {List({"101", header, "Lives alone^Uses pill box", "CHF", "Tom Brown Jr (son)",
                "Bring all pill bottles", "0", "", "1;COUMADIN CLINIC"})});
    // Piece 2, the entry id, is empty because the server assigns it. Piece 10 holds the user
    // number 10, which comes back as a name.
    const QString record = "12/19/2026^^1.1^KovanMC^5^35^5|5|5|5|5|5|5^phone^^10^A Fib^2.0-3.0^0";
    const QStringList comments = {"Started warfarin 5 mg daily.",
                                  "Next draw: 12/29/2026@10:30 AM -DC"};
    // The third field carries several things: "24" returns as header piece 21, the clinic becomes
    // the patient's clinic, and the last piece is an HCT result with its date and place that is
    // stored as a lab value.
    Call("QVZT1 COMPTEST",
         {List(VisitList("101", record, "SAVE", "24^1;COUMADIN CLINIC^^41.2|12/19/2026|KovanMC",
                         "11|12/18/2026^MB:Hematuria^Minor Bleed^C:after fall^", comments,
                         {"Take 1 tablet daily"}))});

    // "1" before and "0" now: PTCHECK turns once the patient has been entered.
    EXPECT_EQ(Value("QVZT1 PTCHECK", {Lit("101")}), "0");
    // The clinic chosen at filing follows the patient.
    EXPECT_EQ(GetPiece(Value("QVZT PATIENT", {Lit("101")}), '^', 8), "1;COUMADIN CLINIC");
    // The clinic may be given by its number alone; the answer still shows number and name. This
    // call also sends blank texts in place of the living situation, contact and other lines.
    Call("QVZT1 ADDTOP", {List({"101", header, "", "", "", "", "0", "", "2"})});
    EXPECT_EQ(GetPiece(Value("QVZT PATIENT", {Lit("101")}), '^', 8), "2;WARFARIN CLINIC NORTH");
    // Sends the texts and the first clinic again after the blank ones above, since the profile
    // checks at the end expect them.
    Call("QVZT1 ADDTOP",
         {List({"101", header, "Lives alone^Uses pill box", "CHF", "Tom Brown Jr (son)",
                "Bring all pill bottles", "0", "", "1;COUMADIN CLINIC"})});
    const QList<Row> rows = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("101")}));
    ASSERT_EQ(rows.size(), 1);
    const QStringList row = rows.first().line.split('^');
    // The pieces are read by index from here on, so the size must be right first. Indexes start at
    // 0 and piece numbers at 1: row.at(9) is piece 10.
    ASSERT_EQ(row.size(), 13);
    // Two comments and four complication lines. The four come from one filed text: its date
    // becomes a line of its own, followed by its three non-empty parts, and the closing caret adds
    // nothing.
    EXPECT_EQ(row.at(0), "2,4|12/19/26");
    EXPECT_FALSE(row.at(1).isEmpty());
    // Pieces 3 to 13 carry the filed fields; piece 10 names the author.
    const QStringList filed = record.split('^');
    // Piece 10 is left out because it was filed as a user number and is shown as a name; it has
    // its own check below.
    for (int piece = 3; piece <= 13; ++piece)
        if (piece != 10) {
            EXPECT_EQ(row.at(piece - 1), filed.at(piece - 1)) << piece;
        }
    EXPECT_EQ(row.at(9), "CARTER,DANA");
    EXPECT_EQ(rows.first().comments, comments);
    EXPECT_EQ(rows.first().complications,
              (QStringList{"Date of complication: 12/18/26", "MB:Hematuria", "Minor Bleed",
                           "C:after fall"}));

    // Header pieces 2 to 14 and 18 come back in their places; the no-draw days of the visit in
    // piece 21.
    const QStringList sent = header.split('^');
    const QStringList back = Header("101").split('^');
    // One more than was sent: piece 21 is added from the visit, not from the header.
    ASSERT_EQ(back.size(), 21);
    for (int piece = 2; piece <= 14; ++piece)
        if (piece != 13) {
            EXPECT_EQ(back.at(piece - 1), sent.at(piece - 1)) << piece;
        }
    // Piece 13 holds "TEMPSAVE" while an entry is in progress; after a SAVE it has to be empty.
    EXPECT_EQ(back.at(12), "");
    EXPECT_EQ(back.at(17), "01/15/2027");
    EXPECT_EQ(back.at(20), "24");
    const QStringList profile = Call("QVZT1 ACDATA", {Lit("101")});
    EXPECT_EQ(profile.at(0).split('^').mid(1), (QStringList{"Lives alone", "Uses pill box"}));
    EXPECT_EQ(profile.at(2).split('^').mid(1), QStringList{"Tom Brown Jr (son)"});
    EXPECT_EQ(profile.at(4).split('^').mid(1), QStringList{"Bring all pill bottles"});
    EXPECT_EQ(profile.at(5), "0");
    // The result filed inside the visit is now what the HCT procedure reports for this patient.
    EXPECT_EQ(Value("QVZT HCT", {Lit("101")}), "41.2^12/19/26^HCT");
}

// An entry in progress is overwritten in place, by another temporary save or by the final one, and
// keeps its id throughout. Only after it is completed does a filing add a row.
TEST_F(SimApp, TemporarySaveIsReplacedWhenCompleted) {
    // Reads the flowsheet anew at each use, so before and after are separate snapshots.
    const auto entries = [&] { return ParseFlowsheet(Call("11", "QVZT1 FLOWTT", {Lit("102")})); };
    const QList<Row> before = entries();
    const QString tempId = GetPiece(before.last().line, '^', 2);
    ASSERT_EQ(GetPiece(Header("102", "11"), '^', 13), "TEMPSAVE");

    // The id piece is empty here too, so the server must find the entry in progress by itself; the
    // client doesn't name it.
    const QString record = "12/22/2026^^2.8^KovanMC^2.5^35^5|5|5|5|5|5|5^in person^^11^DVT^"
                           "2.0-3.0^0";
    Call("11", "QVZT1 COMPTEST",
         {List(VisitList("102", record, "TEMPSAVE", "^2^^", "",
                         {"Second try.", "ENTRY IN PROGRESS - eb"}))});
    QList<Row> after = entries();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(GetPiece(after.last().line, '^', 2), tempId);
    EXPECT_EQ(after.last().comments.first(), "Second try.");
    EXPECT_EQ(GetPiece(Header("102", "11"), '^', 13), "TEMPSAVE");

    // The same record with mode SAVE. The row count and id stay, the comments are replaced and not
    // appended, and the marker in header piece 13 goes away.
    Call("11", "QVZT1 COMPTEST",
         {List(VisitList("102", record, "SAVE", "^2^^", "",
                         {"Done.", "Next draw: 12/29/2026 -EB"}))});
    after = entries();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(GetPiece(after.last().line, '^', 2), tempId);
    EXPECT_EQ(after.last().comments, (QStringList{"Done.", "Next draw: 12/29/2026 -EB"}));
    EXPECT_EQ(GetPiece(Header("102", "11"), '^', 13), "");

    // The next filing is a new entry.
    Call("11", "QVZT1 COMPTEST", {List(VisitList("102", record, "SAVE", "^2^^", "", {"Again."}))});
    // With nothing in progress any more, the same record and the same day no longer lead to the
    // old entry.
    EXPECT_EQ(entries().size(), before.size() + 1);
}

// A client that gets no answer sends its list again, so filing must be repeatable: the second call
// returns the first reply and adds neither entry, complication nor lab result.
TEST_F(SimApp, RepeatedFilingIsStoredOnce) {
    const auto entries = [&] { return ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("100")})); };
    const int before = entries().size();
    const QString record = "12/22/2026^^2.6^KovanMC^5^35^5|5|5|5|5|5|5^^^10^A Fib^2.0-3.0^0";
    const QStringList list = VisitList(
        "100", record, "SAVE", "35^1^^40|12/22/2026|KovanMC", "11|12/21/2026^MB:Hematuria^",
        {"Stable.", "Next draw: 01/05/2027 -DC"}, {"Dear Ms. Anderson,"});
    const QString first = Value("QVZT1 COMPTEST", {List(list)});
    // The reply was lost and the same list comes again: the same entry, nothing added.
    EXPECT_EQ(Value("QVZT1 COMPTEST", {List(list)}), first);
    const QList<Row> rows = entries();
    ASSERT_EQ(rows.size(), before + 1);
    // The date line and the one finding, once each; a doubled filing would show four.
    EXPECT_EQ(rows.last().complications.size(), 2);
    // The flowsheet doesn't show lab rows, so a duplicate would be visible only by counting them
    // in the table.
    EXPECT_EQ(store
                  ->Scalar("SELECT count(*) FROM labs WHERE dfn = '100' AND test = 'HCT' AND "
                           "value = '40'")
                  .toInt(),
              1);

    // Any difference is another visit.
    QStringList other = list;
    // Item 7 is the second comment, after the five fixed fields, the count and "Stable.". One
    // changed digit in its date is enough to make the list a new visit, even with the same
    // patient, day and INR.
    other[7] = "Next draw: 01/06/2027 -DC";
    EXPECT_NE(Value("QVZT1 COMPTEST", {List(other)}), first);
    EXPECT_EQ(entries().size(), before + 2);
}

// Two paths of the same procedure: patient 102 has an entry in progress that takes the
// complication, while patient 106 has none and gets a new entry for it.
TEST_F(SimApp, ComplicationFiledAloneJoinsTheEntryInProgress) {
    Call("11", "QVZT3 COMPENT",
         {Lit("102"), Lit("11"), Lit("1"), Lit("MB:Hematuria^         entered: 12/22/2026 -EB"),
          Lit("12/20/2026")});
    const QList<Row> rows = ParseFlowsheet(Call("11", "QVZT1 FLOWTT", {Lit("102")}));
    // The date argument becomes the first line, and each caret part of the text one more. The
    // leading spaces of the last part are kept.
    EXPECT_EQ(rows.last().complications,
              (QStringList{"Date of complication: 12/20/26", "MB:Hematuria",
                           "         entered: 12/22/2026 -EB"}));
    // Completing the entry keeps the complication.
    Call("11", "QVZT1 COMPTEST",
         {List(VisitList("102", "12/22/2026^^2.8^KovanMC^2.5^35^5|5|5|5|5|5|5^^^11^DVT^2.0-3.0^0",
                         "SAVE", "^2^^", "", {"Done."}))});
    // This SAVE carried an empty complication field, which adds nothing and must not clear the
    // three lines already there.
    EXPECT_EQ(ParseFlowsheet(Call("11", "QVZT1 FLOWTT", {Lit("102")})).last().complications.size(),
              3);

    // Without an entry of today, a complication becomes an entry that keeps the latest dosing.
    const int before = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("106")})).size();
    Call("QVZT3 COMPENT",
         {Lit("106"), Lit("10"), Lit("100"),
          Lit("Thrombotic event^         entered: 12/22/2026 -DC"), Lit("12/21/2026")});
    const QList<Row> rows106 = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("106")}));
    ASSERT_EQ(rows106.size(), before + 1);
    // No INR was measured for such an entry, so piece 3 is empty; the daily doses in piece 7 are
    // carried over so that the latest row still shows the current dosing.
    EXPECT_EQ(GetPiece(rows106.last().line, '^', 3), "");
    EXPECT_EQ(GetPiece(rows106.last().line, '^', 7), "5|5|5|5|5|5|2.5");
    EXPECT_EQ(rows106.last().complications.size(), 3);
}

// Uses the last entry that has complications, so that their removal by the edit can be seen.
TEST_F(SimApp, EditingDeletingAndRemovingComplications) {
    QList<Row> rows = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("100")}));
    int withComplication = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i).complications.isEmpty()) withComplication = i;
    ASSERT_GE(withComplication, 0);
    const QString id = GetPiece(rows.at(withComplication).line, '^', 2);
    const QStringList comments = {"Corrected INR.", "Edited by: DC - 12/22/2026 9:00:00 AM",
                                  "Next draw: 01/05/2027 -DC"};
    // Patient, entry id, date, INR, kind of contact, weekly dose, user and the number of comments,
    // then the comments. The checks below find "2.7" in piece 3, "30" in piece 6 and "phone" in
    // piece 8.
    QStringList list = {"100",   id,   "12/01/2026", "2.7",
                        "phone", "30", "10",         QString::number(comments.size())};
    list << comments;
    Call("QVZT1 LOG", {List(list), Lit("0")});
    rows = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("100")}));
    // The row is found by its id, because the edit also sends a date and the flowsheet is in date
    // order, so its old index may no longer fit.
    const auto edited = std::find_if(rows.begin(), rows.end(),
                                     [&](const Row& r) { return GetPiece(r.line, '^', 2) == id; });
    ASSERT_NE(edited, rows.end());
    // Three comments and no complications: the LOG call with "0" as its second argument dropped
    // the ones the entry had before.
    EXPECT_EQ(GetPiece(edited->line, '^', 1), "3,0|12/01/26");
    EXPECT_EQ(GetPiece(edited->line, '^', 3), "2.7");
    EXPECT_EQ(GetPiece(edited->line, '^', 8), "phone");
    EXPECT_EQ(GetPiece(edited->line, '^', 6), "30");
    EXPECT_EQ(edited->comments, comments);

    const int count = rows.size();
    // The deletion goes through LOG as well, with the INR, contact and dose fields blank and a
    // single comment telling who deleted the entry.
    Call("QVZT1 LOG", {List({"100", id, "12/01/2026", "", "", "", "10", "1",
                             "Entry deleted by: DC on 12/22/2026"}),
                       Lit("")});
    // Replaces the list that edited points into, so that iterator must not be used after this
    // line.
    rows = ParseFlowsheet(Call("QVZT1 FLOWTT", {Lit("100")}));
    EXPECT_EQ(rows.size(), count - 1);
}

// The argument of LOCK is patient and user, "100^10". Header piece 19 depends on the reader: "0"
// for the holder or when nobody holds a lock, "1|name" for another user. Patient 104 is already
// locked in the demo data and so stays in the GETPT list throughout.
TEST_F(SimApp, LocksBetweenTwoUsers) {
    EXPECT_EQ(GetPiece(Header("100", "11"), '^', 19), "0");
    Call("10", "QVZT1 LOCK", {Lit("100^10")});
    EXPECT_EQ(GetPiece(Header("100", "11"), '^', 19), "1|CARTER,DANA");
    EXPECT_EQ(GetPiece(Header("100", "10"), '^', 19), "0");
    EXPECT_EQ(Call("QVZT1 GETPT"),
              (QStringList{"100^ANDERSON,MARY ELLEN^3456", "104^EVANS,LINDA^7890"}));
    // Another user's lock is not taken over.
    EXPECT_EQ(GetPiece(Value("QVZT1 LOCK", {Lit("100^11")}, "11"), '^', 1), "0");
    EXPECT_EQ(GetPiece(Header("100", "10"), '^', 19), "0");
    // Called by user 11 for the lock that user 10 set, and it is released: UNLOCK takes only the
    // patient and doesn't ask who holds it.
    Call("11", "QVZT1 UNLOCK", {Lit("100")});
    EXPECT_EQ(GetPiece(Header("100", "11"), '^', 19), "0");
    EXPECT_EQ(Call("QVZT1 GETPT"), QStringList{"104^EVANS,LINDA^7890"});
}

// Takes one note through creation, updates, signing and a refused deletion, and a second, unsigned
// one through deletion. User 11 needs a cosigner for this title and user 10 doesn't.
TEST_F(SimApp, NotesAreCreatedSignedAndThenKept) {
    const Param text = Subscripted(
        {{"\"TEXT\",1,0", "Anticoagulation interim note."}, {"\"TEXT\",2,0", "INR 2.8, in goal."}});
    const QString ien = Value(
        "DXN CREATE RECORD",
        {Lit("102"), Lit("2002"), Lit(""), Lit(""), Lit(""), text, Lit("42;A;12/22/26@10:30;42;A")},
        "11");
    // The reply is the note's number, needed by each later step; a failure would not be a positive
    // number, so the test ends here.
    ASSERT_GT(ien.toInt(), 0);
    // The lines are read from the table, joined by a bar, to show that each text node became one
    // line and kept its order.
    EXPECT_EQ(store->Scalar("SELECT group_concat(text, '|') FROM note_lines WHERE ien = ?", {ien})
                  .toString(),
              "Anticoagulation interim note.|INR 2.8, in goal.");
    EXPECT_EQ(Value("DXN REQUIRES COSIGNATURE", {Lit("2002"), Lit("0"), Lit("11")}, "11"), "1");
    EXPECT_EQ(Value("DXN REQUIRES COSIGNATURE", {Lit("2002"), Lit("0"), Lit("10")}), "0");
    EXPECT_EQ(Value("DXN UPDATE RECORD",
                    {Lit(ien), Subscripted({{"(1202)", "11"}, {"(1208)", "20"}})}, "11"),
              ien);
    // A refusal is still one whole number, zero or less.
    bool whole = false;
    // toInt gives 0 for text that is no number, and 0 would pass this check. The flag, tested
    // next, tells a real whole number from an error text.
    EXPECT_LE(Value("DXN UPDATE RECORD", {Lit(ien), Subscripted({{"(1208)", "999"}})}, "11")
                  .toInt(&whole),
              0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(Value("DXN UPDATE RECORD",
                    {Lit(ien), Subscripted({{"(1205)", "42"}, {"(1211)", "42"}})}, "11"),
              ien);
    // "20" also shows that the refused "999" did not touch the cosigner set earlier, and that an
    // update without that field leaves it alone.
    EXPECT_EQ(store->Scalar("SELECT cosigner || '/' || location1 FROM notes WHERE ien = ?", {ien})
                  .toString(),
              "20/42");

    // A wrong code leaves the note unsigned and deletable; the right one signs it.
    Call("11", "DXN SIGN RECORD", {Lit(ien), Lit(Encrypt("SIGN1"))});
    EXPECT_EQ(store->Scalar("SELECT status FROM notes WHERE ien = ?", {ien}).toString(),
              "UNSIGNED");
    Call("11", "DXN SIGN RECORD", {Lit(ien), Lit(Encrypt("SIGN2"))});
    EXPECT_EQ(store->Scalar("SELECT status FROM notes WHERE ien = ?", {ien}).toString(), "SIGNED");
    // A signed note stays: the reply is "1" with a reason behind the caret, where a successful
    // deletion gives a plain "0".
    const QString refusal = Value("DXN DELETE RECORD", {Lit(ien)}, "11");
    EXPECT_EQ(GetPiece(refusal, '^', 1), "1");
    EXPECT_FALSE(GetPiece(refusal, '^', 2).isEmpty());

    const QString draft =
        Value("DXN CREATE RECORD",
              {Lit("102"), Lit("2002"), Lit(""), Lit(""), Lit(""), text, Lit("")}, "11");
    EXPECT_EQ(Value("DXN DELETE RECORD", {Lit(draft)}, "11"), "0");
    // Scalar gives an invalid value when no row matches, which proves the note is gone and not
    // merely marked.
    EXPECT_FALSE(store->Scalar("SELECT 1 FROM notes WHERE ien = ?", {draft}).isValid());
}

// The first call completes the consult and says "1", the second finds nothing left to complete and
// says "0". The list for patient 101 shrinks from two lines to one.
TEST_F(SimApp, ConsultCompletion) {
    EXPECT_EQ(Value("QVZT CONCOMP", {Lit("7001"), Lit(""), Lit("10")}), "1");
    EXPECT_EQ(Value("QVZT CONCOMP", {Lit("7001"), Lit(""), Lit("10")}), "0");
    EXPECT_EQ(Call("QVZTX CONSULT", {Lit("101"), Lit("ANTICOAGULATION")}).size(), 1);
}

TEST_F(SimApp, ReminderAndDischarge) {
    // The date may come without a leading zero; the profile shows it as "01/15/27". The caret
    // parts of the text return behind the word REMINDER.
    Call("QVZT2 REMIND", {Lit("100"), Lit("1/15/2027"), Lit("Ask about dental work^Bring list")});
    const QStringList profile = Call("QVZT1 ACDATA", {Lit("100")});
    EXPECT_EQ(GetPiece(profile.at(3), '^', 18), "01/15/27");
    EXPECT_EQ(profile.at(4), "REMINDER^Ask about dental work^Bring list");

    // Save/Exit of a discharged patient: the header says inactive, then the discharge.
    QStringList header = Header("100").split('^').mid(0, 20);
    // Indexes are one below the piece numbers: the next visit (4) is cleared, the discharge date
    // (6) is set and the status (10) becomes "2". Piece 6 then reads back as "Inactive", not as
    // the date.
    header[3] = "";
    header[5] = "12/22/2026";
    header[9] = "2";
    Call("QVZT1 ADDTOP", {List({"100", header.join('^'), "", "", "", "", "0", "", "1"})});
    // Follows the ADDTOP above, as the client does: the header must already say inactive when the
    // clinic is left.
    EXPECT_EQ(Value("QVZT1 TERASE", {Lit("100"), Lit("COUMADIN CLINIC")}), "1");
    const QStringList back = Header("100").split('^');
    EXPECT_EQ(back.at(5), "Inactive");
    EXPECT_EQ(back.at(9), "2");
    // A discharged patient is neither due nor lost to follow-up.
    for (const QString& line : Call("QVZT2 PTAPPT", {Lit("1")}))
        EXPECT_NE(line, "12/22/26   1");
}

TEST_F(SimApp, StatisticsFromTheStoredVisits) {
    // Clinic 2 in the last 30 days: only CLARK's entry in progress, which does not count.
    EXPECT_EQ(Call("QVZT2 ALLGOAL", {Lit("30"), Lit("2")}), QStringList{""});
    const QStringList all = Call("QVZT2 ALLGOAL", {Lit("90"), Lit("1")});
    // first() may not be called on an empty list.
    ASSERT_FALSE(all.isEmpty());
    bool ok = false;
    const int pct = all.first().toInt(&ok);
    EXPECT_TRUE(ok);
    EXPECT_GE(pct, 0);
    EXPECT_LE(pct, 100);

    // With "1" as the second argument the complex visit is left out as well: 40 visits less the
    // missed one are 39, less the complex one 38.
    const QString stable = Value("QVZT1 PCGOAL", {Lit("100"), Lit("1")});
    const QString every = Value("QVZT1 PCGOAL", {Lit("100"), Lit("")});
    // One complex visit and one missed visit without INR among the 40.
    EXPECT_EQ(GetPiece(every, '^', 2), "39");
    EXPECT_EQ(GetPiece(stable, '^', 2), "38");
    const QString rate = Value("QVZT2 SHOWRATE", {Lit("100")});
    // All 40 visits count here, the missed one included. One missed leaves 39 of 40, or 97.5
    // percent, which is shown rounded as "98".
    EXPECT_EQ(GetPiece(rate, '^', 2), "40");
    // One missed appointment among the 40 visits.
    EXPECT_EQ(GetPiece(rate, '^', 1), "98");

    // A new visit in goal moves the figures.
    Call("QVZT1 COMPTEST",
         {List(VisitList("106",
                         "12/22/2026^^3.0^KovanMC^5^35^5|5|5|5|5|5|5^^^10^Valve-Mech^2.5-3.5^0",
                         "SAVE", "^1^^", "", {"ok"}))});
    // The INR of 3.0 lies within this patient's own goal of 2.5-3.5, so the one-day window gives
    // 100. The clinic can be named as number and name here, or by number alone as above.
    EXPECT_EQ(Call("QVZT2 ALLGOAL", {Lit("1"), Lit("1;COUMADIN CLINIC")}), QStringList{"100"});
}

// Each of these must end as a ServerError, the kind meant for bad requests: a patient not
// enrolled, a number or date that can't be read, and an entry id that doesn't exist. The first
// works only because nothing has enrolled patient 101 in this test's store.
TEST_F(SimApp, WrongArgumentsAreServerErrors) {
    const QList<QPair<QString, QList<Param>>> calls = {
        {"QVZT1 ACDATA", {Lit("101")}},
        {"QVZT2 NOACT", {Lit("abc"), Lit("1")}},
        {"QVZT2 REMIND", {Lit("100"), Lit("not a date"), Lit("x")}},
        {"QVZT1 COMPTEST", {List(VisitList("100", "13/45/2026^^2.0", "SAVE", "", "", {}))}},
        {"QVZT1 LOG", {List({"100", "999999", "12/01/2026", "", "", "", "10", "0"}), Lit("")}},
    };
    for (const auto& [name, params] : calls)
        EXPECT_THROW(Call(name, params), ServerError) << name.toStdString();
}

// The trigger makes SQLite refuse the insert after the other parts of the visit have been written.
// The error is a StoreError, not a ServerError, and flowsheet and header must read exactly as
// before, so the earlier writes have to be rolled back.
TEST_F(SimApp, FilingThatFailsHalfwayLeavesNothing) {
    // The HCT result is the last thing a filing writes; make it fail.
    store->Exec("CREATE TRIGGER no_labs BEFORE INSERT ON labs BEGIN SELECT RAISE(ABORT, 'disk "
                "full'); END");
    const QStringList before = Call("QVZT1 FLOWTT", {Lit("100")});
    const QString header = Header("100");
    // The visit carries a complication and an HCT result on purpose: without the result no lab row
    // would be inserted and the trigger would never fire.
    EXPECT_THROW(Call("QVZT1 COMPTEST",
                      {List(VisitList("100", "12/22/2026^^3.4^KovanMC^5^35^5|5|5|5|5|5|2.5^^^10",
                                      "SAVE", "35^1^^40.0|12/22/2026|KovanMC",
                                      "1|12/20/2026^MB:Death^", {"a", "b"}))}),
                 StoreError);
    EXPECT_EQ(Call("QVZT1 FLOWTT", {Lit("100")}), before);
    EXPECT_EQ(Header("100"), header);
}

TEST_F(SimApp, FiledDataSurvivesReopeningTheStore) {
    Call("QVZT1 COMPTEST",
         {List(VisitList("106",
                         "12/22/2026^^2.9^KovanMC^5^35^5|5|5|5|5|5|5^^^10^Valve-Mech^2.5-3.5^0",
                         "SAVE", "1^1^^", "", {"kept"}))});
    Call("QVZT1 LOCK", {Lit("106^10")});
    const QStringList flow = Call("QVZT1 FLOWTT", {Lit("106")});
    // Closes the first connection before the second is opened, so the data is read back from the
    // file alone.
    store.reset();
    Open();
    EXPECT_EQ(Call("QVZT1 FLOWTT", {Lit("106")}), flow);
    // The lock is stored with the data and not held in memory, so it still stands for user 11
    // after the reopening.
    EXPECT_EQ(GetPiece(Header("106", "11"), '^', 19), "1|CARTER,DANA");
    EXPECT_EQ(GetPiece(Header("106", "11"), '^', 21), "1");
}

// Guards against a procedure left out of the registration or registered with another access level.
// The list is kept by hand: a new procedure is covered only once its name is added here.
TEST(SimAppRegistry, EveryApplicationProcedureIsServed) {
    // Registration has already run in each fixture's SetUp within the same process, so repeated
    // calls must do no harm.
    RegisterApplicationProcedures();
    const QStringList names = {
        "QVZT PATIENT",      "QVZT1 PTCHECK",   "QVZT PROVIDER",     "QVZT HCT",
        "QVZT INR",          "QVZT3 PTADR",     "QVZT3 PTFONE",      "QVZT1 ACDATA",
        "QVZT1 LOCK",        "QVZT1 FLOWTT",    "QVZT1 OUTINR",      "QVZTSET GETCLINS",
        "QVZTSET GET",       "QVZTSET INDICS",  "QVZT APPTMTCH",     "QVZT1 PCGOAL",
        "QVZT2 SHOWRATE",    "QVZT2 ALLGOAL",   "QVZT2 PTAPPT",      "QVZT2 NOACT",
        "QVZT1 ADDTOP",      "QVZT1 TERASE",    "QVZT2 REMIND",      "QVZT1 LOG",
        "QVZT1 UNLOCK",      "QVZT1 GETPT",     "QVZT1 COMPTEST",    "QVZT1 PTENTER",
        "QVZTX RDVSET",      "QVZT SIGCHECK",   "DXN CREATE RECORD", "DXN REQUIRES COSIGNATURE",
        "DXN UPDATE RECORD", "DXN SIGN RECORD", "DXN DELETE RECORD", "QVWTPP GETDCOS",
        "QVWTPP GETCOS",     "QVWRDV SCSEL",    "QVWRDV SCDIS",      "QVZT ORDER",
        "QVZTX CONSULT",     "QVZT CONCOMP",    "QVZT3 COMPENT",     "QVWU HASKEY"};
    for (const QString& name : names) {
        const Procedure* proc = FindProcedure(name);
        // Stops here because the next line reads through the pointer.
        ASSERT_NE(proc, nullptr) << name.toStdString();
        EXPECT_EQ(proc->access, Access::Context) << name.toStdString();
    }
}

// Runs without the fixture, so there is no demo site and the clock is set and cleared by hand.
// Each generated patient, numbered from 1000, has 500 entries and 2000 lab results.
TEST(SimAppScale, SyntheticPatientsHaveTenYearsOfHistory) {
    Dates::SetNow(kNow);
    RegisterApplicationProcedures();
    QTemporaryDir dir;
    Store store(dir.filePath("scale.db"));
    AddScalePatients(store, 2);
    EXPECT_EQ(store.Scalar("SELECT count(*) FROM patients").toInt(), 2);
    EXPECT_EQ(store.Scalar("SELECT count(*) FROM entries WHERE dfn = '1000'").toInt(), 500);
    EXPECT_EQ(store.Scalar("SELECT count(*) FROM labs WHERE dfn = '1001'").toInt(), 2000);
    Session session;
    session.duz = "10";
    CallEnv env{store, session};
    Request req;
    req.params = {Lit("1000")};
    // Called directly, without a transaction, which is enough for a procedure that only reads.
    const QStringList lines = FindProcedure("QVZT1 FLOWTT")->handler(env, req);
    EXPECT_EQ(ParseFlowsheet(lines).size(), 500);
    Dates::SetNow(QDateTime());
}

// The third argument multiplies the history: 500 entries become 5000 and 2000 results 20000. The
// span of years must grow less than that, or a date shown with a two-digit year could be taken for
// another century.
TEST(SimAppScale, TenTimesTheHistoryKeepsTwoDigitYearsUnambiguous) {
    Dates::SetNow(kNow);
    RegisterApplicationProcedures();
    QTemporaryDir dir;
    Store store(dir.filePath("scale.db"));
    AddScalePatients(store, 1, 10);
    EXPECT_EQ(store.Scalar("SELECT count(*) FROM entries WHERE dfn = '1000'").toInt(), 5000);
    EXPECT_EQ(store.Scalar("SELECT count(*) FROM labs WHERE dfn = '1000'").toInt(), 20000);
    // Every date reads back from its MM/DD/YY text: no result is older than fifty years.
    const QDate oldest = QDate::fromString(
        store.Scalar("SELECT min(taken) FROM labs WHERE dfn = '1000'").toString(), Qt::ISODate);
    // With the clock at 12/22/2026 the oldest result must lie between 12/22/1976 and 12/22/1986,
    // both excluded: recent enough to be read back rightly, yet old enough to make the test worth
    // something. The minimum is taken over text, which works because ISO dates sort in time order.
    EXPECT_GT(oldest, kNow.date().addYears(-50));
    EXPECT_LT(oldest, kNow.date().addYears(-40));
    Session session;
    session.duz = "10";
    CallEnv env{store, session};
    Request req;
    req.params = {Lit("1000")};
    // The INR answer has one line per result and isn't cut at any limit, even at this size.
    EXPECT_EQ(FindProcedure("QVZT INR")->handler(env, req).size(), 20000);
    Dates::SetNow(QDateTime());
}

} // namespace

int main(int argc, char** argv) {
    // Created before the tests and alive until they end, because parts of Qt, such as plugin
    // loading, expect an application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result becomes the exit code, not 0 when a test failed, so a build script can tell.
    return RUN_ALL_TESTS();
}
