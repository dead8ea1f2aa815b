#pragma once

// The main window on the training server for whole visits: runs of the program for a patient,
// the user's answers to the encounter window, and what the journal and the database hold.

#include "headerupdate.h"
#include "visit/fRDV.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

class FilingWindowTest : public KalveraWindowTest {
protected:
    // A run of the program for a patient (another run on the same server when one is open).
    void Open(const QString& dfn) {
        window.reset();
        RemoveIdleTimer();
        ResetBroker();
        ClearCallLog();
        Start({"D=" + dfn});
        ASSERT_EQ(window->Session.StartupStage, 99);
        window->CreateEncounterWindow();
        boxes.shown.clear();
        m_journalStart = int(server.journal().size());
    }

    // A run of the program as a user signs on, for the patient the server has selected in
    // the user's name.
    void OpenAs(const QString& access, const QString& verify, const QString& dfn) {
        ASSERT_EQ(server.admin({"--select-patient", access, dfn}), 0);
        signon.AccessCode = access;
        signon.VerifyCode = verify;
        window.reset();
        RemoveIdleTimer();
        ResetBroker();
        ClearCallLog();
        boxes.shown.clear();
        Start();
        ASSERT_TRUE(window->Session.StartupStage == 99 || window->Terminated())
            << window->Session.StartupStage;
        window->CreateEncounterWindow();
        m_journalStart = int(server.journal().size());
    }

    TExitPage* Exit() const { return window->tsExit; }

    // The visit as a user enters it: a comment, a return date, a subsequent office visit.
    void EnterVisit(const QDate& next, const QString& comment = "Stable, no bleeding.") {
        window->tsInfo->tsNewFSEntry->memNCom->setPlainText(comment);
        Exit()->dtpNextApp->setDate(next);
        Exit()->rbSoffice->setChecked(true);
    }

    // The encounter window's questions answered (SC Yes, MST No) when it shows.
    void AnswerEncounterWhenAsked() {
        auto* timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            TfrmRDV* rdv = window->frmRDV;
            if (!rdv || !rdv->isVisible()) return;
            timer->stop();
            rdv->fraVisitRelated->BoxWithTag(1)->click();
            rdv->fraVisitRelated->BoxWithTag(15)->click();
            rdv->btnOK->click();
        });
        timer->start(10);
    }

    // The procedures called since the patient was opened.
    QStringList Calls() const {
        QStringList names;
        const QList<testsupport::JournalEntry> all = server.journal();
        for (qsizetype i = m_journalStart; i < all.size(); ++i)
            if (!all[i].procedure.startsWith("KRP") && !all[i].procedure.startsWith("KLS") &&
                !all[i].procedure.startsWith("QVWU") && all[i].procedure != "#BYE#")
                names << all[i].procedure;
        return names;
    }
    static ListParameter ListOf(const testsupport::JournalEntry& e) { return e.Entries(0); }
    QVariant Scalar(const QString& sql) const {
        QVariant result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filing-read");
            db.setDatabaseName(server.dbPath());
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            if (q.exec(sql) && q.next()) result = q.value(0);
        }
        QSqlDatabase::removeDatabase("filing-read");
        return result;
    }
    void Exec(const QString& sql) const {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "filing-edit");
            db.setDatabaseName(server.dbPath());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        QSqlDatabase::removeDatabase("filing-edit");
    }
    int Entries(const QString& dfn) const {
        return Scalar("SELECT count(*) FROM entries WHERE deleted = 0 AND dfn = '" + dfn + "'")
            .toInt();
    }
    bool Locked(const QString& dfn) const {
        return Scalar("SELECT count(*) FROM locks WHERE dfn = '" + dfn + "'").toInt() > 0;
    }

    int m_journalStart = 0;
};
