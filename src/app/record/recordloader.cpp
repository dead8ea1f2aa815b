// Start-up results taken into the visit: the header's identity and contact, the last INR and the
// chart, the profile, the flowsheet with the temp-save resumption, and the new-patient set-up.

#include "recordloader.h"

#include "inrchartview.h"
#include "messagebox.h"
#include "patientrecord.h"
#include "profile.h"
#include "visitload.h"

TRecordLoader::TRecordLoader(VisitDraft& visit, TInrChartView& chart)
    : m_visit(visit), m_chart(chart) {}

void TRecordLoader::ApplyPatient(const PatientInfo& patient) {
    TakePatient(m_visit, patient);
}

void TRecordLoader::ApplyHct(const QString& value) {
    m_visit.Hct = ParseHct(value);
}

void TRecordLoader::ApplyLabInrs(const QStringList& lines) {
    m_labLines = lines;
    m_labPointsLeft = false;
    // A line that does not read raises in the loading, with the points before it plotted.
    if (FirstUnreadableLabInr(lines) >= 0) {
        m_visit.Inr.Last = LoadLabInrs(lines, m_chart.Table());
        m_chart.Refresh();
        return;
    }
    m_visit.Inr.Last = NewestLabInr(lines);
    m_labPointsLeft = true;
}

void TRecordLoader::PlotLabInrs() {
    if (!m_labPointsLeft) return;
    m_labPointsLeft = false;
    LoadLabInrs(m_labLines, m_chart.Table());
    m_chart.Refresh();
}

void TRecordLoader::ApplyAddress(const QString& value) {
    const AddressInfo a = ParseAddress(value);
    m_visit.Address = a;
    if (a.BadAddress) ShowMessageBox(kBadAddressText, kBadAddressTitle, MB_OK | MB_ICONWARNING);
}

void TRecordLoader::ApplyPhones(const QString& value) {
    m_visit.Phones = ParsePhones(value);
}

QString TRecordLoader::LockHolder(const QStringList& profileLines) {
    return LockHolderOf(profileLines);
}

void TRecordLoader::ApplyProfile(const QStringList& profileLines) {
    TakeProfile(m_visit, profileLines);
}

bool TRecordLoader::HasMessagePeople() const {
    return ::HasMessagePeople(m_visit);
}

void TRecordLoader::ApplyMessagePermission() {
    TakeMessagePeople(m_visit);
}

void TRecordLoader::ApplyFlowsheet(const QStringList& lines) {
    TakeFlowsheet(m_visit, ParseFlowsheet(lines));
}

void TRecordLoader::SetUpNewPatient() {
    ::SetUpNewPatient(m_visit);
}

QString TRecordLoader::OutsideINRQuery() const {
    return m_visit.Flow.OutsideINRQuery;
}

void TRecordLoader::ApplyOutsideInrs(const QStringList& lines) {
    PlotLabInrs();
    LastInr last = m_visit.Inr.Last;
    const bool replaced = LoadOutsideInrs(lines, m_chart.Table(), last);
    m_chart.Refresh();
    if (replaced) m_visit.Inr.Last = last;
}

void TRecordLoader::ClearChart() {
    m_labPointsLeft = false;
    m_chart.Clear();
}

void TRecordLoader::RedrawOutsideInrs(const QStringList& lines) {
    m_labPointsLeft = false;
    m_chart.Clear();
    LoadLabInrs(m_labLines, m_chart.Table());
    LastInr unused = m_visit.Inr.Last;
    LoadOutsideInrs(lines, m_chart.Table(), unused);
    m_chart.Refresh();
}
