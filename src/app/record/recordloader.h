#pragma once

#include <QString>
#include <QStringList>

class TInrChartView;
struct PatientInfo;
struct VisitDraft;

// Takes the record's start-up results into the visit and the INR chart. The start-up sequence
// decides the order of the calls; each result is handed here as it arrives. Parsing problems
// raise EConvertError, which ends the start-up where it stands; what came before is in the
// visit. The pages show the visit afterwards.
class TRecordLoader {
public:
    TRecordLoader(VisitDraft& visit, TInrChartView& chart);

    // "QVZT PATIENT": the session values, the identity and the pickers' dates.
    void ApplyPatient(const PatientInfo& patient);
    // "QVZT HCT".
    void ApplyHct(const QString& value);
    // "QVZT INR": the last INR, and the chart points when PlotLabInrs runs (lines that would
    // not plot raise here, after the points before them, as loading them all at once does).
    void ApplyLabInrs(const QStringList& lines);
    // Plots the points ApplyLabInrs left; nothing when none are left. Whatever uses the chart
    // here plots them first.
    void PlotLabInrs();
    // Plots at most `most` of them, oldest first; true when none are left. The chart is shown
    // anew once the last is plotted.
    bool PlotSomeLabInrs(qsizetype most);
    // "QVZT3 PTADR" (with the bad-address warning) and "QVZT3 PTFONE".
    void ApplyAddress(const QString& value);
    void ApplyPhones(const QString& value);
    // "QVZT1 ACDATA": the user holding the record when another one does, else empty.
    static QString LockHolder(const QStringList& profileLines);
    void ApplyProfile(const QStringList& profileLines);
    // "QVZT1 LOCK": the record is taken only when the first piece of the answer is "1". Any
    // other answer (another user's "0^Record held by NAME", an empty result after a server
    // error) leaves it to whoever holds it; Holder is the name the server gave, if any.
    struct LockAnswer {
        bool Taken = false;
        QString Holder;
    };
    static LockAnswer ReadLockAnswer(const QStringList& lines);
    // The message of a record this run cannot have.
    static QString ChartUnavailableMessage(const QString& patientName, const QString& holder);
    // The first line of the people allowed to take messages is not empty.
    bool HasMessagePeople() const;
    // Ticks the message permission of the people list and applies the preferences.
    void ApplyMessagePermission();
    // "QVZT1 FLOWTT": the flowsheet, the dosing of the latest entry, a temporary save resumed.
    void ApplyFlowsheet(const QStringList& lines);
    // The new-patient set-up of the visit's values.
    void SetUpNewPatient();
    // The query for "QVZT1 OUTINR" ("^" when no flowsheet row qualifies).
    QString OutsideINRQuery() const;
    void ApplyOutsideInrs(const QStringList& lines);
    // Empties the chart's point table (closing the window).
    void ClearChart();
    // The chart drawn again with the laboratory INRs as loaded and these outside INRs (after an
    // edit changed the flowsheet's outside results); the header's last INR stays.
    void RedrawOutsideInrs(const QStringList& lines);

private:
    QStringList m_labLines;
    // Lab lines [0, m_labLeft) are still to be plotted, and the chart shown anew after them;
    // -1 when nothing is left to do.
    qsizetype m_labLeft = -1;
    VisitDraft& m_visit;
    TInrChartView& m_chart;
};
