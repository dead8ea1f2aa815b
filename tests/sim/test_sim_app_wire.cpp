// The clinic's procedures over the wire: a running norvane-sim with the demo site, driven by the
// raw-bytes workstation.

#include "qtprint.h"
#include "simserver.h"
#include "wireclient.h"

#include "pieces.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using simtest::Lit;
using simtest::WireClient;

namespace {

QStringList Lines(const simtest::Reply& r) {
    return r.Lines();
}

// Signs a demo user on and opens the anticoagulation context.
bool SignOn(WireClient& client, quint16 port, const QString& access, const QString& verify,
            QString* contextError = nullptr) {
    // The steps run in a fixed order and the first failure ends them. If the connection cannot be
    // opened, nothing is sent and contextError keeps what the caller put in it.
    if (!client.Open(port)) return false;
    client.Call("KLS SIGNON SETUP");
    const QStringList av = client.SignOn(access, verify);
    // An empty answer and a first line of "0" both count as refused codes. The empty test comes
    // first because first() may not be called on an empty list.
    if (av.isEmpty() || av.first() == "0") return false;
    const simtest::Reply ctx = client.CreateContext("QVZT ANTICOAGULATION CONTEXT");
    // Copied before the result is judged, so the caller has the server's text when the context is
    // refused as well.
    if (contextError) *contextError = QString::fromLatin1(ctx.data);
    // A refusal can show up as a server error or as text in the first segment, so both must be
    // absent.
    return !ctx.ServerError() && ctx.segmentOne.isEmpty();
}

TEST(SimAppWire, StartUpCallsOfTheDemoPharmacistAndNurse) {
    testsupport::SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient pharmacist;
    ASSERT_TRUE(SignOn(pharmacist, server.port(), "PHARM1", "COUMADIN1"));

    // The empty parameter names no patient. The pharmacist is answered with 100 here and the nurse
    // with 102 further down, so the answer depends on who is signed on.
    const QString patient = Lines(pharmacist.Call("QVZT PATIENT", {Lit("")})).value(0);
    ASSERT_EQ(GetPiece(patient, '^', 1), "100");
    const QString dfn = "100";
    const QString clinic = GetPiece(patient, '^', 8);
    // Order and number matter. ACDATA comes before LOCK, as at a real start-up, and LOCK stands
    // here exactly once because the journal check at the end expects a single lock call.
    const QList<QPair<QString, QList<sim::Param>>> startUp = {
        {"QVZT1 PTCHECK", {Lit(dfn)}},
        {"QVWU HASKEY", {Lit("KLPROGMODE")}},
        {"QVZT PROVIDER", {}},
        {"QVZTSET GETCLINS", {}},
        {"QVZTSET GET", {Lit(clinic)}},
        {"QVZTSET INDICS", {}},
        {"QVZT HCT", {Lit(dfn)}},
        {"QVZT INR", {Lit(dfn)}},
        {"QVZT3 PTADR", {Lit(dfn)}},
        {"QVZT3 PTFONE", {Lit(dfn)}},
        {"QVZT1 ACDATA", {Lit(dfn)}},
        {"QVZT1 LOCK", {Lit(dfn + "^10")}},
        {"QVZT1 FLOWTT", {Lit(dfn)}},
        {"QVZT1 OUTINR", {Lit("^")}},
        {"QVZT1 PCGOAL", {Lit(dfn), Lit("1")}},
        {"QVZT2 SHOWRATE", {Lit(dfn)}},
    };
    for (const auto& [name, params] : startUp) {
        const simtest::Reply r = pharmacist.Call(name, params);
        EXPECT_TRUE(r.complete) << name.toStdString();
        EXPECT_FALSE(r.ServerError()) << name.toStdString() << ": " << r.data.toStdString();
        EXPECT_TRUE(r.segmentOne.isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(Lines(pharmacist.Call("QVZTSET GET", {Lit(clinic)})).size(), 3);
    EXPECT_GT(Lines(pharmacist.Call("QVZT1 FLOWTT", {Lit(dfn)})).size(), 40);

    // The nurse finds the record held by the pharmacist.
    WireClient nurse;
    ASSERT_TRUE(SignOn(nurse, server.port(), "NURSE1", "HEPARIN1"));
    EXPECT_EQ(GetPiece(Lines(nurse.Call("QVZT PATIENT", {Lit("")})).value(0), '^', 1), "102");
    const QStringList profile = Lines(nurse.Call("QVZT1 ACDATA", {Lit(dfn)}));
    ASSERT_EQ(profile.size(), 6);
    // Piece 19 of the fourth profile line tells who holds the record: "1|" and the holder's name
    // for another user while it is held, "0" after the unlock below.
    EXPECT_EQ(GetPiece(profile.at(3), '^', 19), "1|CARTER,DANA");
    pharmacist.Call("QVZT1 UNLOCK", {Lit(dfn)});
    EXPECT_EQ(GetPiece(Lines(nurse.Call("QVZT1 ACDATA", {Lit(dfn)})).value(3), '^', 19), "0");

    // The journal names the calls of both users.
    const auto locks = server.calls("QVZT1 LOCK");
    ASSERT_EQ(locks.size(), 1);
    EXPECT_EQ(locks.first().Value(0), "100^10");
    // The user in the journal agrees with the second piece of the lock parameter "100^10".
    EXPECT_EQ(locks.first().user, "10");
}

TEST(SimAppWire, UserWithoutTheContextIsRefused) {
    testsupport::SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient client;
    QString error;
    // SignOn also returns false for a failed connection or wrong codes. Those would leave the text
    // empty, so the next check shows that it was the context that was refused.
    EXPECT_FALSE(SignOn(client, server.port(), "NOCONTEXT1", "NOCONTEXT1", &error));
    EXPECT_TRUE(error.contains("does not have access to option")) << error.toStdString();
}

// Filings of one patient, back to back; filing f has `lines` comment lines "filing f line i".
QByteArray FilingBurst(const QString& dfn, int filings, int lines) {
    QByteArray burst;
    // Subscripts 0 to 5 hold the patient, the entry record, the action, two further fields and the
    // number of comment lines. The comments start at subscript 6: with 100 lines they take 6 to
    // 105, and the closing "0" goes to 106.
    for (int f = 0; f < filings; ++f) {
        QList<QPair<QString, QString>> items = {
            {"0", dfn},    {"1", "12/22/2026^^2.9^KovanMC^5^35^5|5|5|5|5|5|5^^^10^A Fib^2.0-3.0^0"},
            {"2", "SAVE"}, {"3", "^1^^"},
            {"4", ""},     {"5", QString::number(lines)}};
        for (int i = 0; i < lines; ++i)
            items.append({QString::number(6 + i), QString("filing %1 line %2").arg(f).arg(i)});
        items.append({QString::number(6 + lines), "0"});
        // The calls are only joined here. The caller writes them in one go, so the server gets the
        // next filing without the client having waited for a reply.
        burst += simtest::SingleCall("QVZT1 COMPTEST", {simtest::List(items)});
    }
    return burst;
}

// The entries of a flowsheet after the first `skipLines` result lines, each checked whole.
int WholeEntriesAfter(const QStringList& flow, int skipLines, int lines) {
    int entries = 0;
    // Each entry opens with a line that starts "c,k|", followed by c comment lines and k more
    // lines. The walk hops from one opening line to the next: with c = 100 and k = 0 an entry
    // takes 101 lines, so p grows by 101.
    for (int p = 0; p < flow.size();) {
        const QString counts = GetPiece(flow.at(p), '|', 1);
        const int c = GetPiece(counts, ',', 1).toInt(), k = GetPiece(counts, ',', 2).toInt();
        // skipLines is the line count taken before the filings. New entries stand after the old
        // ones, so one that opens at or past this index was filed by the test.
        if (p >= skipLines) {
            ++entries;
            EXPECT_EQ(c, lines) << flow.at(p).toStdString();
            // value() gives an empty string past the end, so a cut-off entry fails the check
            // instead of reading outside the list.
            EXPECT_TRUE(flow.value(p + 1).endsWith("line 0"));
            EXPECT_TRUE(flow.value(p + c).endsWith("line " + QString::number(lines - 1)));
        }
        p += 1 + c + k;
    }
    return entries;
}

TEST(SimAppWire, TwoWorkstationsFilingAtOnce) {
    testsupport::SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient a, b;
    ASSERT_TRUE(SignOn(a, server.port(), "PHARM1", "COUMADIN1"));
    ASSERT_TRUE(SignOn(b, server.port(), "NURSE1", "HEPARIN1"));
    const int beforeA = Lines(a.Call("QVZT1 FLOWTT", {Lit("100")})).size();
    const int beforeB = Lines(b.Call("QVZT1 FLOWTT", {Lit("104")})).size();
    const int filings = 15, lines = 100;
    // Both bursts are written before any reply is read, so the server has work from both
    // connections at the same time. The patients differ, so neither filing needs the other's
    // record.
    a.Write(FilingBurst("100", filings, lines));
    b.Write(FilingBurst("104", filings, lines));
    // One reply is due for each filing. All are read here so that none is left over to be taken
    // for the answer to the flowsheet call below.
    for (int i = 0; i < filings; ++i) {
        EXPECT_FALSE(simtest::ReadReply(a.Socket()).ServerError());
        EXPECT_FALSE(simtest::ReadReply(b.Socket()).ServerError());
    }
    EXPECT_EQ(WholeEntriesAfter(Lines(a.Call("QVZT1 FLOWTT", {Lit("100")})), beforeA, lines),
              filings);
    EXPECT_EQ(WholeEntriesAfter(Lines(b.Call("QVZT1 FLOWTT", {Lit("104")})), beforeB, lines),
              filings);
}

// Filings sent back to back while the server is killed: after the restart each filing is either
// there with all of its comment lines or not there at all.
TEST(SimAppWire, ServerKilledDuringFilingsLeavesWholeEntriesOnly) {
    testsupport::SimServer server;
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    WireClient client;
    ASSERT_TRUE(SignOn(client, server.port(), "PHARM1", "COUMADIN1"));
    const int before = Lines(client.Call("QVZT1 FLOWTT", {Lit("106")})).size();

    const int filings = 40, lines = 300;
    client.Write(FilingBurst("106", filings, lines));
    // Kill once a few filings are through, while the next ones are being written.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(simtest::ReadReply(client.Socket()).complete);
    server.kill();
    // The same server object is started again, and the line count taken before the kill still
    // serves as the offset, so the earlier entries must have outlived the process.
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    WireClient again;
    ASSERT_TRUE(SignOn(again, server.port(), "PHARM1", "COUMADIN1"));
    const int entries =
        WholeEntriesAfter(Lines(again.Call("QVZT1 FLOWTT", {Lit("106")})), before, lines);
    // Three replies were read before the kill, so at least those three filings must be there. The
    // other 37 may or may not have been stored, hence a range and not an exact count.
    EXPECT_GE(entries, 3);
    EXPECT_LE(entries, filings);
}

} // namespace

int main(int argc, char** argv) {
    // Built before the tests and kept until they end, since Qt expects an application object for
    // its event handling. It holds a reference to argc, which must therefore stay valid as long.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
