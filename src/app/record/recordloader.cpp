// Start-up results taken into the visit: the header's identity and contact, the last INR and the
// chart, the profile, the flowsheet with the temp-save resumption, and the new-patient set-up.

#include "recordloader.h"

#include "inrchartview.h"
#include "messagebox.h"
#include "patientrecord.h"
#include "pieces.h"
#include "profile.h"
#include "visitload.h"

#include <algorithm>

// Both arguments are kept as references and must outlive the loader.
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
    // Reset before anything can raise, so a failed load leaves no points waiting to be plotted.
    m_labLeft = -1;
    // A line that does not read raises in the loading, with the points before it plotted.
    if (FirstUnreadableLabInr(lines) >= 0) {
        m_visit.Inr.Last = LoadLabInrs(lines, m_chart.Table());
        m_chart.Refresh();
        return;
    }
    // The last INR is set at once, while the points wait for PlotSomeLabInrs or PlotLabInrs.
    m_visit.Inr.Last = NewestLabInr(lines);
    m_labLeft = lines.size();
}

void TRecordLoader::PlotLabInrs() {
    PlotSomeLabInrs(m_labLeft);
}

// Works from the end of the lines towards the front. With 250 lines and batches of 100 the calls
// plot [150, 250), [50, 150) and [0, 50), and the third returns true.
bool TRecordLoader::PlotSomeLabInrs(qsizetype most) {
    if (m_labLeft < 0) return true;
    // True only before the first batch, so the table is sized once.
    if (m_labLeft == m_labLines.size()) m_chart.Table().Reserve(m_labLines.size());
    // A batch below 1 is raised to 1, so every call makes progress and a caller looping until true
    // comes to an end.
    const qsizetype first = std::max<qsizetype>(0, m_labLeft - std::max<qsizetype>(1, most));
    PlotLabInrLines(m_labLines, first, m_labLeft, m_chart.Table());
    m_labLeft = first;
    if (m_labLeft > 0) return false;
    // An empty list also gets here from its starting value 0, so the chart is refreshed even
    // without points.
    m_labLeft = -1;
    m_chart.Refresh();
    return true;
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

TRecordLoader::LockAnswer TRecordLoader::ReadLockAnswer(const QStringList& lines) {
    // value(0) yields an empty text for an empty list, which then reads as not taken and without a
    // holder.
    const QString line = lines.value(0).trimmed();
    LockAnswer answer;
    answer.Taken = GetPiece(line, '^', 1) == QLatin1String("1");
    if (answer.Taken) return answer;
    static const QString kHeldBy = QStringLiteral("Record held by ");
    QString holder = GetPiece(line, '^', 2).trimmed();
    // The prefix is cut whatever its case; an answer worded differently is kept whole as the
    // holder.
    if (holder.startsWith(kHeldBy, Qt::CaseInsensitive)) holder = holder.mid(kHeldBy.size());
    answer.Holder = holder.trimmed();
    return answer;
}

QString TRecordLoader::ChartUnavailableMessage(const QString& patientName, const QString& holder) {
    if (!holder.isEmpty()) return ChartUnavailableText(patientName, holder);
    return "Chart for " + patientName + " not accessible; the record could not be locked.";
}

void TRecordLoader::ApplyProfile(const QStringList& profileLines) {
    TakeProfile(m_visit, profileLines);
}

bool TRecordLoader::HasMessagePeople() const {
    // The leading :: selects the free function; the bare name would find this member.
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
    // Laboratory points still waiting go into the table before the outside ones.
    PlotLabInrs();
    // A copy is handed over, so the visit's last INR changes only when the load reports a
    // replacement.
    LastInr last = m_visit.Inr.Last;
    const bool replaced = LoadOutsideInrs(lines, m_chart.Table(), last);
    m_chart.Refresh();
    if (replaced) m_visit.Inr.Last = last;
}

void TRecordLoader::ClearChart() {
    // Drops the waiting points too, or a later PlotLabInrs would fill the emptied chart again. The
    // lines themselves stay for RedrawOutsideInrs.
    m_labLeft = -1;
    m_chart.Clear();
}

void TRecordLoader::RedrawOutsideInrs(const QStringList& lines) {
    // All laboratory lines are loaded again below; points still waiting would otherwise be plotted
    // a second time.
    m_labLeft = -1;
    m_chart.Clear();
    LoadLabInrs(m_labLines, m_chart.Table());
    // Takes whatever the load writes to its last argument, so the visit's value is untouched.
    LastInr unused = m_visit.Inr.Last;
    LoadOutsideInrs(lines, m_chart.Table(), unused);
    m_chart.Refresh();
}
