// The header's clinic, indication and goal boxes and the site parameters behind them.

#include "fKalvera.h"

#include "calllayer.h"
#include "headerpanel.h"
#include "messagebox.h"
#include "pieces.h"
#include "qvcombobox.h"
#include "record/tsDem.h"
#include "visit/tsExit.h"
#include "visit/tsInfo.h"
#include "visit/tsNewFSEntry.h"

#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

const char* const kClinicRequiredText = "Must have a Clinic selected to proceed.";
const char* const kIncompleteText = "Please complete all fields";
const char* const kIncompleteTitle = "Incomplete Record";
const char* const kIndicationRequiredTitle = "Indication Required";
const char* const kGoalRequiredTitle = "INR Goal Range Required";

bool Inside(const QWidget* w, const QWidget* container) {
    return w && container && (w == container || container->isAncestorOf(w));
}

} // namespace

void TfrmKalvera::ConnectSiteHandlers() {
    THeaderPanel* h = pnlTop;
    connect(h->cbxSite, &TQVComboBox::OnChange, this, &TfrmKalvera::cbxSiteSelect);
    connect(h->cbxSite, &TQVComboBox::OnExit, this, [this] { cbxSiteExit(); });
    connect(h->cbxIndic, &TQVComboBox::OnChange, this, &TfrmKalvera::cbxIndicChange);
    connect(h->cbxIndic, &TQVComboBox::OnExit, this, [this] { cbxIndicExit(); });
    connect(h->cbxIndic, &TQVComboBox::OnClick, this, &TfrmKalvera::ReturnToNormalStacking);
    connect(h->cbxINRGoal, &QComboBox::activated, this, [this](int) {
        cbxINRGoalChange();
        cbxINRGoalCloseUp();
    });
    connect(h->cbxINRGoal->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString&) { cbxINRGoalChange(); });
    h->cbxINRGoal->installEventFilter(this);
    h->cbxINRGoal->lineEdit()->installEventFilter(this);
    h->edtNIndic->installEventFilter(this);
    connect(h->btnNIOK, &QPushButton::clicked, this, &TfrmKalvera::btnNIOKClick);
    connect(h->btnNIClose, &QPushButton::clicked, this, &TfrmKalvera::btnNICloseClick);
    connect(h->btnNGOK, &QPushButton::clicked, this, &TfrmKalvera::btnNGOKClick);
    connect(h->btnNGClose, &QPushButton::clicked, this, &TfrmKalvera::btnNGCloseClick);
}

bool TfrmKalvera::eventFilter(QObject* watched, QEvent* event) {
    THeaderPanel* h = pnlTop;
    if (watched == h->edtNIndic && event->type() == QEvent::KeyPress) {
        // edtNIndicKeyPress: the indication is held to 30 characters.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
            h->edtNIndic->text().length() >= 29) {
            ShowMessageBox("Reached character limit", "Long Indication", MB_OK | MB_ICONWARNING);
            h->edtNIndic->setText(h->edtNIndic->text().left(30));
        }
    } else if (watched == h->cbxINRGoal || watched == h->cbxINRGoal->lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress)
            cbxINRGoalClick();
        else if (event->type() == QEvent::FocusOut && watched == h->cbxINRGoal) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                cbxINRGoalExit();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmKalvera::FocusChanged(QWidget* old, QWidget* now) {
    // While a small panel is open, leaving it returns the focus to its first field.
    if (!now || now->window() != this) return;
    THeaderPanel* h = pnlTop;
    if (h->gbxICD->isVisible() && Inside(old, h->gbxICD) && !Inside(now, h->gbxICD))
        h->edtNIndic->setFocus();
    else if (h->gbxINRset->isVisible() && Inside(old, h->gbxINRset) && !Inside(now, h->gbxINRset))
        h->edtMin->setFocus();
}

// ---- Loading ---------------------------------------------------------------------------------

void TfrmKalvera::LoadClinics(const QStringList& lines) {
    const ClinicList clinics = ParseClinics(lines);
    if (!clinics.configured) return;
    const bool loading = m_loading;
    m_loading = true;
    pnlTop->cbxSite->SetItems(clinics.items);
    if (!clinics.singleClinicId.isEmpty()) {
        pnlTop->cbxSite->SelectIndex(0);
        Session.ClinicId = clinics.singleClinicId;
    }
    m_loading = loading;
}

bool TfrmKalvera::LoadSiteParameters(const QString& clinicId) {
    CallRemote("QVZTSET GET", {clinicId});
    const SiteParameters site = SiteParameters::FromLines(EnsureBroker().Results());
    if (!site.Configured()) {
        ShowMessageBox(kSiteNotConfiguredText, kConfigurationRequiredTitle, MB_OK | MB_ICONSTOP);
        return false;
    }
    Site = site;
    const bool loading = m_loading;
    m_loading = true;
    THeaderPanel* h = pnlTop;
    TExitPage* x = tsExit;

    if (!Site.ClinicName.isEmpty()) {
        TQVStrings& items = h->cbxSite->Items();
        for (int i = 0; i < items.Count(); ++i) {
            if (GetPiece(items.Record(i), '^', 1) == Site.ClinicName) {
                h->cbxSite->SelectIndex(i);
                break;
            }
        }
    }

    if (!Site.EncountersFiled()) {
        EnableChildControls(x->gbxRDV, false);
        x->ckbNone->setChecked(true);
        Site.NoEncounterLocation = Site.ClinicLocation;
    } else {
        EnableChildControls(x->gbxRDV, true);
        x->ckbNone->setChecked(false);
    }

    if (Site.InrOrderItem.isEmpty()) {
        x->ckbINROrder->setChecked(false);
        x->ckbINROrder->setEnabled(false);
    } else {
        x->ckbINROrder->setEnabled(true);
    }
    x->ckbCBC->setEnabled(!Site.CbcOrderItem.isEmpty());

    if (Site.AppointmentTimesOn()) {
        x->dtpAppTime->show();
        x->dtpAppTime->setEnabled(true);
        x->gbxReturnForINR->resize(x->dtpAppTime->geometry().right() + 1 + 10,
                                   x->gbxReturnForINR->height());
    } else {
        x->dtpAppTime->hide();
        x->dtpAppTime->setEnabled(false);
        x->gbxReturnForINR->resize(TExitPage::kReturnGroupNarrowWidth,
                                   x->gbxReturnForINR->height());
    }

    const bool autoIndication = Site.HasAutoPrimaryIndication();
    h->lblAutoPrimIndicCap->setVisible(autoIndication);
    h->lblAutoPrimIndic->setVisible(autoIndication);
    h->lblAutoPrimIndic->setText(autoIndication ? Site.AutoPrimaryIndicationText : QString());
    h->lblIndication->setText(Site.IndicationCaption());
    x->lblICD9->setText(Site.IcdCaption());
    if (Session.NewPatient) h->lblIndication->setText("* " + h->lblIndication->text());

    LoadIndications();
    m_loading = loading;
    return true;
}

void TfrmKalvera::LoadIndications() {
    CallRemote("QVZTSET INDICS");
    const auto items = BuildIndications(EnsureBroker().Results(), Site.AutoPrimaryIndicationCode);
    if (!items) {
        ShowMessageBox(kIndicationsCorruptText, kConfigurationRequiredTitle, MB_OK | MB_ICONSTOP);
        return;
    }
    const QString text = pnlTop->cbxIndic->Text();
    pnlTop->cbxIndic->SetItems(*items);
    pnlTop->cbxIndic->SetText(text);
}

// ---- Clinic ----------------------------------------------------------------------------------

void TfrmKalvera::cbxSiteSelect() {
    TQVComboBox* site = pnlTop->cbxSite;
    if (m_loading || site->ItemIndex() < 0) return;
    Session.ClinicId = GetPiece(site->Items().Record(site->ItemIndex()), '^', 2);
    Session.ClinicChanged = Session.ClinicId != Session.StartClinicId;
    LoadSiteParameters(Session.ClinicId);
    Session.ApptMatch = CallRemoteValue("QVZT APPTMTCH", {Session.PatientDFN, Session.ClinicId});
    if (Session.NewPatient) {
        // The new clinic's default strength for a new patient's schedule.
        tsInfo->tsNewFSEntry->cboPS->setEditText(Site.DefaultPillStrengthText);
    }
}

bool TfrmKalvera::cbxSiteExit() {
    if (!pnlTop->cbxSite->Text().isEmpty()) return true;
    ShowMessageBox(kClinicRequiredText, "Clinic Required", MB_OK | MB_ICONWARNING);
    pnlTop->cbxSite->setFocus();
    return false;
}

void TfrmKalvera::pcMainChange(int index) {
    (void)index;
    ReturnToNormalStacking();
    if (pnlTop->cbxSite->Text().isEmpty()) {
        ShowMessageBox(kClinicRequiredText, "Clinic Required", MB_OK | MB_ICONWARNING);
        ShowTab(tsDem, false);
        pnlTop->cbxSite->setFocus();
    }
}

// ---- Indication ------------------------------------------------------------------------------

void TfrmKalvera::cbxIndicChange() {
    TQVComboBox* indic = pnlTop->cbxIndic;
    if (m_loading || indic->ItemIndex() < 0) return;
    const QString record = indic->Items().Record(indic->ItemIndex());
    if (GetPiece(record, '^', 1) != QLatin1String("Other")) {
        tsExit->edtICD9->setText(GetPiece(record, '^', 2));
        return;
    }
    pnlTop->gbxINRset->hide();
    pnlTop->gbxContactInfo->hide();
    pnlTop->gbxICD->show();
    pnlTop->edtNIndic->setFocus();
}

bool TfrmKalvera::cbxIndicExit() {
    const QString text = pnlTop->cbxIndic->Text();
    const char* message = nullptr;
    if (Session.NewPatient && text.isEmpty())
        message = "Indication is required for New Patients.\r\nPlease choose a valid "
                  "indication...";
    else if (!pnlTop->gbxICD->isVisible() && text == QLatin1String("Other"))
        message = "No specific indication entered.\r\nPlease choose a valid indication...";
    if (!message) return true;
    ShowMessageBox(message, kIndicationRequiredTitle, MB_OK | MB_ICONWARNING);
    pnlTop->cbxIndic->setFocus();
    return false;
}

void TfrmKalvera::btnNIOKClick() {
    THeaderPanel* h = pnlTop;
    if (h->edtNIndic->text().isEmpty() || h->edtNICD9->text().isEmpty()) {
        ShowMessageBox(kIncompleteText, kIncompleteTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    h->cbxIndic->SetText(h->edtNIndic->text());
    tsExit->edtICD9->setText(h->edtNICD9->text());
    h->gbxICD->hide();
    h->gbxContactInfo->show();
    h->cbxIndic->setFocus();
}

void TfrmKalvera::btnNICloseClick() {
    THeaderPanel* h = pnlTop;
    h->edtNIndic->clear();
    tsExit->edtICD9->clear();
    h->gbxICD->hide();
    h->gbxContactInfo->show();
    h->cbxIndic->setFocus();
}

// ---- Goal ------------------------------------------------------------------------------------

QString TfrmKalvera::ChartTitle() const {
    return "INR  (Goal: " + pnlTop->cbxINRGoal->currentText() + ")";
}

namespace {

void ApplyGoalChange(TfrmKalvera& w) {
    if (auto* chart = w.tsDem->findChild<QChartView*>("chrtINR"); chart && chart->chart())
        chart->chart()->setTitle(w.ChartTitle());
    if (auto* pc = w.tsDem->findChild<QLabel*>("lblPCgoal")) pc->setStyleSheet("color: grey;");
}

} // namespace

void TfrmKalvera::cbxINRGoalChange() {
    THeaderPanel* h = pnlTop;
    if (h->cbxINRGoal->findText(h->cbxINRGoal->currentText()) == 3) {
        h->gbxICD->hide();
        h->gbxContactInfo->hide();
        h->gbxINRset->show();
        h->edtMin->setFocus();
    }
    ApplyGoalChange(*this);
}

void TfrmKalvera::cbxINRGoalCloseUp() {
    if (pnlTop->cbxINRGoal->currentText() != QLatin1String("Other")) ColourLastINR();
}

void TfrmKalvera::cbxINRGoalClick() {
    ReturnToNormalStacking();
}

bool TfrmKalvera::cbxINRGoalExit() {
    const QString text = pnlTop->cbxINRGoal->currentText();
    const char* message = nullptr;
    if (Session.NewPatient && text.isEmpty())
        message = "INR Goal Range is required for New Patients.\r\nPlease choose a valid "
                  "range...";
    else if (!pnlTop->gbxINRset->isVisible() && text == QLatin1String("Other"))
        message = "No specific INR Goal Range entered.\r\nPlease specify a valid range...";
    if (!message) return true;
    ShowMessageBox(message, kGoalRequiredTitle, MB_OK | MB_ICONWARNING);
    pnlTop->cbxINRGoal->setFocus();
    return false;
}

void TfrmKalvera::btnNGOKClick() {
    THeaderPanel* h = pnlTop;
    if (h->edtMin->text().isEmpty() || h->edtMax->text().isEmpty()) {
        ShowMessageBox(kIncompleteText, kIncompleteTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    h->cbxINRGoal->setEditText(h->edtMin->text() + "-" + h->edtMax->text());
    h->gbxINRset->hide();
    ApplyGoalChange(*this);
    h->gbxContactInfo->show();
    h->cbxINRGoal->setFocus();
}

void TfrmKalvera::btnNGCloseClick() {
    THeaderPanel* h = pnlTop;
    h->gbxINRset->hide();
    h->gbxContactInfo->show();
    h->cbxINRGoal->setFocus();
}
