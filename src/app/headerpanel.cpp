/*
 * Builds and runs the header with the patient's name, clinic, indication, INR goal, last INR,
 * contact data and messages. Show copies a visit into the widgets; the user's changes go out as
 * signals, and the panel does not write the visit itself. While code fills the boxes, m_showing
 * holds back the signals that would report the filling as a user's choice. The contact box and the
 * two small panels for a new indication and another goal range share one place, so opening one
 * hides the others. "Other" in a list opens its small panel, whose OK puts the entered value into
 * the box.
 */
#include "headerpanel.h"

#include "exceptions.h"
#include "messagebox.h"
#include "pieces.h"
#include "qvcombobox.h"
#include "recordlogic.h"
#include "statictext.h"
#include "uikit.h"
#include "visitdraft.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QScrollArea>

using namespace UiKit;

namespace {

const char* const kClinicRequiredText = "Must have a Clinic selected to proceed.";
const char* const kIncompleteText = "Please complete all fields";
const char* const kIncompleteTitle = "Incomplete Record";
const char* const kIndicationRequiredTitle = "Indication Required";
const char* const kGoalRequiredTitle = "INR Goal Range Required";
const char* const kGoalRangeText =
    "The goal range needs a minimum and a maximum INR, each a number above 0, the minimum "
    "below the maximum.";
const char* const kGoalRangeTitle = "Invalid Goal Range";
// Used both as the field's maximum length and for the warning in eventFilter, so the two stay in
// step.
const int kIndicationLimit = 30;

// Case is ignored because the indication list built in here spells the item "other".
bool IsOther(const QString& text) {
    return text.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0;
}

// A minimum and a maximum INR: numbers above 0, the minimum below the maximum.
bool ValidGoalRange(const QString& minimum, const QString& maximum) {
    // Spaces around the numbers are accepted. "2.0" and "3.0" pass; "3.0" and "2.5" fail on the
    // order, and equal values fail too. The maximum needs no check against 0, since it must be
    // above a minimum that is.
    double low = 0, high = 0;
    return TryStrToFloat(minimum.trimmed(), low) && TryStrToFloat(maximum.trimmed(), high) &&
           low > 0 && low < high;
}

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// The container itself counts as inside, and a null widget counts as outside.
bool Inside(const QWidget* w, const QWidget* container) {
    return w && container && (w == container || container->isAncestorOf(w));
}

} // namespace

// These fill the box until SetIndications replaces them. They hold a text only, with no code after
// a '^'.
QStringList THeaderPanel::DesignIndications() {
    return {"A Fib", "A Flutter", "CVA",          "DVT",        "Hypercoag state",
            "PE",    "TIA",       "Valve-tissue", "Valve-Mech", "other"};
}

// "Other" must stay at index 3, because cbxINRGoalChange recognises it by that position.
QStringList THeaderPanel::GoalItems() {
    return {"1.5-2.5", "2.0-3.0", "2.5-3.5", "Other"};
}

// The widgets sit at fixed places in a header 187 pixels high. The signals are connected at the
// end, after the boxes have their first items, so this filling reports nothing.
THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("pnlTop");
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(187);

    lblPname = StaticText(this, "lblPname", {}, 8, 4, 280, 20);
    QFont bold = lblPname->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblPname->setFont(bold);
    lblSSN = StaticText(this, "lblSSN", {}, 8, 25, 76);
    lblComplex = StaticText(this, "lblComplex", "Complex Patient", 86, 25, 92);
    lblComplex->setStyleSheet("color: red;");
    lblComplex->hide();
    lblTemp = StaticText(this, "lblTemp", "Incomplete Entry", 180, 25, 110);
    lblTemp->setStyleSheet("color: blue;");
    lblTemp->hide();

    lblSiteName = Label(this, "lblSiteName", "Clinic Name:", 8, 48, 112);
    cbxSite = Named(new TQVComboBox(this), "cbxSite", 120, 45, 168, 21);
    // A clinic's record is name^id: the name in piece 1 is shown and searched, and the id in piece
    // 2 is what ClinicChosen sends.
    cbxSite->SetPieces("1");
    cbxSite->SetSorted(true);
    cbxSite->SetListItemsOnly(true);
    cbxSite->setToolTip("Choose the Clinic which is following the patient");

    lblAutoPrimIndicCap = Label(this, "lblAutoPrimIndicCap", "Primary Indication:", 8, 72, 112);
    // A long indication takes two lines between the clinic and the indication boxes.
    lblAutoPrimIndic = StaticText(this, "lblAutoPrimIndic", {}, 120, 66, 168, 26);
    lblAutoPrimIndic->setWordWrap(true);
    lblAutoPrimIndic->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblAutoPrimIndicCap->hide();
    lblAutoPrimIndic->hide();

    lblIndication = Label(this, "lblIndication", "Primary Indication:", 8, 95, 112);
    cbxIndic = Named(new TQVComboBox(this), "cbxIndic", 120, 92, 168, 21);
    cbxIndic->SetPieces("1");
    cbxIndic->SetSorted(false);
    cbxIndic->SetItems(DesignIndications());

    lblINRGoal = Label(this, "lblINRGoal", "INR Goal:", 8, 120, 112);
    cbxINRGoal = Named(new QComboBox(this), "cbxINRGoal", 120, 117, 90, 21);
    cbxINRGoal->setEditable(true);
    // A typed range is not added to the list, which also keeps "Other" at its index.
    cbxINRGoal->setInsertPolicy(QComboBox::NoInsert);
    cbxINRGoal->addItems(GoalItems());
    // Adding items to an empty box selects the first one; without this line a goal would appear
    // that nobody chose.
    cbxINRGoal->setCurrentIndex(-1);
    cbxINRGoal->setToolTip("Choose the INR range you'd like the patient to achieve");

    pnlINR = Named(new QFrame(this), "pnlINR", 8, 143, 280, 38);
    pnlINR->setFrameShape(QFrame::Panel);
    pnlINR->setFrameShadow(QFrame::Raised);
    pnlINR->setAutoFillBackground(true);
    lblLastINR = Label(pnlINR, "lblLastINR", "Last INR:", 6, 10, 60);
    lblINRval = StaticText(pnlINR, "lblINRval", {}, 70, 8, 70, 20);
    lblINRval->setFont(bold);
    lblINRdt = StaticText(pnlINR, "lblINRdt", {}, 150, 10, 120);

    gbxContactInfo =
        Group(this, "gbxContactInfo", "Official Contact Information", 296, 2, 307, 112);
    lblSadr1 = StaticText(gbxContactInfo, "lblSadr1", {}, 8, 18, 290, 14);
    lblSadr2 = StaticText(gbxContactInfo, "lblSadr2", {}, 8, 32, 290, 14);
    lblSadr3 = StaticText(gbxContactInfo, "lblSadr3", {}, 8, 46, 290, 14);
    lblCSZ = StaticText(gbxContactInfo, "lblCSZ", {}, 8, 60, 290, 14);
    lblHfone = StaticText(gbxContactInfo, "lblHfone", "Home Phone:", 8, 76, 290, 14);
    lblWfone = StaticText(gbxContactInfo, "lblWfone", "Work Phone:", 8, 92, 290, 14);

    gbxICD = Group(this, "gbxICD", "New Indication", 296, 2, 307, 112);
    lblNIndic = Label(gbxICD, "lblNIndic", "Indication:", 8, 24, 70);
    edtNIndic = Edit(gbxICD, "edtNIndic", 80, 21, 216);
    edtNIndic->setToolTip("Enter the text for the new indication");
    // The field itself holds the limit, for pasted text as well; eventFilter only adds the
    // message.
    edtNIndic->setMaxLength(kIndicationLimit);
    lblNICD9 = Label(gbxICD, "lblNICD9", "ICD-9 code:", 8, 52, 70);
    edtNICD9 = Edit(gbxICD, "edtNICD9", 80, 49, 90);
    edtNICD9->setToolTip("Enter the ICD-9-CM Code for the new indication");
    btnNIOK = Button(gbxICD, "btnNIOK", "OK", 180, 80, 55);
    btnNIClose = Button(gbxICD, "btnNIClose", "X", 241, 80, 55);
    gbxICD->hide();

    gbxINRset = Group(this, "gbxINRset", "Set Other Goal Range", 296, 2, 307, 112);
    lblMin = Label(gbxINRset, "lblMin", "Minimum:", 8, 24, 70);
    edtMin = Edit(gbxINRset, "edtMin", 80, 21, 60);
    lblMax = Label(gbxINRset, "lblMax", "Maximum:", 8, 52, 70);
    edtMax = Edit(gbxINRset, "edtMax", 80, 49, 60);
    btnNGOK = Button(gbxINRset, "btnNGOK", "OK", 180, 80, 55);
    btnNGClose = Button(gbxINRset, "btnNGClose", "X", 241, 80, 55);
    gbxINRset->hide();

    // The answering-machine text may take two lines.
    lblMSG = StaticText(this, "lblMSG", {}, 296, 116, 307, 28);
    lblMSG->setWordWrap(true);
    lblMSG->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSign = StaticText(this, "lblSign", {}, 296, 145, 307, 14);
    sbxPMsg = Named(new QScrollArea(this), "sbxPMsg", 296, 160, 307, 25);
    sbxPMsg->setFrameShape(QFrame::NoFrame);
    lblPMsg = new TKovan508StaticText(sbxPMsg);
    lblPMsg->setObjectName("lblPMsg");
    lblPMsg->setWordWrap(true);
    sbxPMsg->setWidget(lblPMsg);
    // The label takes the width of the area and wraps there, so text longer than the 25 pixels of
    // height is reached by scrolling down.
    sbxPMsg->setWidgetResizable(true);

    // Typing only looks a clinic up; Enter, a click in the list or leaving the box chooses it.
    connect(cbxSite, &TQVComboBox::OnClick, this, &THeaderPanel::cbxSiteSelect);
    // The choice comes before the check, so a clinic found by typing is taken when the box is
    // left. If it was already chosen by click or Enter, cbxSiteSelect sees the same id and emits
    // nothing.
    connect(cbxSite, &TQVComboBox::OnExit, this, [this] {
        cbxSiteSelect();
        cbxSiteExit();
    });
    cbxSite->Edit()->installEventFilter(this);
    connect(cbxIndic, &TQVComboBox::OnChange, this, &THeaderPanel::cbxIndicChange);
    connect(cbxIndic, &TQVComboBox::OnExit, this, [this] { cbxIndicExit(); });
    connect(cbxIndic, &TQVComboBox::OnClick, this, &THeaderPanel::Clicked);
    // This follows each change of the text, whether typed, picked or set by code. The text that
    // btnNIOKClick sets therefore reaches the visit here, while fillings under m_showing do not.
    connect(cbxIndic->Edit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing) emit IndicationChanged(text);
    });
    // The activated signal comes only from the user, and also when the same item is picked again,
    // so choosing "Other" a second time opens its panel once more.
    connect(cbxINRGoal, &QComboBox::activated, this, [this](int) {
        cbxINRGoalChange();
        cbxINRGoalCloseUp();
    });
    // Unlike textChanged, textEdited is silent when code sets the text. Show can fill the goal
    // without a signal, and btnNGOKClick has to emit GoalChanged itself.
    connect(cbxINRGoal->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString&) { cbxINRGoalChange(); });
    cbxINRGoal->installEventFilter(this);
    cbxINRGoal->lineEdit()->installEventFilter(this);
    edtNIndic->installEventFilter(this);
    connect(btnNIOK, &QPushButton::clicked, this, &THeaderPanel::btnNIOKClick);
    connect(btnNIClose, &QPushButton::clicked, this, &THeaderPanel::btnNICloseClick);
    connect(btnNGOK, &QPushButton::clicked, this, &THeaderPanel::btnNGOKClick);
    connect(btnNGClose, &QPushButton::clicked, this, &THeaderPanel::btnNGCloseClick);
    // This signal covers the whole application, so FocusChanged has to sort out the other windows
    // itself.
    connect(qApp, &QApplication::focusChanged, this, &THeaderPanel::FocusChanged);
}

// ---- Showing the visit -----------------------------------------------------------------------

void THeaderPanel::Show(const VisitDraft& v) {
    m_showing = true;
    m_newPatient = v.Session.NewPatient;
    const PatientProfile& p = v.Profile;

    ShowText(lblPname, v.NameCaption);
    ShowText(lblSSN, v.SSN);
    ShowText(lblComplex, p.Texts.Complex);
    lblComplex->setVisible(p.Texts.ComplexShown);
    lblTemp->setVisible(v.Entry.InProgress);

    // The two boxes are written only when their text differs, so showing the visit again does not
    // disturb the caret of someone typing there.
    if (cbxIndic->Text() != p.IndicationText) cbxIndic->SetText(p.IndicationText);
    if (cbxINRGoal->currentText() != p.Goal) cbxINRGoal->setEditText(p.Goal);
    // Without a configured site, the indication captions and the automatic indication stay as they
    // were.
    if (v.Site.Configured()) {
        const bool autoIndication = v.Site.HasAutoPrimaryIndication();
        lblAutoPrimIndicCap->setVisible(autoIndication);
        lblAutoPrimIndic->setVisible(autoIndication);
        ShowText(lblAutoPrimIndic, autoIndication ? v.Site.AutoPrimaryIndicationText : QString());
        const QString caption = v.Site.IndicationCaption();
        // The caption is rewritten at each Show, so the required mark has to be added again here;
        // otherwise the first Show after MarkRequiredFields would remove it.
        ShowText(lblIndication, m_newPatient || m_required ? RequiredCaption(caption) : caption);
    }

    ShowText(lblLastINR, v.Inr.Caption);
    ShowText(lblINRval, v.Inr.Last.Value);
    ShowText(lblINRdt, v.Inr.Last.Date);

    ShowText(lblSadr1, v.Address.Sadr1);
    ShowText(lblSadr2, v.Address.Sadr2);
    ShowText(lblSadr3, v.Address.Sadr3);
    ShowText(lblCSZ, v.Address.CSZ);
    if (gbxContactInfo->title() != v.Address.Caption) gbxContactInfo->setTitle(v.Address.Caption);
    ShowText(lblHfone, v.Phones.Home);
    ShowText(lblWfone, v.Phones.Work);

    ShowText(lblMSG, p.Texts.Message);
    ShowText(lblSign, p.Texts.Sign);
    ShowText(lblPMsg, p.Texts.People);
    m_showing = false;
}

// No ClinicChosen goes out. m_clinicId takes the id of whatever is selected now, because
// cbxSiteSelect compares the user's next choice with it. With the record "North^12" selected it
// becomes "12"; with nothing selected it is empty.
void THeaderPanel::SetClinics(const QStringList& items, bool selectFirst) {
    m_showing = true;
    cbxSite->SetItems(items);
    if (selectFirst) cbxSite->SelectIndex(0);
    const int index = cbxSite->ItemIndex();
    m_clinicId = index >= 0 ? GetPiece(cbxSite->Items().Record(index), '^', 2) : QString();
    m_showing = false;
}

// The first record with exactly this name is selected, without a signal. If there is none, both
// the selection and m_clinicId stay as they are.
void THeaderPanel::SelectClinicNamed(const QString& name) {
    TQVStrings& items = cbxSite->Items();
    for (int i = 0; i < items.Count(); ++i) {
        if (GetPiece(items.Record(i), '^', 1) == name) {
            m_showing = true;
            cbxSite->SelectIndex(i);
            m_clinicId = GetPiece(items.Record(i), '^', 2);
            m_showing = false;
            return;
        }
    }
}

// An id that is not in the list clears the selection but is still kept in m_clinicId, so picking a
// listed clinic afterwards counts as a change. An empty id is not searched for, as it could match
// a record that has no id.
void THeaderPanel::SelectClinicId(const QString& clinicId) {
    TQVStrings& items = cbxSite->Items();
    int index = -1;
    for (int i = 0; i < items.Count() && index < 0 && !clinicId.isEmpty(); ++i)
        if (GetPiece(items.Record(i), '^', 2) == clinicId) index = i;
    m_showing = true;
    cbxSite->SelectIndex(index);
    m_clinicId = clinicId;
    m_showing = false;
}

// The text is saved and put back because it may be no item of the new list. m_showing covers both
// steps, so a text lost in between is not reported as the user's change.
void THeaderPanel::SetIndications(const QStringList& items) {
    m_showing = true;
    const QString text = cbxIndic->Text();
    cbxIndic->SetItems(items);
    cbxIndic->SetText(text);
    m_showing = false;
}

void THeaderPanel::MarkRequiredFields() {
    // Show reads this flag to keep the mark on the indication's caption, the one caption it
    // rewrites.
    m_required = true;
    cbxIndic->SetColor(kRequiredColour);
    MarkRequired(lblIndication);
    SetBase(cbxINRGoal, kRequiredColour);
    MarkRequired(lblINRGoal);
    cbxSite->SetColor(kRequiredColour);
    MarkRequired(lblSiteName);
}

// In goal gives a green box with black text, out of goal a red box with white text. Unchanged
// returns early and leaves the colours of the last call. The fill is visible because the
// constructor turned on pnlINR's background filling.
void THeaderPanel::ColourLastINR(const QString& value, const QString& goal) {
    const InrColour colour = LastInrColour(value, goal);
    if (colour == InrColour::Unchanged) return;
    const bool inGoal = colour == InrColour::InGoal;
    QPalette p = pnlINR->palette();
    p.setColor(QPalette::Window, inGoal ? kMoneyGreen : QColor(Qt::red));
    pnlINR->setPalette(p);
    for (QLabel* l : {lblLastINR, lblINRval, lblINRdt}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, inGoal ? QColor(Qt::black) : QColor(Qt::white));
        l->setPalette(lp);
    }
}

void THeaderPanel::SetTextTabStops() {
    for (QWidget* w : {static_cast<QWidget*>(lblPname), static_cast<QWidget*>(lblComplex),
                       static_cast<QWidget*>(lblSSN), static_cast<QWidget*>(lblMSG),
                       static_cast<QWidget*>(lblPMsg), static_cast<QWidget*>(lblSign),
                       static_cast<QWidget*>(lblTemp), static_cast<QWidget*>(lblINRval),
                       static_cast<QWidget*>(lblINRdt)})
        TabStop(w);
    // isHidden tells whether the label itself was hidden, so the test also works before the window
    // is on screen, when isVisible would be false. Show decides this visibility and should have
    // run before.
    if (!lblAutoPrimIndic->isHidden()) {
        TabStop(lblAutoPrimIndicCap);
        TabStop(lblAutoPrimIndic);
    }
    for (QLabel* l : {lblSadr1, lblSadr2, lblSadr3, lblCSZ})
        TabStopWhenText(l);
}

// ---- Events ----------------------------------------------------------------------------------

bool THeaderPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtNIndic && event->type() == QEvent::KeyPress) {
        // The indication is held to 30 characters (the field's limit); a character typed from
        // the 29th on is told so, and goes in where the caret is while there is room.
        auto* key = static_cast<QKeyEvent*>(event);
        // Selected characters are left out because typing replaces them. With 29 characters and no
        // selection the message appears and the 30th still goes in; with 30 characters, 5 of them
        // selected, 25 are kept and there is no message.
        const qsizetype kept = edtNIndic->text().length() - edtNIndic->selectedText().length();
        if (!key->text().isEmpty() && key->text().at(0).isPrint() && kept >= kIndicationLimit - 1)
            ShowMessageBox("Reached character limit", "Long Indication", MB_OK | MB_ICONWARNING);
    } else if (watched == cbxSite->Edit() && event->type() == QEvent::KeyPress) {
        // Return and the keypad's Enter are different keys in Qt, and both choose the clinic.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) cbxSiteSelect();
    } else if (watched == cbxINRGoal || watched == cbxINRGoal->lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress)
            emit Clicked();
        else if (event->type() == QEvent::FocusOut && watched == cbxINRGoal) {
            // Opening the drop-down list or switching to another window also takes the focus, but
            // the user has not left the goal. Without this test the message about a missing goal
            // would appear before a range could be picked.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                cbxINRGoalExit();
        }
    }
    // The watched events are only observed; each still goes on to its widget.
    return QFrame::eventFilter(watched, event);
}

void THeaderPanel::FocusChanged(QWidget* old, QWidget* now) {
    // While a small panel is open, leaving it returns the focus to its first field.
    if (!now || now->window() != window()) return;
    if (gbxICD->isVisible() && Inside(old, gbxICD) && !Inside(now, gbxICD))
        edtNIndic->setFocus();
    else if (gbxINRset->isVisible() && Inside(old, gbxINRset) && !Inside(now, gbxINRset))
        edtMin->setFocus();
}

// ---- Clinic ----------------------------------------------------------------------------------

void THeaderPanel::cbxSiteSelect() {
    // Click, Enter and leaving the box all come here, so one choice can arrive several times.
    // Comparing with m_clinicId lets it out once, and the new id is kept before the signal, so a
    // repeated call from a receiver stops as well.
    if (m_showing || cbxSite->ItemIndex() < 0) return;
    const QString clinicId = GetPiece(cbxSite->Items().Record(cbxSite->ItemIndex()), '^', 2);
    if (clinicId == m_clinicId) return;
    m_clinicId = clinicId;
    emit ClinicChosen(clinicId);
}

// Only an empty box fails. The focus then goes back to it, and false tells the caller not to go
// on.
bool THeaderPanel::RequireClinic() {
    if (!cbxSite->Text().isEmpty()) return true;
    ShowMessageBox(kClinicRequiredText, "Clinic Required", MB_OK | MB_ICONWARNING);
    FocusClinic();
    return false;
}

void THeaderPanel::FocusClinic() {
    cbxSite->setFocus();
}

bool THeaderPanel::cbxSiteExit() {
    return RequireClinic();
}

// ---- Indication ------------------------------------------------------------------------------

void THeaderPanel::cbxIndicChange() {
    // Only the code is handled here; the text has its own signal from the line edit.
    if (m_showing) return;
    // A typed indication that is no item has no code.
    if (cbxIndic->ItemIndex() < 0) {
        emit IndicationCodeChosen(QString());
        return;
    }
    // A record is text^code, so "North^X1" would send "X1". "Other" sends no code yet: its panel
    // opens, and the code follows from btnNIOKClick.
    const QString record = cbxIndic->Items().Record(cbxIndic->ItemIndex());
    if (!IsOther(GetPiece(record, '^', 1))) {
        emit IndicationCodeChosen(GetPiece(record, '^', 2));
        return;
    }
    // The goal panel may be open in the same place, so it is hidden along with the contact box.
    gbxINRset->hide();
    gbxContactInfo->hide();
    gbxICD->show();
    edtNIndic->setFocus();
}

// "Other" is accepted while its panel is open, since the user is then on the way to filling it in.
// An empty text is refused only for a new patient. On false the message has been shown and the
// focus is back in the box.
bool THeaderPanel::cbxIndicExit() {
    const QString text = cbxIndic->Text();
    const char* message = nullptr;
    if (m_newPatient && text.isEmpty())
        message = "Indication is required for New Patients.\r\nPlease choose a valid "
                  "indication...";
    else if (!gbxICD->isVisible() && IsOther(text))
        message = "No specific indication entered.\r\nPlease choose a valid indication...";
    if (!message) return true;
    ShowMessageBox(message, kIndicationRequiredTitle, MB_OK | MB_ICONWARNING);
    cbxIndic->setFocus();
    return false;
}

void THeaderPanel::btnNIOKClick() {
    if (edtNIndic->text().isEmpty() || edtNICD9->text().isEmpty()) {
        ShowMessageBox(kIncompleteText, kIncompleteTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    // Setting the text sends IndicationChanged. The code goes out after it, so it is the last one
    // the visit receives even if the change of text reports an empty code. The panel is hidden
    // before the focus moves, as FocusChanged requires.
    cbxIndic->SetText(edtNIndic->text());
    emit IndicationCodeChosen(edtNICD9->text());
    gbxICD->hide();
    gbxContactInfo->show();
    cbxIndic->setFocus();
}

// The visit's code is emptied. The box may still read "Other", and with the panel closed
// cbxIndicExit then asks for a valid indication when the box is left.
void THeaderPanel::btnNICloseClick() {
    edtNIndic->clear();
    emit IndicationCodeChosen(QString());
    gbxICD->hide();
    gbxContactInfo->show();
    cbxIndic->setFocus();
}

// ---- Goal ------------------------------------------------------------------------------------

void THeaderPanel::cbxINRGoalChange() {
    // The search matches the whole text with its case, so "Other" opens the panel whether picked
    // or typed, and "other" does not. The signal goes out in either case, so the visit follows the
    // box.
    if (cbxINRGoal->findText(cbxINRGoal->currentText()) == 3) {
        gbxICD->hide();
        gbxContactInfo->hide();
        gbxINRset->show();
        edtMin->setFocus();
    }
    emit GoalChanged(cbxINRGoal->currentText());
}

// "Other" is no range to compare the last INR with, so the colours stay as they were.
void THeaderPanel::cbxINRGoalCloseUp() {
    if (cbxINRGoal->currentText() != QLatin1String("Other"))
        ColourLastINR(lblINRval->text(), cbxINRGoal->currentText());
}

// The rules are those of cbxIndicExit, except that "Other" is compared with its case, as this list
// spells it.
bool THeaderPanel::cbxINRGoalExit() {
    const QString text = cbxINRGoal->currentText();
    const char* message = nullptr;
    if (m_newPatient && text.isEmpty())
        message = "INR Goal Range is required for New Patients.\r\nPlease choose a valid "
                  "range...";
    else if (!gbxINRset->isVisible() && text == QLatin1String("Other"))
        message = "No specific INR Goal Range entered.\r\nPlease specify a valid range...";
    if (!message) return true;
    ShowMessageBox(message, kGoalRequiredTitle, MB_OK | MB_ICONWARNING);
    cbxINRGoal->setFocus();
    return false;
}

void THeaderPanel::btnNGOKClick() {
    if (edtMin->text().isEmpty() || edtMax->text().isEmpty()) {
        ShowMessageBox(kIncompleteText, kIncompleteTitle, MB_OK | MB_ICONWARNING);
        return;
    }
    // Empty fields were answered above with their own message, so this one is about values that
    // are no numbers, not above 0 or in the wrong order. The panel stays open for a correction.
    if (!ValidGoalRange(edtMin->text(), edtMax->text())) {
        ShowMessageBox(kGoalRangeText, kGoalRangeTitle, MB_OK | MB_ICONWARNING);
        edtMin->setFocus();
        return;
    }
    // "1.8" and "2.2" become "1.8-2.2", the same form as the listed ranges. setEditText does not
    // trigger textEdited, hence the explicit GoalChanged below.
    cbxINRGoal->setEditText(edtMin->text() + "-" + edtMax->text());
    gbxINRset->hide();
    emit GoalChanged(cbxINRGoal->currentText());
    gbxContactInfo->show();
    cbxINRGoal->setFocus();
}

// The goal's text is left alone. If it still reads "Other", cbxINRGoalExit asks for a range when
// the focus leaves the box.
void THeaderPanel::btnNGCloseClick() {
    gbxINRset->hide();
    gbxContactInfo->show();
    cbxINRGoal->setFocus();
}
