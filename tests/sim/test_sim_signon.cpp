// Sign-on, broker procedures, access rules, the journal and the store, run in process through
// the dispatcher.

#include "dispatcher.h"
#include "encrypt.h"
#include "journal.h"
#include "pieces.h"
#include "qtprint.h"
#include "settings.h"
#include "signon.h"
#include "store.h"
#include "users.h"
#include "wireclient.h"

#include "cp1252.h"

#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sim;
using simtest::List;
using simtest::Lit;

namespace {

// Gives each test a store of its own in a temporary directory, five users and one Session, and
// runs procedures through Dispatch. The session carries the sign-on, the context and the count of
// failures from call to call, as one connection would; assigning a new Session stands for a new
// connection to the same store.
class SignOnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        RegisterCoreProcedures();
        // Needs a context, so it is refused until KRP CREATE CONTEXT has succeeded in the session.
        RegisterProcedure("TEST APP", Access::Context,
                          [](CallEnv&, const Request&) { return QStringList{"app"}; });
        // Changes both the store and the session before it throws, so a test can see whether each
        // of them is put back.
        RegisterProcedure("TEST WRITE THEN FAIL", Access::Connected,
                          [](CallEnv& env, const Request&) -> QStringList {
                              settings::Set(env.store, "half.done", "1");
                              env.session.context = "changed";
                              throw ServerError{"refused halfway"};
                          });
        store = std::make_unique<Store>(dir.filePath("t.db"));
        // Must come before the users are added, so that their codes are hashed at 1000. The test
        // of remembered codes relies on this when it raises the cost to 2000 and counts the extra
        // hash.
        settings::Set(*store, "signon.hash-cost", "1000"); // quick hashes for the tests
        Add("10", "CARTER,DANA", "PHARM1", "COUMADIN1", [](UserSpec& u) {
            u.title = "PHARMACIST";
            u.service = "PHARMACY";
        });
        // The last field marks the division in effect until the user picks another, here the
        // second one.
        Add("15", "MORGAN,PAT", "MULTI1", "DIVISION1", [](UserSpec& u) {
            u.divisions = {{"1", "KALVERA CLINIC", "500", false},
                           {"2", "NORTH CLINIC", "501", true},
                           {"3", "SOUTH CLINIC", "502", false}};
        });
        Add("16", "TURNER,SAM", "EXPIRED1", "OLDCODE1",
            [](UserSpec& u) { u.verifyExpired = true; });
        Add("17", "HILL,CHRIS", "REFUSED1", "REFUSED1",
            [](UserSpec& u) { u.signonRefused = true; });
        // Takes away the context that Add grants by default, so this user can sign on but create
        // no application context.
        Add("18", "YOUNG,KIM", "NOCTX1", "NOCTX123", [](UserSpec& u) { u.contexts.clear(); });
    }

    // Fills in a user with one context and one division, then lets f alter the result before it is
    // stored. Because f runs last, it can replace or clear the defaults as well as add to them.
    template <class F>
    void Add(const QString& duz, const QString& name, const QString& ac, const QString& vc, F f) {
        UserSpec u;
        u.duz = duz;
        u.name = name;
        u.accessCode = ac;
        u.verifyCode = vc;
        u.contexts = {kAnticoagContext};
        u.divisions = {{"1", "KALVERA CLINIC", "500", true}};
        f(u);
        users::Add(*store, u);
    }

    // Returns the reply as sent, for tests that expect an error. The fixture's session is passed
    // on, so what one call changes is seen by the next.
    Reply Call(const QString& name, const QList<Param>& params = {}) {
        Request r;
        r.name = name;
        r.params = params;
        return Dispatch(*store, session, r);
    }
    // For calls that should succeed: a reply starting with \x18 is an error and fails the test,
    // though the lines are still returned. The data is decoded from code page 1252 before it is
    // split.
    QStringList Lines(const QString& name, const QList<Param>& params = {}) {
        const Reply r = Call(name, params);
        EXPECT_FALSE(r.data.startsWith('\x18')) << name.toStdString() << ": " << r.data.data();
        return SplitResultLines(FromCp1252(r.data));
    }
    QStringList SignOn(const QString& ac, const QString& vc) {
        return Lines("KLS AV CODE", {Lit(Encrypt(ac + ";" + vc))});
    }
    // Scrambles the old code, the new one and its confirmation separately and joins them with "^".
    // The reply lines are joined with "|", so success is exactly "0" and a refusal starts with
    // "1|".
    QString Cvc(const QString& o, const QString& n, const QString& c) {
        return Lines("KLS CVC", {Lit(Encrypt(o) + "^" + Encrypt(n) + "^" + Encrypt(c))}).join('|');
    }

    // Declared before the store, so it is destroyed after it: the database is closed before its
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
    Session session;
};

} // namespace

TEST_F(SignOnTest, AccessAndVerifyCodes) {
    struct Case {
        QString access, verify;
        // A message of "*" accepts any text that is not empty; other values must match exactly.
        QString duz, refused, expired, message;
    };
    // Codes match in either case. An unknown access code and a wrong verify code get the same
    // text, so the reply does not tell which of the two was wrong.
    const QList<Case> cases = {
        {"PHARM1", "COUMADIN1", "10", "0", "0", ""},
        {"pharm1", "coumadin1", "10", "0", "0", ""},
        {"PHARM1", "WRONG1", "0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair."},
        {"NOBODY", "COUMADIN1", "0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair."},
        {"", "", "0", "0", "0", "Not a valid ACCESS CODE/VERIFY CODE pair."},
        {"REFUSED1", "REFUSED1", "0", "1", "0", "*"},
        {"EXPIRED1", "OLDCODE1", "0", "0", "1", "*"},
    };
    for (const Case& c : cases) {
        // A new session for each case keeps the failures from adding up to the limit per
        // connection, which would change the later replies.
        session = Session{};
        const QStringList lines = SignOn(c.access, c.verify);
        ASSERT_GE(lines.size(), 6) << c.access.toStdString();
        EXPECT_EQ(lines[0], c.duz) << c.access.toStdString();
        EXPECT_EQ(lines[1], c.refused) << c.access.toStdString();
        EXPECT_EQ(lines[2], c.expired) << c.access.toStdString();
        if (c.message == "*")
            EXPECT_FALSE(lines[3].isEmpty());
        else
            EXPECT_EQ(lines[3], c.message);
        EXPECT_EQ(lines[5].toInt(), lines.size() - 6);
        // An expired code is answered with "0" and leaves the session without a user, just as a
        // wrong one does.
        EXPECT_EQ(session.duz, c.duz == "0" ? QString() : c.duz) << c.access.toStdString();
    }
}

// Among many users, the one whose access code is given is found wherever it stands, with the
// same answer as always, and only that user's verify code is hashed.
TEST_F(SignOnTest, SignOnFindsAnyOfManyUsersHashingOnlyTheirCode) {
    // Adds users 100 to 139, so that number 121 has ACCESS21 and VERIFY21X. No user has ACCESS40,
    // and VERIFY38X belongs to the neighbour of the user it is tried on.
    for (int i = 0; i < 40; ++i)
        Add(QString::number(100 + i), QStringLiteral("USER,NUMBER%1").arg(i),
            QStringLiteral("ACCESS%1").arg(i), QStringLiteral("VERIFY%1X").arg(i),
            [](UserSpec&) {});
    const QString bad = "Not a valid ACCESS CODE/VERIFY CODE pair.";
    struct Case {
        QString access, verify;
        QStringList reply;
    };
    const QList<Case> cases = {
        {"ACCESS0", "VERIFY0X", {"100", "0", "0", "", "0", "0"}},
        {"access21", "verify21x", {"121", "0", "0", "", "0", "0"}},
        {"ACCESS39", "VERIFY39X", {"139", "0", "0", "", "0", "0"}},
        {"PHARM1", "COUMADIN1", {"10", "0", "0", "", "0", "0"}},
        {"ACCESS39", "VERIFY38X", {"0", "0", "0", bad, "0", "0"}},
        {"ACCESS40", "VERIFY40X", {"0", "0", "0", bad, "0", "0"}},
    };
    for (const Case& c : cases) {
        session = Session{};
        const qint64 before = users::DerivedCount();
        EXPECT_EQ(SignOn(c.access, c.verify), c.reply) << c.access.toStdString();
        // Exactly one hash in each case, also for ACCESS40, which no user has. The count neither
        // grows with the number of users nor drops to zero for an unknown access code.
        EXPECT_EQ(users::DerivedCount() - before, 1) << c.access.toStdString();
    }
}

// A code given right is not hashed again at the next sign-on; a wrong one, the old code after a
// change, or any code with remembering off is hashed every time.
TEST_F(SignOnTest, ARightCodeIsHashedOnceAndThenRemembered) {
    const QString bad = "Not a valid ACCESS CODE/VERIFY CODE pair.";
    const QStringList pharmacist = {"10", "0", "0", "", "0", "0"};
    const QStringList refused = {"0", "0", "0", bad, "0", "0"};
    const QStringList multi = {"15", "0", "0", "", "0", "0"};
    struct Step {
        QString setting; // "KEY=VALUE" set before the sign-on, or empty
        QString access, verify;
        QStringList reply;
        int hashes;
    };
    // The order matters, as each step builds on the codes remembered and the settings left by
    // those before it. The third step shows that a wrong code does not make the server forget the
    // right one: the fourth still costs nothing. After the cost rises to 2000, PHARM1 needs one
    // hash because its code is already remembered, while MULTI1 needs two, one to check the stored
    // hash of cost 1000 and one to make the new hash.
    const QList<Step> steps = {
        {"", "PHARM1", "COUMADIN1", pharmacist, 1},
        {"", "pharm1", "coumadin1", pharmacist, 0},
        {"", "PHARM1", "COUMADIN2", refused, 1},
        {"", "PHARM1", "COUMADIN1", pharmacist, 0},
        // A right code of a lower cost is hashed again at the site's, and that is remembered.
        {"signon.hash-cost=2000", "PHARM1", "COUMADIN1", pharmacist, 1},
        {"", "PHARM1", "COUMADIN1", pharmacist, 0},
        {"signon.remember-minutes=0", "PHARM1", "COUMADIN1", pharmacist, 1},
        {"", "PHARM1", "COUMADIN1", pharmacist, 1},
        {"signon.remember-minutes=60", "MULTI1", "DIVISION1", multi, 2}, // and again at 2000
        {"", "MULTI1", "DIVISION1", multi, 0},
    };
    for (const Step& s : steps) {
        // Splits at the first "=": the part before it is the key, the rest the value.
        if (!s.setting.isEmpty())
            settings::Set(*store, s.setting.section('=', 0, 0), s.setting.section('=', 1));
        // Remembered codes must outlive the session, or the steps expecting no hash would fail
        // here.
        session = Session{};
        const qint64 before = users::DerivedCount();
        EXPECT_EQ(SignOn(s.access, s.verify), s.reply) << s.access.toStdString();
        EXPECT_EQ(users::DerivedCount() - before, s.hashes) << s.access.toStdString();
    }
    // After a change of code the old one, though remembered, no longer signs on.
    session = Session{};
    // The change of code below needs a signed-on user. value(0) gives an empty string for a short
    // reply, so a missing line fails the comparison rather than reading past the end.
    ASSERT_EQ(SignOn("MULTI1", "DIVISION1").value(0), "15");
    ASSERT_EQ(Cvc("DIVISION1", "NEWCODE22", "NEWCODE22"), "0");
    session = Session{};
    EXPECT_EQ(SignOn("MULTI1", "DIVISION1"), refused);
    session = Session{};
    EXPECT_EQ(SignOn("MULTI1", "NEWCODE22").value(0), "15");
}

// A store of an older version has no access index and bare hashes of a lower cost: its users
// still sign on, and get their index and a hash of the site's cost on the way.
TEST_F(SignOnTest, UsersOfAnOlderStoreSignOnAndAreBroughtUpToDate) {
    // The salt is kept and only the hashes are replaced, so the row looks as if its codes had been
    // hashed at the legacy cost with that same salt.
    const QString salt = store->Scalar("SELECT salt FROM users WHERE duz = '10'").toString();
    auto legacy = [&](const QString& code) {
        return users::Derive({code, salt, users::kLegacyHashCost});
    };
    // With an empty index the user cannot be looked up by access code, so sign-on has to compare
    // against access_hash instead.
    store->Exec("UPDATE users SET access_index = '', access_hash = ?, verify_hash = ? "
                "WHERE duz = '10'",
                {legacy("PHARM1"), legacy("COUMADIN1")});
    settings::Set(*store, "signon.hash-cost", "5000");
    settings::Set(*store, "signon.remember-minutes", "0"); // every hash counted
    EXPECT_EQ(SignOn("PHARM1", "WRONG1").value(0), "0");
    session = Session{};
    EXPECT_EQ(SignOn("pharm1", "coumadin1").value(0), "10");
    // A successful sign-on fills the index, empties the access hash that is no longer needed, and
    // stores the verify hash with its method and cost in front, here 5000.
    EXPECT_NE(store->Scalar("SELECT access_index FROM users WHERE duz = '10'").toString(), "");
    EXPECT_EQ(store->Scalar("SELECT access_hash FROM users WHERE duz = '10'").toString(), "");
    EXPECT_TRUE(store->Scalar("SELECT verify_hash FROM users WHERE duz = '10'")
                    .toString()
                    .startsWith("pbkdf2-sha256$5000$"));
    session = Session{};
    const qint64 before = users::DerivedCount();
    EXPECT_EQ(SignOn("PHARM1", "COUMADIN1").value(0), "10");
    EXPECT_EQ(users::DerivedCount() - before, 1); // found through the index now
}

// Wrong codes: the third on a connection is answered as a refused sign-on and the connection
// closed after it; each wrong verify code counts for its user, in the store and the journal,
// until the user signs on.
TEST_F(SignOnTest, FailedSignOnsAreLimitedPerConnectionAndCountedPerUser) {
    const QString bad = "Not a valid ACCESS CODE/VERIFY CODE pair.";
    EXPECT_EQ(SignOn("PHARM1", "WRONG1"), (QStringList{"0", "0", "0", bad, "0", "0"}));
    // An unknown access code counts towards the limit of the connection but for no user.
    EXPECT_EQ(SignOn("NOBODY1", "WRONG1"), (QStringList{"0", "0", "0", bad, "0", "0"}));
    EXPECT_FALSE(session.closeAfterReply);
    const QStringList third = SignOn("PHARM1", "WRONG2");
    ASSERT_EQ(third.size(), 6);
    EXPECT_EQ(third[0], "0");
    EXPECT_EQ(third[1], "1"); // refused
    EXPECT_TRUE(third[3].contains("Too many failed sign-on attempts")) << third[3].toStdString();
    EXPECT_TRUE(session.closeAfterReply);
    // The three attempts count as two for user 10: WRONG1 and WRONG2. The last one counts although
    // it was answered as a refused sign-on.
    EXPECT_EQ(users::FailedSignons(*store, "10"), 2);

    const QList<QJsonObject> entries = journal::Entries(*store);
    ASSERT_EQ(entries.size(), 3);
    for (const QJsonObject& e : entries)
        EXPECT_TRUE(e["failed"].toBool());
    // Entries come in the order of the calls. The first and third name the user and the running
    // count; the second must name nobody, since its access code belongs to no one.
    EXPECT_TRUE(entries[0]["error"].toString().contains("user 10"))
        << entries[0]["error"].toString().toStdString();
    EXPECT_TRUE(entries[0]["error"].toString().contains("1 failed"));
    EXPECT_FALSE(entries[1]["error"].toString().contains("user"));
    EXPECT_TRUE(entries[2]["error"].toString().contains("2 failed"));
    EXPECT_TRUE(entries[2]["error"].toString().contains("connection closed"));

    session = Session{}; // a new connection
    // The new session is free of the earlier limit, and a right code sets the user's count in the
    // store back to 0.
    EXPECT_EQ(SignOn("PHARM1", "COUMADIN1").value(0), "10");
    EXPECT_FALSE(session.closeAfterReply);
    EXPECT_EQ(users::FailedSignons(*store, "10"), 0);
    EXPECT_FALSE(journal::Entries(*store).last()["failed"].toBool());
}

TEST_F(SignOnTest, PostSignOnMessageLinesAreCounted) {
    settings::Set(*store, "signon.message", "Hello {name}.|Second line");
    const QStringList lines = SignOn("PHARM1", "COUMADIN1");
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[5], "2");
    EXPECT_EQ(lines[6], "Hello CARTER,DANA.");
    EXPECT_EQ(lines[7], "Second line");
}

TEST_F(SignOnTest, ExpiredVerifyCodeMustChangeBeforeTheUserIsSignedOn) {
    SignOn("EXPIRED1", "OLDCODE1");
    // Giving the expired code has not signed the user on, so a procedure that needs a user is
    // refused.
    EXPECT_TRUE(Call("KLS GET USER INFO").data.startsWith('\x18'));
    // The session has no user yet, so the server must know from the sign-on just before whose code
    // is being changed. A successful change then completes the sign-on without a second KLS AV
    // CODE.
    EXPECT_EQ(Cvc("OLDCODE1", "NEWCODE22", "NEWCODE22"), "0");
    EXPECT_EQ(session.duz, "16");
    EXPECT_EQ(Lines("KLS GET USER INFO").value(0), "16");

    session = Session{};
    EXPECT_EQ(SignOn("EXPIRED1", "OLDCODE1").value(0), "0");
    session = Session{};
    const QStringList again = SignOn("EXPIRED1", "NEWCODE22");
    EXPECT_EQ(again.value(0), "16");
    EXPECT_EQ(again.value(2), "0"); // no longer expired
}

TEST_F(SignOnTest, VerifyCodeChangeChecks) {
    struct Case {
        QString oldCode, newCode, confirmation;
        QString reasonPart; // empty: accepted
    };
    // The lengths lie around the range of 8 to 20: SHORT1 has 6 characters, the letters A to T
    // with a digit have 21, and the accepted PHARM1XY has exactly 8. That one also shows that a
    // verify code may contain the access code. ";" is refused because it separates the two codes
    // at sign-on.
    const QList<Case> cases = {
        {"WRONG1", "GOODCODE7", "GOODCODE7", "not correct"},
        {"COUMADIN1", "COUMADIN1", "COUMADIN1", "different"},
        {"COUMADIN1", "SHORT1", "SHORT1", "8 to 20"},
        {"COUMADIN1", "ABCDEFGHIJKLMNOPQRST1", "ABCDEFGHIJKLMNOPQRST1", "8 to 20"},
        {"COUMADIN1", "LETTERSONLY", "LETTERSONLY", "letters and numbers"},
        {"COUMADIN1", "1234567890", "1234567890", "letters and numbers"},
        {"COUMADIN1", "GOOD;CODE7", "GOOD;CODE7", "\";\""},
        {"COUMADIN1", "GOODCODE7", "GOODCODE8", "confirmation"},
        {"COUMADIN1", "PHARM1XY", "PHARM1XY", ""},
    };
    for (const Case& c : cases) {
        session = Session{};
        SignOn("PHARM1", "COUMADIN1");
        ASSERT_EQ(session.duz, "10");
        const QStringList reply = Lines(
            "KLS CVC",
            {Lit(Encrypt(c.oldCode) + "^" + Encrypt(c.newCode) + "^" + Encrypt(c.confirmation))});
        if (c.reasonPart.isEmpty()) {
            EXPECT_EQ(reply, QStringList{"0"}) << c.newCode.toStdString();
            // Puts the first code back, as the next turn of the loop and any case added later sign
            // on with it.
            users::SetVerify(*store, "10", "COUMADIN1");
        } else {
            EXPECT_EQ(reply.value(0), "1") << c.newCode.toStdString();
            EXPECT_TRUE(reply.value(1).contains(c.reasonPart))
                << c.newCode.toStdString() << ": " << reply.value(1).toStdString();
        }
    }
    // The verify code may not equal the access code.
    session = Session{};
    SignOn("MULTI1", "DIVISION1");
    EXPECT_EQ(Cvc("DIVISION1", "MULTI1", "MULTI1").left(1), "1");
}

// A scrambled code may contain "^", the separator of the three codes.
TEST_F(SignOnTest, VerifyCodeChangeReadsCodesWhoseScrambleHoldsACaret) {
    QString scrambledNew;
    const QString newCode = "CARET123";
    // Tries pairs of different rows until the scrambled code contains a caret. The break leaves
    // the inner loop, and the condition on scrambledNew ends the outer one.
    for (int a = 0; a < 20 && scrambledNew.isEmpty(); ++a)
        for (int b = 0; b < 20; ++b)
            if (a != b && EncryptWithRows(newCode, a, b).contains('^')) {
                scrambledNew = EncryptWithRows(newCode, a, b);
                break;
            }
    // Without a caret in the scrambled code the rest would prove nothing, so the test stops here.
    ASSERT_FALSE(scrambledNew.isEmpty());
    SignOn("PHARM1", "COUMADIN1");
    // The text now holds more than two carets, so splitting at the first two would cut the new
    // code apart. The confirmation is scrambled on its own, so the codes have to be compared
    // unscrambled.
    const QStringList reply =
        Lines("KLS CVC", {Lit(Encrypt("COUMADIN1") + "^" + scrambledNew + "^" + Encrypt(newCode))});
    EXPECT_EQ(reply.value(0), "0") << reply.value(1).toStdString();
    EXPECT_TRUE(users::CheckVerify(*store, "10", newCode));
}

// Texts with many carets between row markers, each a possible separator: a bounded number of
// current codes is checked, and a text longer than three codes can be is refused unhashed.
TEST_F(SignOnTest, VerifyCodeChangeOfAnyShapeCostsFewHashes) {
    // Builds 2 + 3n characters: 60 carets give 182, which is still read, and 332 give 998, which
    // is refused as too long.
    auto carets = [](int n) {
        QString text = "#$";
        for (int i = 0; i < n; ++i)
            text += "^#$";
        return text;
    };
    struct Case {
        QString text;
        // An upper limit, not an exact count. Zero means the text must be refused before any code
        // is hashed.
        qint64 maxHashes;
        QString reasonPart;
    };
    // The last case has only 152 characters, so its length is accepted, but it holds no three
    // readable codes and must fail without a hash.
    const QList<Case> cases = {
        {carets(60), 3, "not correct"},
        {carets(332), 0, "too long"},
        {QString(5000, '^'), 0, "too long"},
        {"#" + QString(150, '^') + "$", 0, "could not be read"},
    };
    for (const Case& c : cases) {
        session = Session{};
        SignOn("PHARM1", "COUMADIN1");
        ASSERT_EQ(session.duz, "10");
        // Taken after the sign-on, so that a hash made there is not counted against the change.
        const qint64 before = users::DerivedCount();
        const QStringList reply = Lines("KLS CVC", {Lit(c.text)});
        EXPECT_LE(users::DerivedCount() - before, c.maxHashes) << c.text.size();
        EXPECT_EQ(reply.value(0), "1");
        EXPECT_TRUE(reply.value(1).contains(c.reasonPart)) << reply.value(1).toStdString();
    }
    // Runs in the session of the last case, which is still signed on: refused changes leave it
    // usable.
    EXPECT_EQ(Cvc("COUMADIN1", "NEWCODE22", "NEWCODE22"), "0"); // a real change still works
}

TEST_F(SignOnTest, UserInformationAndDivisions) {
    SignOn("PHARM1", "COUMADIN1");
    const QStringList info = Lines("KLS GET USER INFO");
    ASSERT_EQ(info.size(), 9);
    EXPECT_EQ(info[0], "10");
    EXPECT_EQ(info[1], "CARTER,DANA");
    // The stored "LAST,FIRST" form is turned round for display, while the line before keeps it as
    // stored.
    EXPECT_EQ(info[2], "DANA CARTER");
    EXPECT_EQ(info[3], "1^KALVERA CLINIC^500");
    EXPECT_EQ(info[4], "PHARMACIST");
    EXPECT_EQ(info[5], "PHARMACY");
    EXPECT_GT(info[7].toInt(), 0);
    EXPECT_FALSE(info[8].isEmpty());
    // A user with a single division gets just "0", so there is nothing to choose from. With
    // several, the reply starts with their number, and the last field of each line marks the
    // default.
    EXPECT_EQ(Lines("KLS DIVISION GET"), QStringList{"0"});

    session = Session{};
    SignOn("MULTI1", "DIVISION1");
    EXPECT_EQ(Lines("KLS DIVISION GET"),
              (QStringList{"3", "1^KALVERA CLINIC^500^0", "2^NORTH CLINIC^501^1",
                           "3^SOUTH CLINIC^502^0"}));
    // Until a division is set, the default one is in effect.
    EXPECT_EQ(Lines("KLS GET USER INFO").value(3), "2^NORTH CLINIC^501");
    // The division is chosen by its third field, 502, not by its number 3. An unknown value is
    // answered "0" and leaves the earlier choice in place, as the lines below check.
    EXPECT_EQ(Lines("KLS DIVISION SET", {Lit("502")}), QStringList{"1"});
    EXPECT_EQ(Lines("KLS GET USER INFO").value(3), "3^SOUTH CLINIC^502");
    EXPECT_EQ(Lines("KLS DIVISION SET", {Lit("999")}), QStringList{"0"});
    EXPECT_EQ(Lines("KLS GET USER INFO").value(3), "3^SOUTH CLINIC^502");
}

TEST_F(SignOnTest, ContextsAndAccessRules) {
    const QString refusal = "does not have access to option";
    // Before sign-on nothing but the connected procedures runs.
    EXPECT_TRUE(Call("KLS GET USER INFO").data.startsWith('\x18'));
    EXPECT_TRUE(FromCp1252(Call("KRP CREATE CONTEXT", {Lit(Encrypt(kAnticoagContext))}).data)
                    .contains(refusal));
    // KRP IM HERE runs without a user, which shows that the refusals above come from the access
    // rule and not from the connection.
    EXPECT_EQ(Lines("KRP IM HERE"), QStringList{"1"});

    SignOn("PHARM1", "COUMADIN1");
    // Signing on alone is not enough for this procedure; it also needs a context.
    EXPECT_TRUE(Call("TEST APP").data.startsWith('\x18'));
    // An empty context is accepted and leaves the session with none.
    EXPECT_EQ(Lines("KRP CREATE CONTEXT", {Lit(Encrypt(""))}), QStringList{"1"});
    EXPECT_EQ(session.context, "");
    EXPECT_EQ(Lines("KRP CREATE CONTEXT", {Lit(Encrypt(kAnticoagContext))}), QStringList{"1"});
    EXPECT_EQ(session.context, kAnticoagContext);
    EXPECT_EQ(Lines("TEST APP"), QStringList{"app"});
    // A signed-on user is refused a context that was not granted to them, with the same text as a
    // caller who has not signed on.
    const Reply other = Call("KRP CREATE CONTEXT", {Lit(Encrypt("OTHER CONTEXT"))});
    EXPECT_TRUE(other.data.startsWith('\x18'));
    EXPECT_TRUE(FromCp1252(other.data).contains(refusal));

    session = Session{};
    SignOn("NOCTX1", "NOCTX123");
    ASSERT_EQ(session.duz, "18");
    const Reply refused = Call("KRP CREATE CONTEXT", {Lit(Encrypt(kAnticoagContext))});
    EXPECT_TRUE(FromCp1252(refused.data).contains(refusal));
    EXPECT_TRUE(Call("TEST APP").data.startsWith('\x18'));
    // An unknown procedure gets an error reply like a refused one.
    EXPECT_TRUE(Call("NO SUCH PROCEDURE").data.startsWith('\x18'));
}

TEST_F(SignOnTest, SetupLinesAndAKnownWorkstationAccount) {
    session.serverPort = 9300;
    QStringList setup = Lines("KLS SIGNON SETUP", {Lit(Encrypt("S-1-5-21-77"))});
    ASSERT_GE(setup.size(), 6);
    EXPECT_EQ(setup[3], "9300");
    EXPECT_EQ(setup[5], "0");
    EXPECT_TRUE(session.duz.isEmpty());

    // The key ends in the account the client sends, and the value is the user's number. With this
    // entry the setup call signs user 10 on without any codes.
    settings::Set(*store, "signon.account.S-1-5-21-77", "10");
    setup = Lines("KLS SIGNON SETUP", {Lit(Encrypt("S-1-5-21-77"))});
    EXPECT_EQ(setup.value(5), "1");
    EXPECT_EQ(session.duz, "10");
    EXPECT_EQ(Lines("KLS GET USER INFO").value(0), "10");

    const QStringList intro = Lines("KLS INTRO MSG");
    EXPECT_GT(intro.size(), 2);
    EXPECT_TRUE(intro.join('\n').contains("https://"));
    // 180 is the answer while nothing is set. The setting is read at each call, so a change shows
    // at the next one without a restart.
    EXPECT_EQ(Lines("KRP GET BROKER INFO"), QStringList{"180"});
    settings::Set(*store, "broker.keepalive", "300");
    EXPECT_EQ(Lines("KRP GET BROKER INFO"), QStringList{"300"});
}

TEST_F(SignOnTest, SecretsAreStoredOnlyAsSaltedHashes) {
    UserSpec twin;
    twin.duz = "20";
    twin.name = "TWIN,ONE";
    twin.accessCode = "TWINA1";
    twin.verifyCode = "COUMADIN1"; // the same verify code as user 10
    twin.esigCode = "SIGN9";
    users::Add(*store, twin);
    // Reads every column of each row, so a column added later is covered too. The search ignores
    // case because the codes are accepted in either case and might be stored in one.
    QSqlQuery q = store->Exec("SELECT * FROM users");
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            for (const char* secret : {"COUMADIN1", "PHARM1", "SIGN9", "TWINA1"})
                EXPECT_FALSE(q.value(i).toString().contains(secret, Qt::CaseInsensitive));
    // Users 10 and 20 share a verify code; their hashes must still differ, or the table would show
    // who has the same one.
    EXPECT_NE(store->Scalar("SELECT verify_hash FROM users WHERE duz = '10'").toString(),
              store->Scalar("SELECT verify_hash FROM users WHERE duz = '20'").toString());
    EXPECT_TRUE(users::CheckEsig(*store, "20", "sign9"));
    EXPECT_FALSE(users::CheckEsig(*store, "20", "SIGN1"));
    EXPECT_FALSE(users::CheckEsig(*store, "10", "")); // no esig code: nothing matches
}

// The codes stay out of the journal whatever case or spacing the procedure's name comes in,
// and for every call that signs on or signs, also when the server does not know the name.
TEST_F(SignOnTest, JournalMasksTheCodesOfMisspeltSignOnAndSignatureCalls) {
    // The first member of Secrets lists the parameters to mask, counted from 0, and true as the
    // second masks them all. So this procedure hides both parameters and the next one only its
    // second.
    RegisterProcedure(
        "QVZT SIGCHECK", Access::Connected,
        [](CallEnv&, const Request&) { return QStringList{"1"}; }, Secrets{{}, true});
    RegisterProcedure(
        "DXN SIGN RECORD", Access::Connected,
        [](CallEnv&, const Request&) { return QStringList{"1"}; }, Secrets{{1}, false});
    struct Case {
        QString name;
        // Positions whose value must appear as "***", counted from 0.
        QList<int> masked;
    };
    const QString code = Encrypt("PHARM1;COUMADIN1");
    const QList<Case> cases = {
        {"kls av code", {0}},      {"Kls Cvc", {0}},         {" KLS  AV CODE ", {0}},
        {"qvzt sigcheck", {0, 1}}, {"dxn sign record", {1}}, {"kls signon setup", {0}},
        {"KLS SIGNON SETUP", {0}},
    };
    // Both parameters carry the same text, so a difference in the journal can only come from the
    // position. Names the server does not know are journalled as well, hence one entry for each
    // case.
    for (const Case& c : cases)
        Call(c.name, {Lit(code), Lit(code)});
    const QList<QJsonObject> entries = journal::Entries(*store);
    ASSERT_EQ(entries.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const QJsonArray params = entries[i]["params"].toArray();
        ASSERT_EQ(params.size(), 2);
        for (int p = 0; p < 2; ++p)
            EXPECT_EQ(params[p].toObject()["value"].toString() == "***",
                      cases[i].masked.contains(p))
                << cases[i].name.toStdString() << " parameter " << p;
    }
}

TEST_F(SignOnTest, AFailedCallLeavesNothingBehind) {
    const Reply r = Call("TEST WRITE THEN FAIL");
    EXPECT_EQ(r.data, QByteArray("\x18refused halfway"));
    // The fallback "absent" tells a missing setting from one stored as empty.
    EXPECT_EQ(settings::Get(*store, "half.done", "absent"), "absent");
    // Undoing the database transaction would not restore this; the session has to be put back
    // separately.
    EXPECT_EQ(session.context, "");
}

TEST_F(SignOnTest, JournalRecordsEveryCallAndMasksTheSecrets) {
    // Registered with their secrets as the application registers them.
    RegisterProcedure(
        "QVZT SIGCHECK", Access::Connected,
        [](CallEnv&, const Request&) { return QStringList{"1"}; }, Secrets{{}, true});
    RegisterProcedure(
        "DXN SIGN RECORD", Access::Connected,
        [](CallEnv&, const Request&) { return QStringList{"1"}; }, Secrets{{1}, false});
    // Scrambled codes are as good as clear text to anyone holding the shared table.
    const QString scrambled = Encrypt("PHARM1;COUMADIN1");
    // Signs user 10 on. The order of the calls matters, as the checks below address the entries by
    // position and expect this one without a user and the next one with user 10.
    Call("KLS AV CODE", {Lit(scrambled)});
    Call("QVZT SIGCHECK", {Lit("SIGN1")});
    Call("KRP IM HERE", {Lit("a"), List({{"2", "second"}, {"1", "first"}, {"(1202)", ""}})});
    Call("NO SUCH PROCEDURE");
    Call("KLS CVC",
         {Lit(Encrypt("COUMADIN1") + "^" + Encrypt("NEWCODE22") + "^" + Encrypt("NEWCODE22"))});
    Call("DXN SIGN RECORD", {Lit("4711"), Lit(Encrypt("SIGN1"))});

    const QList<QJsonObject> entries = journal::Entries(*store);
    // Six calls, six entries: the unknown procedure is recorded too, as a failure with an error
    // text.
    ASSERT_EQ(entries.size(), 6);
    const QJsonObject av = entries[0];
    EXPECT_EQ(av["procedure"].toString(), "KLS AV CODE");
    EXPECT_EQ(av["params"].toArray()[0].toObject()["value"].toString(), "***");
    EXPECT_EQ(entries[4]["params"].toArray()[0].toObject()["value"].toString(), "***");
    const QJsonArray sign = entries[5]["params"].toArray();
    // Only the position named at registration is masked; the first parameter stays readable.
    EXPECT_EQ(sign[0].toObject()["value"].toString(), "4711");
    EXPECT_EQ(sign[1].toObject()["value"].toString(), "***");
    EXPECT_EQ(av["user"].toString(), ""); // recorded as the caller was when the call arrived
    EXPECT_FALSE(av["failed"].toBool());

    const QJsonObject sig = entries[1];
    EXPECT_EQ(sig["user"].toString(), "10");
    EXPECT_EQ(sig["params"].toArray()[0].toObject()["value"].toString(), "***");

    const QJsonArray params = entries[2]["params"].toArray();
    EXPECT_EQ(params[0].toObject()["kind"].toString(), "literal");
    EXPECT_EQ(params[1].toObject()["kind"].toString(), "list");
    // List entries are stored as pairs of subscript and value in the order they were sent: "2",
    // "1", "(1202)", not sorted.
    const QJsonArray list = params[1].toObject()["entries"].toArray();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toArray()[0].toString(), "2");
    EXPECT_EQ(list[1].toArray()[1].toString(), "first");
    EXPECT_EQ(list[2].toArray()[0].toString(), "(1202)");

    EXPECT_TRUE(entries[3]["failed"].toBool());
    EXPECT_FALSE(entries[3]["error"].toString().isEmpty());
    // Searches the whole text of each entry, so a code is found in any field, not just among the
    // parameters.
    for (const QJsonObject& e : entries) {
        EXPECT_FALSE(e["time"].toString().isEmpty());
        EXPECT_FALSE(QJsonDocument(e).toJson().contains("COUMADIN1"));
    }
}

// The store holds the journal and the code hashes: its files are the owner's alone, also where
// an older version left them readable by others.
TEST(SimStore, FilesAreReadableByTheOwnerOnly) {
    QTemporaryDir dir;
    // With this mask new files would normally be readable by group and others, so the test passes
    // only if Store narrows the rights itself. The mask belongs to the whole process and is
    // therefore put back at the end.
    const mode_t previous = ::umask(022);
    const QString fresh = dir.filePath("fresh.db");
    const QString older = dir.filePath("older.db");
    {
        // An empty file will do, since SQLite opens it as a new database.
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0644), 0);
    for (const QString& path : {fresh, older}) {
        Store store(path);
        settings::Set(store, "a", "1"); // the log files exist now
        // Checked while the store is open, because SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const QString& file : {path, path + "-wal", path + "-shm"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
            // 077 selects the rights of group and others; none of them may be set.
            EXPECT_EQ(st.st_mode & 077, 0u) << file.toStdString();
        }
    }
    ::umask(previous);
}

TEST(SimStore, SchemaVersionWalAndNestedTransactions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.db");
    {
        Store store(path);
        EXPECT_GE(store.SchemaVersion(), 1);
        EXPECT_EQ(store.Scalar("PRAGMA journal_mode").toString(), "wal");
        EXPECT_EQ(store.Scalar("PRAGMA foreign_keys").toInt(), 1);
        // An inner failure dooms the outer transaction even when the outer code goes on.
        EXPECT_THROW(store.Transaction([&] {
            settings::Set(store, "a", "1");
            // The inner check swallows the ServerError, so the outer function returns normally.
            // Transaction must still not commit and reports this with a StoreError.
            EXPECT_THROW(store.Transaction([&] {
                settings::Set(store, "b", "2");
                throw ServerError{"inner"};
            }),
                         ServerError);
        }),
                     StoreError);
    }
    Store again(path); // reopening applies nothing twice
    // Read through a newly opened store, so the values come from disk. "a" was written before the
    // inner failure and must be gone as well as "b".
    EXPECT_EQ(settings::Get(again, "a"), "");
    EXPECT_EQ(settings::Get(again, "b"), "");
    again.Transaction([&] { settings::Set(again, "c", "3"); });
    EXPECT_EQ(settings::Get(again, "c"), "3");
    // If the key or value were pasted into the SQL text, the quote would end the string and the
    // rest would run as a statement. Both must come back unchanged, and the users table must still
    // answer.
    const QString tricky = "x'); DROP TABLE users; --";
    settings::Set(again, tricky, tricky);
    EXPECT_EQ(settings::Get(again, tricky), tricky);
    EXPECT_TRUE(again.Scalar("SELECT COUNT(*) FROM users").isValid());
}
