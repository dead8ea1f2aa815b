// The header's clinic, indication and goal boxes and the site parameters behind them, in the
// real window against the training server: what the user types, chooses and commits, and site
// calls that fail or answer nothing.

#include "headerpanel.h"
#include "pieces.h"
#include "qvcombobox.h"
#include "siteparameters.h"
#include "visit/tsExit.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::JournalEntry;

namespace {

const QString kStartClinic = QStringLiteral("1;COUMADIN CLINIC");
const QString kSouth = QStringLiteral("3;WARFARIN CLINIC SOUTH");

class HeaderFaultsTest : public KalveraWindowTest {
protected:
    // One statement on the training server's database.
    void EditDatabase(const QString& sql) const {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "header-edit");
            db.setDatabaseName(server.dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase("header-edit");
    }

    // A third clinic whose name begins as the north clinic's does.
    void AddSouthClinic() const {
        EditDatabase("INSERT INTO clinics(id, name, line1, line2, line3, seq) SELECT '" + kSouth +
                     "', 'WARFARIN CLINIC SOUTH', replace(line1, 'NORTH', 'SOUTH'), line2, "
                     "line3, seq + 1 FROM clinics WHERE id = '2;WARFARIN CLINIC NORTH'");
    }

    // The procedures sent since journal entry `from`.
    QStringList CallsSince(int from) const {
        QStringList names;
        for (const JournalEntry& e : server.journal().mid(from))
            names << e.procedure;
        return names;
    }

    THeaderPanel* Header() const { return window->pnlTop; }

    // Types into a line edit as the user does: the text there is replaced.
    static void TypeOver(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

} // namespace

// Typing looks a clinic up without choosing it, so clinics sharing a beginning can be typed;
// Enter, a click in the list or leaving the box chooses it, once.
TEST_F(HeaderFaultsTest, ClinicIsChosenWhenTheChoiceIsCommitted) {
    AddSouthClinic();
    const QList<QPair<const char*, std::function<void(TQVComboBox*)>>> commits = {
        {"Enter", [](TQVComboBox* box) { QTest::keyClick(box->Edit(), Qt::Key_Return); }},
        {"a click in the list",
         [](TQVComboBox* box) {
             emit box->ListBox()->itemClicked(box->ListBox()->item(box->ItemIndex()));
         }},
        {"leaving the box", [](TQVComboBox* box) { emit box->OnExit(); }},
    };
    for (const auto& [how, commit] : commits) {
        SCOPED_TRACE(how);
        TearDown();
        SetUp();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        TQVComboBox* site = Header()->cbxSite;
        const int before = server.journal().size();

        TypeOver(site->Edit(), "WARFARIN CLINIC S");
        EXPECT_EQ(site->Text(), "WARFARIN CLINIC SOUTH");
        EXPECT_TRUE(CallsSince(before).isEmpty()) << CallsSince(before).join(", ").toStdString();
        EXPECT_EQ(window->Session.ClinicId, kStartClinic);

        commit(site);
        EXPECT_EQ(window->Session.ClinicId, kSouth);
        EXPECT_TRUE(window->Session.ClinicChanged);
        EXPECT_EQ(window->Site.ClinicName, "WARFARIN CLINIC SOUTH");
        EXPECT_EQ(CallsSince(before),
                  (QStringList{"QVZTSET GET", "QVZTSET INDICS", "QVZT APPTMTCH"}));
        EXPECT_EQ(server.journal().value(before).Value(0), kSouth);
        // Committing the same clinic again asks nothing more.
        emit site->OnExit();
        EXPECT_EQ(CallsSince(before).size(), 3);
        EXPECT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
        window->close();
    }
}

// A clinic whose parameters are missing, or whose parameter call fails, is not taken: the run
// keeps the clinic whose parameters it still has.
TEST_F(HeaderFaultsTest, ClinicWithoutParametersIsNotTaken) {
    struct Case {
        const char* name;
        QString fault;
        QStringList captions;
    };
    const QList<Case> cases = {
        {"parameters answer 0", {}, {"Configuration Required"}},
        {"the call fails",
         "QVZTSET GET:server-error:<UNDEFINED>GET+2^QVZTSET:1",
         {"Server Error", "Configuration Required"}},
    };
    AddSouthClinic();
    EditDatabase("UPDATE clinics SET line1 = '0' WHERE id = '" + kSouth + "'");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        boxes.shown.clear();
        Start();
        ASSERT_EQ(window->Session.StartupStage, 99);
        const QString apptMatch = window->Session.ApptMatch;
        const bool encounters = window->Site.EncountersFiled();
        TQVComboBox* site = Header()->cbxSite;
        const int before = server.journal().size();
        // The failing call is the south clinic's (answered 0) or the north clinic's (fault).
        if (!c.fault.isEmpty()) server.addFault(c.fault);
        TypeOver(site->Edit(), c.fault.isEmpty() ? "WARFARIN CLINIC S" : "WARFARIN CLINIC N");
        QTest::keyClick(site->Edit(), Qt::Key_Return);

        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(boxes.shown.value(boxes.shown.size() - 1).text, kSiteNotConfiguredText);
        EXPECT_EQ(window->Session.ClinicId, kStartClinic);
        EXPECT_FALSE(window->Session.ClinicChanged);
        EXPECT_EQ(window->Site.ClinicName, "COUMADIN CLINIC");
        EXPECT_EQ(window->Site.EncountersFiled(), encounters);
        EXPECT_EQ(window->Session.ApptMatch, apptMatch);
        EXPECT_EQ(site->Text(), "COUMADIN CLINIC");
        EXPECT_EQ(CallsSince(before), QStringList{"QVZTSET GET"});
        window->close();
        server.clearFaults();
    }
}

// A site-parameter call that fails at start-up is a clinic without parameters: the window opens
// with the header only and no lock. An indication list that comes back empty keeps the
// design-time items, whose "other" opens the new-indication panel.
TEST_F(HeaderFaultsTest, SiteCallsThatFailAtStartup) {
    server.addFault("QVZTSET GET:server-error:<UNDEFINED>GET+2^QVZTSET:1");
    Start();
    EXPECT_FALSE(window->Terminated());
    EXPECT_EQ(window->Session.StartupStage, 50);
    EXPECT_EQ(Captions(), (QStringList{"Server Error", "Configuration Required"}));
    EXPECT_FALSE(window->Site.Configured());
    EXPECT_FALSE(window->Visit.Encounter.DoNotFile);
    EXPECT_TRUE(server.calls("QVZTSET INDICS").isEmpty());
    EXPECT_TRUE(server.calls("QVZT1 LOCK").isEmpty());
    window->close();
    EXPECT_TRUE(server.calls("QVZT1 UNLOCK").isEmpty());

    TearDown();
    SetUp();
    boxes.shown.clear();
    server.clearFaults();
    server.addFault("QVZTSET INDICS:server-error:<UNDEFINED>IND+1^QVZTSET:1");
    Start();
    EXPECT_EQ(window->Session.StartupStage, 99);
    ASSERT_EQ(Captions(), (QStringList{"Server Error", "Configuration Required"}));
    EXPECT_EQ(boxes.shown[1].text, kIndicationsCorruptText);
    TQVComboBox* indic = Header()->cbxIndic;
    EXPECT_EQ(indic->Items().Displays(), THeaderPanel::DesignIndications());
    indic->SelectIndex(indic->Items().Count() - 1); // "other"
    emit indic->OnChange();
    EXPECT_TRUE(Header()->gbxICD->isVisibleTo(Header()));
    EXPECT_FALSE(Header()->gbxContactInfo->isVisibleTo(Header()));
    window->close();
}

// A typed indication that is no item has no code: the encounter's ICD-9 field is emptied.
TEST_F(HeaderFaultsTest, TypedIndicationHasNoCode) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    QLineEdit* icd = window->tsExit->edtICD9;
    TQVComboBox* indic = Header()->cbxIndic;
    // The list's items and their codes, as the server gave them.
    ASSERT_GE(indic->Items().Count(), 2);
    const QString first = indic->Items().Record(0);

    TypeOver(indic->Edit(), GetPiece(first, '^', 1).left(1));
    EXPECT_EQ(icd->text(), GetPiece(first, '^', 2)); // the item typed so far
    QTest::keyClicks(indic->Edit(), "zz runs");
    EXPECT_EQ(window->Visit.Profile.IndicationCode, "");
    EXPECT_EQ(icd->text(), "");
    EXPECT_EQ(window->Visit.Profile.IndicationText, GetPiece(first, '^', 1).left(1) + "zz runs");
    window->close();
}

// The new indication holds 30 characters: typing on is refused with the message from the
// 29th character on, and a character typed inside the text goes where the caret is.
TEST_F(HeaderFaultsTest, NewIndicationHoldsThirtyCharacters) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    TQVComboBox* indic = Header()->cbxIndic;
    indic->SelectIndex(indic->Items().Count() - 1); // "Other"
    emit indic->OnChange();
    QLineEdit* edit = Header()->edtNIndic;
    ASSERT_TRUE(edit->isVisibleTo(Header()));

    const QString typed = "Left ventricular thrombus after MI";
    QTest::keyClicks(edit, typed);
    EXPECT_EQ(edit->text(), typed.left(30));
    // One message for each key typed with 29 or more characters in the field.
    EXPECT_EQ(boxes.shown.size(), typed.size() - 29);
    for (const auto& shown : boxes.shown)
        EXPECT_EQ(shown.caption, "Long Indication");

    const QString base = QString(29, QLatin1Char('a'));
    edit->setText(base);
    edit->setCursorPosition(5);
    QTest::keyClick(edit, 'X');
    EXPECT_EQ(edit->text(), base.left(5) + "X" + base.mid(5));
    EXPECT_EQ(edit->cursorPosition(), 6);
    QTest::keyClick(edit, 'Y');
    EXPECT_EQ(edit->text(), base.left(5) + "X" + base.mid(5));
    window->close();
}

// An "Other" goal range is two INR values, the minimum below the maximum; anything else is
// refused with a message and the panel stays open.
TEST_F(HeaderFaultsTest, OtherGoalRangeMustBeTwoValuesInOrder) {
    struct Case {
        QString minimum, maximum;
        bool accepted;
    };
    const QList<Case> cases = {
        {"abc", "xyz", false}, {"3.5", "2.0", false}, {"2.0", "2.0", false}, {"0", "1.5", false},
        {"2", "abc", false},   {"1.8", "2.8", true},  {"2.5", "3.5", true},
    };
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    THeaderPanel* h = Header();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.minimum + "-" + c.maximum).toStdString());
        boxes.shown.clear();
        h->cbxINRGoal->setCurrentIndex(3);
        emit h->cbxINRGoal->activated(3);
        ASSERT_TRUE(h->gbxINRset->isVisibleTo(h));
        h->edtMin->setText(c.minimum);
        h->edtMax->setText(c.maximum);
        h->btnNGOK->click();
        if (c.accepted) {
            EXPECT_TRUE(boxes.shown.isEmpty()) << Captions().join(", ").toStdString();
            EXPECT_EQ(window->Visit.Profile.Goal, c.minimum + "-" + c.maximum);
            EXPECT_FALSE(h->gbxINRset->isVisibleTo(h));
        } else {
            EXPECT_EQ(Captions(), QStringList{"Invalid Goal Range"});
            EXPECT_EQ(window->Visit.Profile.Goal, "Other");
            EXPECT_TRUE(h->gbxINRset->isVisibleTo(h));
            h->btnNGCloseClick();
        }
    }
    window->close();
}
