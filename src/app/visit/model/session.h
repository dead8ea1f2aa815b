#pragma once

#include "dates.h"

#include <QDate>
#include <QString>

// The values the main window keeps for the whole run (one patient per run).
struct TSessionValues {
    QString PatientDFN;
    QString PatientName;
    QString PatientSex;
    QString ServerToday;
    QString ClinicId;
    QString StartClinicId;
    int IdleSeconds = 300;
    QString ApptMatch;
    bool NewPatient = false;
    QString ProviderDUZ;
    QString ProviderName;
    QString UserStamp;
    int StartupStage = 0;
    QString NoteIEN;
    QString SaveMode;
    QString EncounterKind;
    QString EncounterIndication; // the indication text the encounter is filed with
    QString SalutationName;
    bool ClinicChanged = false;
    // The server answered "QVZT1 LOCK" with the record taken for this run: only then is it
    // released.
    bool RecordLocked = false;

    // The server's date; the local one when it does not read.
    QDate Today() const {
        QDate today;
        return Dates::ReadShortDate(ServerToday, today) ? today : Dates::Today();
    }

    // The values at the start of a run.
    void Clear() { *this = TSessionValues(); }
    void SetInitialValues() {
        SaveMode = QStringLiteral("SAVE");
        EncounterKind = QStringLiteral("A");
        EncounterIndication.clear();
    }
};

// Stage numbers of the start-up sequence.
enum TStartupStage : int {
    kStageBegun = 10,
    kStageConnecting = 30,
    kStagePatient = 40,
    kStageClinics = 50,
    kStageSiteParameters = 60,
    kStageRecord = 70,
    kStageComplete = 99,
};
