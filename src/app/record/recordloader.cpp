// Start-up results applied to the window.
//
// STUB (record side to be completed): the methods below apply only what the header needs to
// show the patient; the full window side of the record (Demographics, Pt Preferences and
// Flowsheet tabs, the chart, the statistics, the temp-save resumption and the new-patient
// set-up) replaces these bodies. The start-up sequence in fKalvera.cpp only calls them.

#include "recordloader.h"

#include "fKalvera.h"
#include "flowsheet.h"
#include "headerpanel.h"
#include "inrchart.h"
#include "dates.h"
#include "messagebox.h"
#include "patientrecord.h"
#include "profile.h"
#include "qvcombobox.h"
#include "tsInfo.h"
#include "tsNewFSEntry.h"
#include "tsOLD.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>

namespace {
InrChartTable& Chart()
{
    static InrChartTable table;
    return table;
}
} // namespace

TRecordLoader::TRecordLoader(TfrmKalvera& window) : m_window(window) {}
TRecordLoader::~TRecordLoader() = default;

void TRecordLoader::ApplyPatient(const PatientInfo& patient)
{
    THeaderPanel* h = m_window.pnlTop;
    h->lblPname->setText(patient.NameCaption);
    h->lblSSN->setText(patient.SSN);
    QDate today;
    if (Dates::ReadShortDate(patient.ServerToday, today))
        m_window.tsInfo->tsOLD->dtpINR->setDate(today);
}

void TRecordLoader::ApplyHct(const QString& value) { (void)ParseHct(value); }

void TRecordLoader::ApplyLabInrs(const QStringList& lines)
{
    const LastInr last = LoadLabInrs(lines, Chart());
    m_window.pnlTop->lblINRval->setText(last.Value);
    m_window.pnlTop->lblINRdt->setText(last.Date);
}

void TRecordLoader::ApplyAddress(const QString& value)
{
    const AddressInfo a = ParseAddress(value);
    THeaderPanel* h = m_window.pnlTop;
    h->lblSadr1->setText(a.Sadr1);
    h->lblSadr2->setText(a.Sadr2);
    h->lblSadr3->setText(a.Sadr3);
    h->lblCSZ->setText(a.CSZ);
    if (a.BadAddress)
        ShowMessageBox(kBadAddressText, kBadAddressTitle, MB_OK | MB_ICONWARNING);
    if (!a.Caption.isEmpty())
        h->gbxContactInfo->setTitle(a.Caption);
}

void TRecordLoader::ApplyPhones(const QString& value)
{
    const PhoneInfo p = ParsePhones(value);
    m_window.pnlTop->lblHfone->setText(p.Home);
    m_window.pnlTop->lblWfone->setText(p.Work);
}

QString TRecordLoader::LockHolder(const QStringList& profileLines)
{
    return LockHolderOf(profileLines);
}

void TRecordLoader::ApplyProfile(const QStringList& profileLines)
{
    m_profile = profileLines;
    const Profile p = ParseProfile(profileLines, m_window.Session.PatientName);
    THeaderPanel* h = m_window.pnlTop;
    if (!p.Goal.isEmpty())
        h->cbxINRGoal->setEditText(p.Goal);
    if (!p.IndicationText.isEmpty())
        h->cbxIndic->SetText(p.IndicationText);
    m_storedNextDraw = p.StoredNextDraw;
}

bool TRecordLoader::HasMessagePeople() const
{
    const Profile p = ParseProfile(m_profile, m_window.Session.PatientName);
    return !p.People.isEmpty() && !p.People.first().isEmpty();
}

void TRecordLoader::ApplyMessagePermission() {}

void TRecordLoader::ApplyFlowsheet(const QStringList& lines)
{
    const Flowsheet flow = ParseFlowsheet(lines);
    m_outsideQuery = flow.OutsideINRQuery;
}

void TRecordLoader::SetUpNewPatient() {}

QString TRecordLoader::OutsideINRQuery() const { return m_outsideQuery; }

void TRecordLoader::ApplyOutsideInrs(const QStringList& lines)
{
    LastInr last{m_window.pnlTop->lblINRval->text(), m_window.pnlTop->lblINRdt->text()};
    if (LoadOutsideInrs(lines, Chart(), last)) {
        m_window.pnlTop->lblINRval->setText(last.Value);
        m_window.pnlTop->lblINRdt->setText(last.Date);
    }
}

void TRecordLoader::ApplyPercentInGoal(const QString& value) { (void)value; }
void TRecordLoader::ApplyShowRate(const QString& value) { (void)value; }

QDateTime TRecordLoader::StoredNextDraw() const { return m_storedNextDraw; }

QString TRecordLoader::TakeReminderNotice() { return {}; }

void TRecordLoader::ClearChart() { Chart().Clear(); }
