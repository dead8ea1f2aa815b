#pragma once

#include <QString>

#include <functional>

// What the record's pages read from the main window at the moment they act: the clinic of the
// run and its name, the patient, whether he is new and whose lock the run holds. The main
// window installs these.
struct TRecordHost {
    std::function<QString()> ClinicId;   // ClinicId (its first ";" part is the clinic)
    std::function<QString()> ClinicName; // the site parameter ClinicName
    std::function<QString()> PatientDFN;
    std::function<bool()> NewPatient;
    std::function<QString()> LockedRecord; // the patient whose lock this run holds, or empty

    QString Clinic() const { return ClinicId ? ClinicId().section(';', 0, 0) : QString(); }
    QString Name() const { return ClinicName ? ClinicName() : QString(); }
    QString DFN() const { return PatientDFN ? PatientDFN() : QString(); }
    bool IsNewPatient() const { return NewPatient && NewPatient(); }
    QString HeldRecord() const { return LockedRecord ? LockedRecord() : QString(); }
};

TRecordHost& RecordHost();
