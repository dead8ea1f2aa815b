// The clinics, the site parameters behind the header's boxes, and the change of clinic.

#include "fKalvera.h"

#include "calllayer.h"
#include "headerpanel.h"
#include "messagebox.h"
#include "qvcombobox.h"
#include "record/tsDem.h"

#include <QTabWidget>

void TfrmKalvera::LoadClinics(const QStringList& lines) {
    const ClinicList clinics = ParseClinics(lines);
    if (!clinics.configured) return;
    pnlTop->SetClinics(clinics.items, !clinics.singleClinicId.isEmpty());
    if (!clinics.singleClinicId.isEmpty()) Session.ClinicId = clinics.singleClinicId;
}

bool TfrmKalvera::LoadSiteParameters(const QString& clinicId,
                                     const std::function<void()>& configured) {
    CallRemote("QVZTSET GET", {clinicId});
    // A failed call (no lines) counts as a clinic without parameters: nothing is changed.
    const SiteParameters site = SiteParameters::FromLines(EnsureBroker().Results());
    if (!site.Configured()) {
        ShowMessageBox(kSiteNotConfiguredText, kConfigurationRequiredTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    if (configured) configured();
    Site = site;
    if (!Site.ClinicName.isEmpty()) pnlTop->SelectClinicNamed(Site.ClinicName);

    // A clinic that files no encounters: nothing is filed for the visit.
    Visit.Encounter.DoNotFile = !Site.EncountersFiled();
    if (!Site.EncountersFiled()) Site.NoEncounterLocation = Site.ClinicLocation;
    if (Site.InrOrderItem.isEmpty()) Visit.Orders.Inr = false;

    LoadIndications();
    ShowVisit();
    return true;
}

void TfrmKalvera::LoadIndications() {
    CallRemote("QVZTSET INDICS");
    const auto items = BuildIndications(EnsureBroker().Results(), Site.AutoPrimaryIndicationCode);
    if (!items) {
        ShowMessageBox(kIndicationsCorruptText, kConfigurationRequiredTitle, MB_OK | MB_ICONSTOP);
        return;
    }
    pnlTop->SetIndications(*items);
}

void TfrmKalvera::cbxSiteSelect(const QString& clinicId) {
    // A clinic without parameters is not taken: the run stays with the clinic it had, whose
    // parameters are still loaded.
    if (!LoadSiteParameters(clinicId)) {
        pnlTop->SelectClinicId(Session.ClinicId);
        return;
    }
    Session.ClinicId = clinicId;
    Session.ClinicChanged = Session.ClinicId != Session.StartClinicId;
    Session.ApptMatch = CallRemoteValue("QVZT APPTMTCH", {Session.PatientDFN, Session.ClinicId});
    if (Session.NewPatient) {
        // The new clinic's default strength for a new patient's schedule; the tablets follow.
        Dosing::ClinicStrength(Visit.Schedule, float(Site.DefaultPillStrength));
        ShowVisit();
    }
}

void TfrmKalvera::pcMainChange(int index) {
    (void)index;
    ReturnToNormalStacking();
    if (!pnlTop->RequireClinic()) {
        ShowTab(tsDem, false);
        pnlTop->FocusClinic();
    }
}
