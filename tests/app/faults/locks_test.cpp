// The record lock between workstations: the real window against the training server, with a
// second workstation (kalvera-call signed on as another user) taking the record at the worst
// moment. Two workstations never both hold a record, and no run releases a lock it did not take.

#include "callhistory.h"
#include "headerpanel.h"
#include "idle.h"
#include "qvcombobox.h"
#include "record/tsSTAT.h"
#include "unlockpanel.h"
#include "windowfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::JournalEntry;

namespace {

const QString kPharmacist = QStringLiteral("10"); // PHARM1, this window's user
const QString kNurse = QStringLiteral("11");      // NURSE1, BAKER,ELLEN

class LockFaultsTest : public KalveraWindowTest {
protected:
    void TearDown() override {
        QObject::disconnect(m_beforeCall);
        SetShowRpcs(false);
        KalveraWindowTest::TearDown();
    }

    // Another workstation, signed on as the nurse, runs one call; its first result line.
    QString OtherWorkstation(const QString& procedure, const QString& parameter) const {
        static QTemporaryDir settings;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KALVERA_ACCESS", "NURSE1");
        env.insert("KALVERA_VERIFY", "HEPARIN1");
        env.insert("KALVERA_SETTINGS_DIR", settings.path());
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(KALVERA_CALL_PATH,
                {"S=127.0.0.1", "P=" + QString::number(server.port()), procedure, parameter});
        if (!p.waitForFinished(60000)) p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n').value(0).trimmed();
    }

    // Runs `action` just before this window sends `procedure`.
    void Before(const QString& procedure, std::function<void()> action) {
        SetShowRpcs(true);
        m_beforeCall =
            QObject::connect(&CallNotifier(), &TCallNotifier::RemoteProcedureCall,
                             [procedure, action, done = false](const QString& name) mutable {
                                 if (done || name != procedure) return;
                                 done = true;
                                 action();
                             });
    }

    // The user holding the record's lock on the server ("" when nobody does).
    QString Holder(const QString& dfn) const {
        QString duz;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lock-holder");
            db.setDatabaseName(server.dbPath());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare("SELECT duz FROM locks WHERE dfn = ?");
                q.addBindValue(dfn);
                if (q.exec() && q.next()) duz = q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase("lock-holder");
        return duz;
    }

    // How often this window's user sent `procedure` since journal entry `from`.
    int OwnCalls(const QString& procedure, int from = 0) const {
        int n = 0;
        for (const JournalEntry& e : server.journal().mid(from))
            if (e.procedure == procedure && e.user == kPharmacist) ++n;
        return n;
    }

    void Restart() {
        TearDown();
        boxes.shown.clear();
        signon.Messages.clear();
        server.clearFaults();
        OtherWorkstation("QVZT1 UNLOCK", "100");
        SetUp();
    }

    QMetaObject::Connection m_beforeCall;
};

} // namespace

// The other workstation takes the record between this window's profile (which showed it free)
// and its lock call, or the lock call fails: the record is not opened here, and closing sends
// no unlock that would release the other user's lock. A lock answer lost on the way is settled
// on closing: released when the profile names no other holder, kept when it does.
TEST_F(LockFaultsTest, TwoWorkstationsRacingForOneRecordNeverBothHoldIt) {
    struct Case {
        const char* name;
        bool otherTakesIt; // just before this window's lock call
        QString fault;
        QStringList captions;
        QString chartText; // the "Chart Unavailable" text, when shown
        bool errorWindow;  // the lost answer reaches the error window
        QString holderAfterClose;
        int unlocks; // sent by this window's user
    };
    const QString name = "ANDERSON,MARY ELLEN";
    const QList<Case> cases = {
        {"the other workstation is quicker",
         true,
         {},
         {"Chart Unavailable"},
         "Chart for " + name + " not accessible; in use by BAKER,ELLEN.",
         false,
         kNurse,
         0},
        {"the lock call fails on the server",
         false,
         "QVZT1 LOCK:server-error:<LOCKED>LOCK+4^QVZT1:1",
         {"Server Error", "Chart Unavailable"},
         "Chart for " + name + " not accessible; the record could not be locked.",
         false,
         {},
         0},
        {"the answer of a granted lock is lost",
         false,
         "QVZT1 LOCK:close-mid-reply:1",
         {},
         {},
         true,
         {},
         1},
        {"the answer of a refused lock is lost",
         true,
         "QVZT1 LOCK:close-mid-reply:1",
         {},
         {},
         true,
         kNurse,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(Holder("100"), "");
        const int mark = server.journal().size();
        // The fault is for this window's lock call, laid after the other workstation's.
        if (c.otherTakesIt)
            Before("QVZT1 LOCK", [&] {
                ASSERT_EQ(OtherWorkstation("QVZT1 LOCK", "100"), "1");
                if (!c.fault.isEmpty()) server.addFault(c.fault);
            });
        else if (!c.fault.isEmpty())
            server.addFault(c.fault);
        Start();
        EXPECT_EQ(Captions(), c.captions);
        if (!c.chartText.isEmpty()) {
            EXPECT_EQ(boxes.shown.value(boxes.shown.size() - 1).text, c.chartText);
            EXPECT_TRUE(window->Terminated());
        }
        EXPECT_EQ(signon.Messages.size(), c.errorWindow ? 1 : 0)
            << signon.Messages.join(" | ").toStdString();
        EXPECT_NE(window->Session.StartupStage, 99);
        EXPECT_EQ(OwnCalls("QVZT1 FLOWTT", mark), 0);
        // Never both: while this run is open, the server has one holder at most and it is
        // the nurse whenever she asked first.
        if (c.otherTakesIt) {
            EXPECT_EQ(Holder("100"), kNurse);
        }

        window->close();
        EXPECT_EQ(Holder("100"), c.holderAfterClose);
        EXPECT_EQ(OwnCalls("QVZT1 UNLOCK", mark), c.unlocks);
    }
}

// Runs that end before the lock call never took the record: closing them leaves the other
// user's lock in place.
TEST_F(LockFaultsTest, RunsThatNeverTookTheLockReleaseNone) {
    struct Case {
        const char* name;
        QString setting; // a site switch for the run
        QString fault;
        QString timeOutAt; // the idle time runs out while this message is open
        int stage;
    };
    const QList<Case> cases = {
        {"no clinics: the header only", "clinics.configured=0", {}, {}, 40},
        {"the site parameters fail",
         {},
         "QVZTSET GET:server-error:<UNDEFINED>GET+2^QVZTSET:1",
         {},
         50},
        {"a time-out during start-up",
         {},
         "QVZT INR:seg1:lab system down:1",
         "Connection Error",
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ASSERT_EQ(OtherWorkstation("QVZT1 LOCK", "100"), "1");
        if (!c.setting.isEmpty()) {
            ASSERT_EQ(server.admin({"--set", c.setting}), 0);
        }
        if (!c.fault.isEmpty()) server.addFault(c.fault);
        const int mark = server.journal().size();
        boxes.onShow = [&](const ScriptedMessageBox::Shown& shown) {
            if (c.timeOutAt.isEmpty() || shown.caption != c.timeOutAt) return;
            SetIdleInterval(20);
            WaitFor([] { return TfrmKalvera::Instance()->Terminated(); });
        };
        Start();
        EXPECT_EQ(window->Session.StartupStage, c.stage);
        EXPECT_EQ(OwnCalls("QVZT1 LOCK", mark), 0);
        window->close();
        boxes.onShow = {};
        EXPECT_EQ(OwnCalls("QVZT1 UNLOCK", mark), 0);
        EXPECT_EQ(Holder("100"), kNurse);
        if (!c.setting.isEmpty()) {
            ASSERT_EQ(server.admin({"--set", c.setting.section('=', 0, 0) + "=1"}), 0);
        }
    }
}

// The unlock utility never releases the record this window holds, and a list refreshed to
// empty shows no patient.
TEST_F(LockFaultsTest, UnlockUtilityKeepsTheRecordOfThisWindow) {
    ASSERT_EQ(OtherWorkstation("QVZT1 LOCK", "103"), "1");
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    ASSERT_EQ(Holder("100"), kPharmacist);
    TUtilitiesPage* stat = window->tsSTAT;
    TUnlockPanel* panel = stat->pnlPtLookUp;
    TQVComboBox* list = panel->orbxPTlU;

    stat->btnUnlock->click();
    ASSERT_GE(list->SelectByFirstPiece("100"), 0);
    panel->btnUnlockRec->click();
    ASSERT_EQ(Captions(), QStringList{"Unlock Record"});
    EXPECT_EQ(boxes.shown[0].text, "The record of ANDERSON,MARY ELLEN is open in this window "
                                   "and stays locked until the window is closed.");
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(OwnCalls("QVZT1 UNLOCK"), 0);
    EXPECT_EQ(Holder("100"), kPharmacist);

    // Another patient's lock is released; the list then holds only this window's record.
    ASSERT_GE(list->SelectByFirstPiece("103"), 0);
    panel->btnUnlockRec->click();
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(Holder("103"), "");
    stat->btnUnlock->click();
    EXPECT_EQ(list->Items().Count(), 2); // 100 and the demo's 104
    window->close();
    EXPECT_EQ(Holder("100"), "");
}

// After the last locked record is released elsewhere, pressing "U&nlock" again shows an empty
// list and an empty field, not the patient chosen before.
TEST_F(LockFaultsTest, UnlockListRefreshedToEmptyShowsNoPatient) {
    OtherWorkstation("QVZT1 UNLOCK", "104");
    ASSERT_EQ(OtherWorkstation("QVZT1 LOCK", "103"), "1");
    Start({"D=101"}); // a new patient: this window locks nothing
    ASSERT_EQ(window->Session.StartupStage, 99);
    TUtilitiesPage* stat = window->tsSTAT;
    TQVComboBox* list = stat->pnlPtLookUp->orbxPTlU;
    stat->btnUnlock->click();
    ASSERT_EQ(list->Items().Count(), 1);
    list->SelectIndex(0);
    ASSERT_FALSE(list->Text().isEmpty());
    stat->pnlPtLookUp->btnCancelUnlock->click();

    OtherWorkstation("QVZT1 UNLOCK", "103");
    stat->btnUnlock->click();
    EXPECT_EQ(list->Items().Count(), 0);
    EXPECT_EQ(list->Text(), "");
    EXPECT_EQ(list->ItemIndex(), -1);
    stat->pnlPtLookUp->btnUnlockRec->click();
    EXPECT_EQ(Captions().value(Captions().size() - 1), "Unlock Record");
    EXPECT_EQ(boxes.shown.value(boxes.shown.size() - 1).text, kNothingToUnlockText);
    window->close();
}
