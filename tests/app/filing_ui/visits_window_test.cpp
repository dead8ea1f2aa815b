// A whole visit for each patient of the demo site, run as its clinician signs on, and read
// back at the next start: the flowsheet's newest entry, the profile and the progress note.

#include "clinical/tsComplications.h"
#include "consultpanel.h"
#include "dates.h"
#include "filingfixture.h"
#include "headerpanel.h"
#include "pieces.h"
#include "qvcombobox.h"
#include "qvlistbox.h"
#include "record/tsUp.h"
#include "visit/fCosign.h"
#include "visit/tsOLD.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>

namespace {

const QString kLongLine = "Discussed diet: keep vitamin K intake steady, no new supplements, "
                          "call the clinic before any new antibiotic.";

struct User {
    QString access, verify, esig, duz, stamp;
};
const User kPharmacist{"PHARM1", "COUMADIN1", "SIGN1", "10", "DC"};
const User kNurse{"NURSE1", "HEPARIN1", "SIGN2", "11", "EB"};
const User kProvider{"ADAMS1", "PROVIDER1", "SIGN20", "20", "JA"};
const User kDivisions{"MULTI1", "DIVISION1", "SIGN30", "30", "PM"};

// Types into a field as the keyboard does.
void Type(QLineEdit* field, const QString& keys) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, keys);
}

// An INR typed on the outside-lab page, drawn today.
void TypeInr(TfrmKalvera& w, const QString& inr, const QString& lab) {
    TOutsideLabPage* old = w.tsInfo->tsOLD;
    old->edtNewInr->setText(inr);
    old->edtLoc->setText(lab);
    old->dtpINR->setDate(Dates::Today());
    old->btnINRClose->click();
}

// A new patient's indication, goal, strength, tablets, start date and duration.
void SetUpNewPatient(TfrmKalvera& w) {
    TQVComboBox* indic = w.pnlTop->cbxIndic;
    indic->SelectIndex(indic->Items().Displays().indexOf("DVT"));
    emit indic->OnChange();
    QComboBox* goal = w.pnlTop->cbxINRGoal;
    goal->setCurrentIndex(goal->findText("2.0-3.0"));
    emit goal->activated(goal->currentIndex());
    TNewEntryPage* e = w.tsInfo->tsNewFSEntry;
    e->cboPS->SetText("5");
    emit e->StrengthLeft("5");
    e->btnDD->click();
    for (QLineEdit* f : e->TabletFields())
        Type(f, "1");
    e->btnDD->click();
    Type(w.tsUp->edtSDate, Dates::Today().toString("MM/dd/yy"));
    Type(w.tsUp->edtDur, "180");
}

// A minor bleed two days ago, with a comment, filed with the visit.
void ReportMinorBleed(TfrmKalvera& w) {
    TComplicationsPage* c = w.tsInfo->tsComplications;
    w.tsInfo->ShowPage(c);
    c->ckbMinorC->setChecked(true);
    c->dtpComp->setDate(Dates::Today().addDays(-2));
    c->ckbCC->setChecked(true);
    c->memMCother->setPlainText("Gum bleeding when brushing");
    c->btnCCom->click();
}

class VisitsWindowTest : public FilingWindowTest {
protected:
    // Answers the windows a visit may show: the encounter's questions (SC Yes, MST No) and
    // the cosigner or ordering provider (the first name offered, ADAMS when none is).
    void AnswerWindowsWhenShown() {
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            TfrmRDV* rdv = window->frmRDV;
            if (rdv && rdv->isVisible()) {
                ++rdvShown;
                rdv->fraVisitRelated->BoxWithTag(1)->click();
                rdv->fraVisitRelated->BoxWithTag(15)->click();
                rdv->btnOK->click();
            }
            TfrmCosign& cosign = window->CosignWindow();
            if (cosign.isVisible()) {
                cosignTitles << cosign.windowTitle();
                // Without a default the user types the name.
                if (cosign.lbCoSign->count() == 0) QTest::keyClicks(cosign.edtCoSign, "ADAMS");
                QTest::keyClick(cosign.edtCoSign, Qt::Key_Return);
                QTest::keyClick(cosign.edtCoSign, Qt::Key_Return);
            }
        });
        timer->start(10);
    }

    // The patient's notes or lab orders ("--notes", "--orders") as the server prints them.
    QList<QJsonObject> Printed(const QString& option, const QString& dfn) const {
        QString out;
        EXPECT_EQ(server.admin({option, dfn}, &out), 0);
        QList<QJsonObject> objects;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            objects << QJsonDocument::fromJson(line.toUtf8()).object();
        return objects;
    }

    // The profile's fields as the header and Pt Preferences show them.
    QStringList ProfileShown() const {
        const TPreferencesPage* up = window->tsUp;
        return {window->pnlTop->cbxIndic->Text(),
                window->pnlTop->cbxINRGoal->currentText(),
                up->edtSDate->text(),
                up->edtODate->text(),
                up->edtDur->text(),
                up->edtStop->text(),
                up->rbComp->isChecked() ? "complex" : "standard",
                up->memSpInE->toPlainText(),
                up->memRisk->toPlainText(),
                up->ckbSA->isChecked() ? "signed" : "not signed",
                window->pnlTop->lblSign->text()};
    }

    int rdvShown = 0;
    QStringList cosignTitles;
};

// What the visit files for the encounter.
enum class Encounter { None, Filed, Asked };

struct VisitRow {
    const char* name;
    User user;
    QString dfn;
    // The steps only this patient takes, before the common ones.
    std::function<void(TfrmKalvera&)> own;
    QString inr, location; // the entry's INR and lab as they read back
    QTime time;            // the return time kept from the stored one; none without
    Encounter encounter;
    bool noteCosigned;              // the note's title needs a cosigner for this user
    bool providerAsked;             // the order of the next draw needs an ordering provider chosen
    QStringList complications = {}; // the entry's complication lines
};

TEST_F(VisitsWindowTest, EachDemoPatientsVisitReadsBackAsEntered) {
    const VisitRow rows[] = {
        {"established patient, the lab's INR of today taken over, a minor bleed",
         kPharmacist,
         "100",
         ReportMinorBleed,
         "3.4",
         "KovanMC",
         QTime(10, 30),
         Encounter::Asked,
         false,
         false,
         {"Date of complication: " + Dates::Today().addDays(-2).toString("MM/dd/yy"), "Minor Bleed",
          "C:Gum bleeding when brushing"}},
        {"new patient with pending consults", kPharmacist, "101", SetUpNewPatient, "1.1", "KovanMC",
         QTime(), Encounter::Filed, false, false},
        {"entry in progress resumed by the nurse", kNurse, "102", [](TfrmKalvera&) {}, "2.8",
         "KovanMC", QTime(), Encounter::None, true, true},
        {"discharged patient back in the clinic", kPharmacist, "103",
         [](TfrmKalvera& w) {
             w.tsUp->ckbDC->setChecked(false);
             TypeInr(w, "2.6", "Valley Lab");
         },
         "2.6", "Valley Lab", QTime(), Encounter::Filed, false, false},
        {"record locked by the nurse herself", kNurse, "104",
         [](TfrmKalvera& w) { TypeInr(w, "2.2", "Kovan North Lab"); }, "2.2", "Kovan North Lab",
         QTime(14, 0), Encounter::Filed, true, true},
        {"complex patient lost to follow-up", kDivisions, "105",
         [](TfrmKalvera& w) { TypeInr(w, "3.1", "Sunrise Clinic"); }, "3.1", "Sunrise Clinic",
         QTime(), Encounter::None, false, false},
        {"reminder due, seen by a provider", kProvider, "106",
         [](TfrmKalvera& w) { TypeInr(w, "2.9", "Home monitor"); }, "2.9", "Home monitor",
         QTime(9, 0), Encounter::Filed, false, true},
    };
    for (const VisitRow& r : rows) {
        SCOPED_TRACE(r.name);
        rdvShown = 0;
        cosignTitles.clear();
        OpenAs(r.user.access, r.user.verify, r.dfn);
        ASSERT_FALSE(window->Terminated()) << Captions().join(", ").toStdString();
        window->show();
        AnswerWindowsWhenShown();
        r.own(*window);

        // The dose, the notice and the comments of the new entry.
        TNewEntryPage* e = window->tsInfo->tsNewFSEntry;
        e->btnDD->click();
        Type(e->edtCTSat, "0.5");
        e->btnDD->click();
        e->edtPtNote->setText("phone");
        const QString comment = "Visit of " + r.dfn + ", no bleeding.";
        e->memNCom->setPlainText(comment + "\n" + kLongLine);
        e->btnClose->click();

        // Pt Preferences: a special instruction and a risk added, the agreement signed.
        window->pcMain->setCurrentWidget(window->tsUp);
        window->tsUp->memSpInE->appendPlainText("Prefers calls before noon.");
        window->tsUp->memRisk->appendPlainText("Falls at home");
        window->tsUp->ckbSA->setChecked(true);

        // The Exit tab: the return date, the visit, the note signed, then the visit completed.
        window->pcMain->setCurrentWidget(Exit());
        Exit()->btnPlus28->click();
        Exit()->ckbINROrder->setChecked(true);
        const QDate next = window->Visit.Return.NextDraw;
        if (Exit()->rbSoffice->isEnabled())
            (window->Session.NewPatient ? Exit()->rbOVisit : Exit()->rbSoffice)->setChecked(true);
        if (!window->Visit.Note.EditorOpen)
            (window->Session.NewPatient ? Exit()->btnIntakeNote : Exit()->btnInterimNote)->click();
        ASSERT_TRUE(window->Visit.Note.EditorOpen) << Captions().join(", ").toStdString();
        Exit()->memDCnote->appendPlainText("Seen today by " + r.user.access + ".");
        const QStringList noteLines = Exit()->memDCnote->toPlainText().split('\n');
        Exit()->edtSigDC->setText(r.user.esig);
        QTest::keyClick(Exit()->edtSigDC, Qt::Key_Return);
        ASSERT_FALSE(window->Session.NoteIEN.isEmpty()) << Captions().join(", ").toStdString();
        const QString ien = window->Session.NoteIEN;
        boxes.shown.clear();
        const QString inrDate = window->Visit.Inr.Last.Date;
        const QStringList shown = ProfileShown();
        const bool complex = window->Visit.Profile.Level == ComplexityLevel::Complex;
        const QStringList mg = window->Visit.Schedule.Mg;
        const qsizetype encountersBefore = server.calls("QVZTX RDVSET").size();
        Exit()->btnComp->click();
        if (window->ConsultsPending()) {
            window->pnlConsult->lbxConsult->SetItemIndex(0);
            window->pnlConsult->btnConsult->click();
        }
        ASSERT_TRUE(window->Terminated() || !window->isVisible())
            << Captions().join(", ").toStdString();
        EXPECT_EQ(rdvShown > 0, r.encounter == Encounter::Asked);
        EXPECT_EQ(server.calls("QVZTX RDVSET").size() > encountersBefore,
                  r.encounter != Encounter::None);
        EXPECT_EQ(cosignTitles.contains("Choose a Co-signer:"), r.noteCosigned);
        EXPECT_EQ(cosignTitles.contains("Choose a Provider for the Order(s)."), r.providerAsked);
        const ListParameter sent = ListOf(server.calls("QVZT1 COMPTEST").last());
        QStringList comments;
        for (int i = 0; i < sent[5].second.toInt(); ++i)
            comments << sent[6 + i].second;
        const QString at = r.time.isValid() ? "@" + AppointmentTimeText(r.time) : QString();
        // The memo's lines: the long paragraph wrapped at 80 characters.
        QStringList expected = MemoLines(comment + "\n" + kLongLine);
        EXPECT_EQ(expected.size(), 3);
        if (complex) expected << "COMPLEX PATIENT";
        expected << "Next draw: " + Dates::ShortDate(next) + at + " -" + r.user.stamp;
        EXPECT_EQ(comments, expected);
        EXPECT_EQ(Locked(r.dfn), false);
        const QJsonObject order = Printed("--orders", r.dfn).value(0);
        EXPECT_EQ(order["provider"].toString(), r.providerAsked ? "20" : r.user.duz);
        EXPECT_EQ(order["draw"].toString(),
                  Dates::ShortDate(next) +
                      (r.time.isValid() ? "@" + r.time.toString("HH:mm") : ""));
        if (r.encounter != Encounter::None) {
            EXPECT_TRUE(server.calls("QVZTX RDVSET")
                            .last()
                            .Value(1)
                            .startsWith((r.noteCosigned ? "20~" : "") + r.user.duz + "|"));
        }

        // The next start reads back what was entered.
        OpenAs(r.user.access, r.user.verify, r.dfn);
        ASSERT_FALSE(window->Terminated()) << Captions().join(", ").toStdString();
        const VisitDraft& v = window->Visit;
        EXPECT_FALSE(v.Session.NewPatient);
        EXPECT_FALSE(v.Entry.InProgress);
        EXPECT_FALSE(v.Profile.Discharged);
        EXPECT_EQ(v.Profile.StoredNextDraw,
                  QDateTime(next, r.time.isValid() ? r.time : QTime(0, 0)));
        EXPECT_EQ(v.Return.AppointmentTime, r.time);
        EXPECT_FALSE(v.Profile.TempSaved());
        EXPECT_EQ(ProfileShown(), shown);
        EXPECT_EQ(v.Schedule.Mg, mg);
        const FlowsheetEntry* last = v.Flow.Last();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->Complications, r.complications);
        EXPECT_EQ(last->InrDateValue(), Dates::StrToDate(inrDate));
        EXPECT_EQ(last->Inr, r.inr);
        EXPECT_EQ(last->Location, r.location);
        EXPECT_EQ(last->PatientNotice, "phone");
        EXPECT_EQ(last->DailyMg().value(6),
                  Dosing::FormatGeneral(0.5f * last->PillStrength.toFloat()));
        EXPECT_EQ(last->Comments, comments);
        EXPECT_EQ(last->Indication, v.Profile.IndicationText);
        EXPECT_EQ(last->Goal, v.Profile.Goal);
        EXPECT_EQ(window->pnlTop->lblINRval->text(), r.inr);

        const QList<QJsonObject> notes = Printed("--notes", r.dfn);
        ASSERT_FALSE(notes.isEmpty());
        const QJsonObject note = notes.last();
        EXPECT_EQ(note["ien"].toVariant().toString(), ien);
        EXPECT_EQ(note["status"].toString(), "SIGNED");
        EXPECT_EQ(note["signer"].toString(), r.user.duz);
        EXPECT_EQ(note["cosigner"].toString(), r.noteCosigned ? "20" : "");
        QStringList lines;
        for (const QJsonValue& l : note["lines"].toArray())
            lines << l.toString();
        EXPECT_EQ(lines, noteLines);
    }
}

} // namespace

namespace {

// Not a test: each patient's window at start, as its user sees it, tab by tab.
TEST_F(VisitsWindowTest, DISABLED_StartScreenshots) {
    const struct {
        User user;
        const char* dfn;
    } rows[] = {{kPharmacist, "100"}, {kPharmacist, "101"}, {kNurse, "102"},   {kPharmacist, "103"},
                {kNurse, "104"},      {kDivisions, "105"},  {kProvider, "106"}};
    const QString dir = qEnvironmentVariable("FILING_UI_SHOTS", "/tmp");
    for (const auto& r : rows) {
        OpenAs(r.user.access, r.user.verify, r.dfn);
        if (window->Terminated()) continue;
        window->show();
        QCoreApplication::processEvents();
        for (int i = 0; i < window->pcMain->count(); ++i) {
            window->pcMain->setCurrentIndex(i);
            QCoreApplication::processEvents();
            window->grab().save(dir + "/visit-" + r.dfn + "-" + QString::number(i) + ".png");
        }
    }
    // The return group of a discharged patient taken back.
    OpenAs(kPharmacist.access, kPharmacist.verify, "103");
    window->show();
    window->tsUp->ckbDC->setChecked(false);
    window->pcMain->setCurrentWidget(Exit());
    QCoreApplication::processEvents();
    window->grab().save(dir + "/visit-103-back.png");
}

} // namespace
