// Start-up results applied to the main window: the header, the Pt Preferences profile, the
// flowsheet and chart, the statistics, the temp-save resumption and the new-patient set-up.

#include "recordloader.h"

#include "clinical/tsComplications.h"
#include "dates.h"
#include "fKalvera.h"
#include "headerpanel.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "newpatientpanel.h"
#include "patientrecord.h"
#include "qvcombobox.h"
#include "recordhost.h"
#include "tsDem.h"
#include "tsFlow.h"
#include "tsUp.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"
#include "visit/tsOLD.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

const QColor kRequiredColour(Qt::yellow);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kGreyed(0xD4, 0xD0, 0xC8);

void SetBase(QWidget* w, const QColor& colour) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        combo->lineEdit()->setPalette(p);
}

template <typename W> void Prefix(W* w) {
    if (!w) return;
    if (!w->text().startsWith(QLatin1String("* "))) w->setText("* " + w->text());
}

// The length limit of an edit is the user's: a text set from code may be longer.
void SetText(QLineEdit* edit, const QString& text) {
    if (edit->maxLength() < text.size()) edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

void SetLines(QPlainTextEdit* memo, const QStringList& lines) {
    memo->setPlainText(lines.join('\n'));
}

// Unticks both radio buttons of a pair (a radio button alone cannot be unchecked).
void UncheckRadios(QRadioButton* a, QRadioButton* b) {
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

} // namespace

TRecordLoader::TRecordLoader(TfrmKalvera& window) : m_window(window) {}
TRecordLoader::~TRecordLoader() {
    // The host's answers refer to this window.
    if (m_attached) RecordHost() = TRecordHost();
}

void TRecordLoader::Attach() {
    if (m_attached || !m_window.tsUp) return;
    m_attached = true;
    TfrmKalvera& w = m_window;

    TRecordHost& host = RecordHost();
    host.ClinicId = [&w] { return w.Session.ClinicId; };
    host.ClinicName = [&w] { return w.Site.ClinicName; };
    host.PatientDFN = [&w] { return w.Session.PatientDFN; };
    host.NewPatient = [&w] { return w.Session.NewPatient; };

    TPreferencesPage::Targets targets;
    targets.lblMSG = w.pnlTop->lblMSG;
    targets.lblSign = w.pnlTop->lblSign;
    targets.lblComplex = w.pnlTop->lblComplex;
    targets.lblPMsg = w.pnlTop->lblPMsg;
    targets.sbxPMsg = w.pnlTop->sbxPMsg;
    targets.lblAM = w.tsInfo->tsNewFSEntry->lblAM;
    targets.pnlNoDraw = w.tsExit->pnlNoDraw;
    targets.lblNoDraw = w.tsExit->lblNoDraw;
    w.tsUp->SetTargets(targets);

    QObject::connect(w.tsUp, &TPreferencesPage::PreferencesApplied, &w, [&w, this] {
        w.Session.MessagePermission = w.tsUp->MessagePermission;
        w.Session.TakesAMMeds = w.tsUp->TakesAMMeds;
        m_complexity = w.tsUp->Complexity;
    });
    QObject::connect(w.tsUp->ckbDC, &QCheckBox::toggled, &w,
                     [this](bool ticked) { ckbDCClick(ticked); });

    TOutsideLabPage* old = w.tsInfo->tsOLD;
    QObject::connect(old->rbFeeNo, &QRadioButton::toggled, &w,
                     [this](bool on) { rbFeeClick(0, on); });
    QObject::connect(old->rbFeePrimary, &QRadioButton::toggled, &w,
                     [this](bool on) { rbFeeClick(1, on); });
    QObject::connect(old->rbFeeSecondary, &QRadioButton::toggled, &w,
                     [this](bool on) { rbFeeClick(2, on); });

    // A due reminder is shown once, on the next activation; then it is held.
    w.PendingReminderNotice = [&w] {
        TDemographicsPage* dem = w.tsDem;
        if (dem->Reminder != ReminderState::NoticePending) return QString();
        dem->Reminder = ReminderState::Held;
        return dem->ReminderNotice;
    };

    // Leaving the Pt Preferences tab applies the preferences.
    m_lastTab = w.pcMain->currentIndex();
    QObject::connect(w.pcMain, &QTabWidget::currentChanged, &w, [this, &w](int index) {
        const int previous = m_lastTab;
        m_lastTab = index;
        if (previous >= 0 && w.pcMain->widget(previous) == w.tsUp && index != previous)
            w.tsUp->btnCUpdateClick();
    });
}

// ---- Header ----------------------------------------------------------------------------------

void TRecordLoader::ApplyPatient(const PatientInfo& patient) {
    Attach();
    THeaderPanel* h = m_window.pnlTop;
    h->lblPname->setText(patient.NameCaption);
    h->lblSSN->setText(patient.SSN);
    QDate today;
    if (Dates::ReadShortDate(patient.ServerToday, today))
        m_window.tsInfo->tsOLD->dtpINR->setDate(today);
    m_window.tsInfo->tsComplications->dtpComp->setDate(Dates::Today());
}

void TRecordLoader::ApplyHct(const QString& value) {
    const HctInfo hct = ParseHct(value);
    TDemographicsPage* dem = m_window.tsDem;
    dem->lblHCT->setText(hct.Value);
    dem->lblHCTdate->setText(hct.Date);
    dem->gbxLastHCT->setTitle(hct.Caption);
    m_hgbShown = hct.HgbShown;
}

void TRecordLoader::ShowLastInr(const QString& value, const QString& date) {
    THeaderPanel* h = m_window.pnlTop;
    h->lblINRval->setText(value);
    h->lblINRdt->setText(date);
    // An empty date is not a Tab stop.
    if (date.isEmpty()) h->lblINRdt->setFocusPolicy(Qt::NoFocus);
}

void TRecordLoader::ApplyLabInrs(const QStringList& lines) {
    TInrChartView* chart = m_window.tsDem->chrtINR;
    const LastInr last = LoadLabInrs(lines, chart->Table());
    chart->Refresh();
    ShowLastInr(last.Value, last.Date);
}

void TRecordLoader::ApplyAddress(const QString& value) {
    const AddressInfo a = ParseAddress(value);
    THeaderPanel* h = m_window.pnlTop;
    h->lblSadr1->setText(a.Sadr1);
    h->lblSadr2->setText(a.Sadr2);
    h->lblSadr3->setText(a.Sadr3);
    h->lblCSZ->setText(a.CSZ);
    if (a.BadAddress) ShowMessageBox(kBadAddressText, kBadAddressTitle, MB_OK | MB_ICONWARNING);
    if (a.Temporary) h->gbxContactInfo->setTitle(a.Caption);
}

void TRecordLoader::ApplyPhones(const QString& value) {
    const PhoneInfo p = ParsePhones(value);
    m_window.pnlTop->lblHfone->setText(p.Home);
    m_window.pnlTop->lblWfone->setText(p.Work);
}

void TRecordLoader::ColourLastINR() {
    THeaderPanel* h = m_window.pnlTop;
    const InrColour colour = LastInrColour(h->lblINRval->text(), h->cbxINRGoal->currentText());
    if (colour == InrColour::Unchanged) return;
    const bool inGoal = colour == InrColour::InGoal;
    QPalette p = h->pnlINR->palette();
    p.setColor(QPalette::Window, inGoal ? kMoneyGreen : QColor(Qt::red));
    h->pnlINR->setPalette(p);
    for (QLabel* l : {h->lblLastINR, h->lblINRval, h->lblINRdt}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, inGoal ? QColor(Qt::black) : QColor(Qt::white));
        l->setPalette(lp);
    }
}

// ---- Profile ---------------------------------------------------------------------------------

QString TRecordLoader::LockHolder(const QStringList& profileLines) {
    return LockHolderOf(profileLines);
}

void TRecordLoader::ApplyProfile(const QStringList& profileLines) {
    Attach();
    m_profile = Profile();
    LoadProfile(profileLines, m_window.Session.PatientName, m_profile, *this);
}

bool TRecordLoader::HasMessagePeople() const {
    return !m_profile.People.isEmpty() && !m_profile.People.first().isEmpty();
}

void TRecordLoader::ApplyMessagePermission() {
    m_window.tsUp->ckbPmsg->setChecked(true);
    ApplyPreferences();
}

void TRecordLoader::ApplyPreferences() {
    m_window.tsUp->btnCUpdateClick();
}

void TRecordLoader::ApplyBridgingEligible() {
    m_window.tsUp->ckbBridging->setChecked(true);
}

void TRecordLoader::ApplyBridgingComments(const QStringList& comments) {
    m_window.tsUp->ckbBridgeComments->setVisible(!comments.isEmpty());
}

void TRecordLoader::ApplyReminderText(const QStringList& lines) {
    SetLines(m_window.tsDem->memRemind, lines);
}

void TRecordLoader::ApplyGoal(const QString& goal) {
    m_window.pnlTop->cbxINRGoal->setEditText(goal);
    m_window.tsDem->chrtINR->SetGoal(goal);
}

void TRecordLoader::ApplyIndication(const QString& text, const QString& code) {
    m_window.pnlTop->cbxIndic->SetText(text);
    QLineEdit* icd = m_window.tsExit->edtICD9;
    if (icd->text().isEmpty()) icd->setText(code);
}

void TRecordLoader::ApplyNextDraw(const QDateTime& nextDraw) {
    m_storedNextDraw = nextDraw;
    TExitPage* exit = m_window.tsExit;
    exit->dtpNextApp->setDate(nextDraw.date());
    if (m_window.Site.AppointmentTimesOn() && nextDraw.time() != QTime(0, 0))
        exit->dtpAppTime->setTime(nextDraw.time());
}

void TRecordLoader::ApplyStartDate(const QString& text) {
    SetText(m_window.tsUp->edtSDate, text);
}

void TRecordLoader::ApplyStopDate(const QString& text, StopDateKind kind) {
    TPreferencesPage* up = m_window.tsUp;
    SetText(up->edtStop, text);
    if (kind == StopDateKind::Indefinite) {
        up->ckbNoStop->setChecked(true);
    } else if (kind == StopDateKind::Inactive) {
        up->ckbDC->setChecked(true);
        m_window.pnlTop->lblComplex->setText("Inactive Patient");
    }
}

void TRecordLoader::ApplyDuration(const QString& text) {
    SetText(m_window.tsUp->edtDur, text);
}

void TRecordLoader::ApplySignedAgreement(const QString& value, const QString& label) {
    if (value == QLatin1String("Y")) m_window.tsUp->ckbSA->setChecked(true);
    if (!label.isEmpty()) m_window.pnlTop->lblSign->setText(label);
}

void TRecordLoader::ApplyOrientationDate(const QString& text) {
    SetText(m_window.tsUp->edtODate, text);
}

void TRecordLoader::ApplyComplexity(int complexity) {
    TPreferencesPage* up = m_window.tsUp;
    QLabel* lblComplex = m_window.pnlTop->lblComplex;
    switch (complexity) {
    case 0:
        lblComplex->hide();
        up->rbStand->setChecked(true);
        break;
    case 1:
        lblComplex->setText("Complex Patient");
        lblComplex->show();
        up->rbComp->setChecked(true);
        break;
    case 2:
        lblComplex->setText("Inactive Patient");
        lblComplex->show();
        UncheckRadios(up->rbComp, up->rbStand);
        m_window.tsExit->dtpNextApp->hide();
        m_window.tsExit->gbxReturnForINR->hide();
        if (!up->ckbDC->isChecked()) up->ckbDC->setChecked(true);
        break;
    default:
        break;
    }
    m_complexity = complexity;
}

void TRecordLoader::ApplyAnsweringMachinePermission(int value) {
    if (value != 2) return;
    m_window.tsUp->ckbMsg->setChecked(true);
    ApplyPreferences();
}

void TRecordLoader::ApplyMorningMeds(int value) {
    if (value != 1) return;
    m_window.tsUp->ckbAMmeds->setChecked(true);
    ApplyPreferences();
}

void TRecordLoader::ApplyEntryState(const QString& state) {
    m_profile.StoredEntryState = state;
}

void TRecordLoader::ApplyFeeBasis(int feeBasis) {
    TOutsideLabPage* old = m_window.tsInfo->tsOLD;
    QRadioButton* button = feeBasis == 1   ? old->rbFeePrimary
                           : feeBasis == 2 ? old->rbFeeSecondary
                                           : old->rbFeeNo;
    button->setChecked(true);
    rbFeeClick(feeBasis, true);
}

void TRecordLoader::rbFeeClick(int feeBasis, bool checked) {
    if (!checked) return;
    TOutsideLabPage* old = m_window.tsInfo->tsOLD;
    const bool expiry = feeBasis != 0;
    old->lblExp->setVisible(expiry);
    old->dtpExp->setVisible(expiry);
    m_feeBasis = feeBasis;
}

void TRecordLoader::ApplyFeeBasisExpiry(const QDate& date) {
    m_window.tsInfo->tsOLD->dtpExp->setDate(date);
}

void TRecordLoader::ApplyStandingOrderExpiry(const QDate& date) {
    m_window.tsInfo->tsOLD->dtpLAB->setDate(date);
}

void TRecordLoader::ApplyReminder(const QDate& date, ReminderState state, const QString& notice) {
    TDemographicsPage* dem = m_window.tsDem;
    dem->dtpRemind->setDate(date);
    dem->btnRemind->setText("View &Reminder");
    dem->Reminder = state;
    dem->ReminderNotice = notice;
}

void TRecordLoader::ApplyNoDrawDays(const QString& days, const std::array<bool, 5>& ticked,
                                    const QString& label) {
    TPreferencesPage* up = m_window.tsUp;
    up->NoDrawDays = days;
    const QList<QCheckBox*> boxes = up->NoDrawBoxes();
    for (int d = 0; d < 5; ++d)
        if (ticked[size_t(d)]) boxes[d]->setChecked(true);
    m_window.tsExit->lblNoDraw->setText(label);
    m_window.tsExit->pnlNoDraw->show();
    up->pnlRestrict->show();
    up->btnROK->resize(50, up->btnROK->height());
    up->btnROK->setText("&Revise");
}

void TRecordLoader::ApplyPeople(const QStringList& lines) {
    SetLines(m_window.tsUp->memPeople, lines);
}

void TRecordLoader::ApplyRisks(const QStringList& lines) {
    SetLines(m_window.tsUp->memRisk, lines);
}

void TRecordLoader::ApplySpecialInstructions(const QStringList& lines) {
    SetLines(m_window.tsUp->memSpInE, lines);
}

// ---- Discharged state ------------------------------------------------------------------------

void TRecordLoader::ckbDCClick(bool ticked) {
    TPreferencesPage* up = m_window.tsUp;
    TExitPage* exit = m_window.tsExit;
    QLabel* lblComplex = m_window.pnlTop->lblComplex;
    if (ticked) {
        up->ckbNoStop->setChecked(false);
        up->edtDur->setEnabled(false);
        up->lblStopDate->setEnabled(true);
        up->edtStop->setEnabled(true);
        SetBase(up->edtStop, Qt::white);
        SetText(up->edtStop, Dates::ShortDate(Dates::Today()));
        lblComplex->setText("Inactive Patient");
        lblComplex->show();
        exit->dtpNextApp->hide();
        exit->gbxReturnForINR->hide();
        UncheckRadios(up->rbComp, up->rbStand);
        up->rbComp->setEnabled(false);
        up->rbStand->setEnabled(false);
        for (QCheckBox* order : {exit->ckbINROrder, exit->ckbCBC}) {
            order->setChecked(false);
            order->setEnabled(false);
        }
        return;
    }
    up->edtDur->setEnabled(true);
    up->edtStop->setEnabled(false);
    up->edtStop->clear();
    SetBase(up->edtStop, kGreyed);
    up->lblStopDate->setEnabled(false);
    lblComplex->setText("Complex Patient");
    lblComplex->hide();
    up->rbStand->setEnabled(true);
    up->rbComp->setEnabled(true);
    up->rbStand->setChecked(true);
    exit->dtpNextApp->show();
    exit->gbxReturnForINR->show();
    const bool inrItem = !m_window.Site.InrOrderItem.isEmpty();
    exit->ckbINROrder->setEnabled(inrItem);
    exit->ckbINROrder->setChecked(inrItem);
    exit->ckbCBC->setEnabled(!m_window.Site.CbcOrderItem.isEmpty());
    exit->ckbCBC->setChecked(false);
    exit->dtpNextApp->setDate(m_storedNextDraw.isValid() ? m_storedNextDraw.date()
                                                         : Dates::Today());
}

// ---- Flowsheet -------------------------------------------------------------------------------

// The flowsheet is held once, by the Flowsheet tab that shows it.
const Flowsheet& TRecordLoader::Flow() const { return m_window.tsFlow->Flow(); }

void TRecordLoader::ApplyInitialSchedule(const QString& storedSchedule, const QString& strength,
                                         bool hasLastEntry) {
    m_storedSchedule = storedSchedule;
    m_schedule = Dosing::MakeInitialSchedule(storedSchedule, strength, hasLastEntry,
                                             float(m_window.Site.DefaultPillStrength));
    TNewEntryPage* page = m_window.tsInfo->tsNewFSEntry;
    const QList<QLineEdit*> tablets = page->TabletFields();
    const QList<QLineEdit*> mg = page->MgFields();
    for (int d = 0; d < 7; ++d) {
        tablets[d]->setText(m_schedule.Tablets.value(d));
        mg[d]->setText(m_schedule.Mg.value(d));
    }
    page->edtTotT->setText(m_schedule.TotT);
    page->edtTotM->setText(m_schedule.TotM);
    const QString ps = Dosing::FormatGeneral(m_schedule.PillStrength);
    const int item = page->cboPS->findText(ps);
    if (item >= 0)
        page->cboPS->setCurrentIndex(item);
    else
        page->cboPS->setEditText(ps);
    page->gbxDailyDosing->setTitle(m_schedule.Caption);
}

void TRecordLoader::ApplyFlowsheet(const QStringList& lines) {
    m_window.tsFlow->Load(ParseFlowsheet(lines));
    const Flowsheet& flow = Flow();

    // The newest entry: lab location and dosing.
    const FlowsheetEntry* last = flow.Last();
    TOutsideLabPage* old = m_window.tsInfo->tsOLD;
    if (last) {
        if (!last->LabPhone.isEmpty()) old->edtLPhone->setText(last->LabPhone);
        if (!last->LabFax.isEmpty()) old->edtLFax->setText(last->LabFax);
    }
    if (last && last->OutsideLab()) {
        old->edtLoc->setText(last->Location);
        m_window.tsInfo->ShowPage(old);
    } else {
        old->edtLoc->clear();
    }
    ApplyInitialSchedule(last ? last->DailyMgText : QString(),
                         last ? last->PillStrength : QString(), last != nullptr);

    if (!m_profile.TempSaved()) return;
    // A temporarily saved entry is resumed.
    const TempSaveResumption r = ResumeTempSave(flow);
    TEnterInformationPage* info = m_window.tsInfo;
    TNewEntryPage* entry = info->tsNewFSEntry;
    {
        const QSignalBlocker block(m_window.pcMain);
        m_window.pcMain->setCurrentWidget(info);
        m_lastTab = m_window.pcMain->currentIndex();
    }
    info->ShowPage(entry);
    entry->pnlNComm->show();
    entry->btnNEntry->show();
    entry->lblFSentry->setText("Flow Sheet Entry in Progress:");
    m_window.pnlTop->lblTemp->show();
    if (r.VisitKind) m_visitKind = *r.VisitKind;
    SetLines(entry->memNCom, r.Comments);
    if (r.OutsideLab) {
        old->edtLoc->setText(r.Location);
        if (!r.LabPhone.isEmpty()) old->edtLPhone->setText(r.LabPhone);
        if (!r.LabFax.isEmpty()) old->edtLFax->setText(r.LabFax);
        if (r.HasOutsideInr) {
            old->edtNewInr->setText(r.OutsideInr);
            QDate drawn;
            if (Dates::ReadShortDate(r.OutsideInrDate, drawn)) old->dtpINR->setDate(drawn);
        }
    }
    entry->edtPtNote->setText(r.PatientNotice);
}

// ---- New patient -----------------------------------------------------------------------------

void TRecordLoader::SetUpNewPatient() {
    Attach();
    TfrmKalvera& w = m_window;
    THeaderPanel* h = w.pnlTop;
    TPreferencesPage* up = w.tsUp;
    TExitPage* exit = w.tsExit;
    TNewEntryPage* entry = w.tsInfo->tsNewFSEntry;

    // The Demographics tab, the new-entry panel, no flowsheet comments.
    {
        const QSignalBlocker block(w.pcMain);
        w.pcMain->setCurrentWidget(w.tsDem);
        m_lastTab = w.pcMain->currentIndex();
    }
    w.tsFlow->sbxComm->hide();
    entry->pnlNComm->show();

    // Required fields: yellow, and "* " before their labels.
    h->cbxIndic->SetColor(kRequiredColour);
    Prefix(h->lblIndication);
    SetBase(h->cbxINRGoal, kRequiredColour);
    Prefix(h->lblINRGoal);
    h->cbxSite->SetColor(kRequiredColour);
    Prefix(h->lblSiteName);
    SetBase(up->edtODate, kRequiredColour);
    Prefix(up->lblOrientationDate);
    SetBase(up->edtDur, kRequiredColour);
    Prefix(up->lblDuration);
    Prefix(up->rbComp);
    Prefix(up->rbStand);
    up->rbStand->setChecked(true);
    SetBase(w.findChild<QWidget*>("edtSig"), kRequiredColour);
    Prefix(w.findChild<QLabel*>("lblESig"));
    SetBase(entry->cboPS, kRequiredColour);
    Prefix(entry->lblPillStrength);
    SetBase(exit->dtpNextApp, kRequiredColour);
    if (!exit->gbxReturnForINR->title().startsWith(QLatin1String("* ")))
        exit->gbxReturnForINR->setTitle("* " + exit->gbxReturnForINR->title());

    // Nothing to save or file alone yet.
    up->btnSExit->setEnabled(false);
    w.tsInfo->tsComplications->btnFileC->setEnabled(false);

    // The instructions in the place of the chart and the statistics.
    w.pnlNewPt->show();
    w.pnlNewPt->raise();
    w.ToggleDemVisible();

    // No weekly dose recorded.
    entry->ckbTWD->setChecked(false);

    // Next draw, orientation and start dates: today.
    QDate today;
    if (Dates::ReadShortDate(w.Session.ServerToday, today)) exit->dtpNextApp->setDate(today);
    SetText(up->edtODate, w.Session.ServerToday);
    SetText(up->edtSDate, w.Session.ServerToday);

    // The suggested schedule.
    ApplyInitialSchedule(QString(), QString(), false);

    // The phones as the first special instruction.
    const PhoneInfo phones{h->lblHfone->text(), h->lblWfone->text()};
    QStringList special = MemoTextLines(up->memSpInE->toPlainText());
    const QString line = NewPatientPhoneLine(phones);
    if (special.isEmpty())
        special << line;
    else
        special[0] = line;
    SetLines(up->memSpInE, special);
}

// ---- Outside INRs, statistics ----------------------------------------------------------------

QString TRecordLoader::OutsideINRQuery() const {
    return Flow().OutsideINRQuery;
}

void TRecordLoader::ApplyOutsideInrs(const QStringList& lines) {
    THeaderPanel* h = m_window.pnlTop;
    LastInr last{h->lblINRval->text(), h->lblINRdt->text()};
    TInrChartView* chart = m_window.tsDem->chrtINR;
    const bool replaced = LoadOutsideInrs(lines, chart->Table(), last);
    chart->Refresh();
    if (replaced) ShowLastInr(last.Value, last.Date);
}

void TRecordLoader::ApplyPercentInGoal(const QString& value) {
    m_window.tsDem->ShowPercentInGoal(value);
}

void TRecordLoader::ApplyShowRate(const QString& value) {
    m_window.tsDem->ShowRateLine(value);
}

QDateTime TRecordLoader::StoredNextDraw() const {
    return m_storedNextDraw;
}

void TRecordLoader::ClearChart() {
    m_window.tsDem->chrtINR->Clear();
}
