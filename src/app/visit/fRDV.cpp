/*
 * Asks which service-related conditions a visit belongs to, as pairs of Yes and No boxes beside
 * the patient's text from the server. PrepareEncounter() comes first: it loads the text and the
 * questions and tells whether a question applies. Execute() then shows the dialog and writes into
 * the caller's answers when OK is pressed. The group's state object holds the truth about the
 * pairs, and the boxes only mirror it.
 */
#include "fRDV.h"

#include "calllayer.h"
#include "messagebox.h"
#include "uikit.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

using namespace UiKit;

TfraVisitRelated::TfraVisitRelated(QWidget* parent) : QGroupBox("Visit Related To", parent) {
    setObjectName("fraVisitRelated");
    setFocusPolicy(Qt::NoFocus);
    Label(this, "lblYes", "Yes", 236, 18, 30);
    Label(this, "lblNo", "No", 300, 18, 30);
    // Rows follow the order of the captions, while the arrays are indexed by question number, so
    // the two orders may differ. Row 2 lies at 38 + 2 * 24 = 86.
    int row = 0;
    for (const VisitRelatedCaption& c : VisitRelatedCaptions()) {
        const int y = 38 + row * 24;
        const int q = c.Question;
        const QByteArray yesName = "ckbYes" + QByteArray::number(q + 1);
        const QByteArray noName = "ckbNo" + QByteArray::number(q + 11);
        // One row: each box right of its caption; the No box is as narrow as its box, so its
        // caption (the screen reader's text) is not drawn over the Yes box's.
        QCheckBox* yes = Check(this, yesName.constData(), c.Yes, 8, y, 250);
        QCheckBox* no = Check(this, noName.constData(), c.No, 296, y, 20);
        for (QCheckBox* box : {yes, no})
            box->setLayoutDirection(Qt::RightToLeft);
        // Names and tags carry the same numbers: question 0 has ckbYes1 with tag 1 and ckbNo11
        // with tag 11. BoxWithTag() relies on this scheme.
        yes->setProperty("tag", q + 1);
        no->setProperty("tag", q + 11);
        Yes[size_t(q)] = yes;
        No[size_t(q)] = no;
        connect(yes, &QCheckBox::clicked, this,
                [this, q](bool on) { Clicked(ServiceQuestion(q), true, on); });
        connect(no, &QCheckBox::clicked, this,
                [this, q](bool on) { Clicked(ServiceQuestion(q), false, on); });
        ++row;
    }
    // Fits the height to the rows made: six rows would give 38 + 144 + 8 = 190.
    resize(330, 38 + row * 24 + 8);
}

// Undoes the tag numbering: 1 gives Yes[0] and 13 gives No[2]. Tags outside both ranges give
// nullptr, and the ranges stay apart only while there are at most ten questions.
QCheckBox* TfraVisitRelated::BoxWithTag(int tag) const {
    if (tag >= 1 && tag <= kServiceQuestions) return Yes[size_t(tag - 1)];
    if (tag >= 11 && tag <= 10 + kServiceQuestions) return No[size_t(tag - 11)];
    return nullptr;
}

void TfraVisitRelated::Load(const ScQuestions& questions, const TRDVData& answers) {
    m_state.Load(questions, answers);
    ShowState();
}

// Hands the click to the state, which settles the pair, and then redraws every box from it. What a
// box shows in the end is therefore the state's answer and not simply the click.
void TfraVisitRelated::Clicked(ServiceQuestion q, bool yes, bool checked) {
    if (m_showing) return;
    m_state.Click(q, yes, checked);
    ShowState();
}

void TfraVisitRelated::ShowState() {
    // While the flag is set, Clicked() ignores whatever the boxes report, so writing the state to
    // them cannot feed back into it.
    m_showing = true;
    for (int q = 0; q < kServiceQuestions; ++q) {
        const VisitRelatedPair& p = m_state.Pairs[size_t(q)];
        Yes[size_t(q)]->setChecked(p.Yes);
        No[size_t(q)]->setChecked(p.No);
        Yes[size_t(q)]->setEnabled(p.Enabled);
        No[size_t(q)]->setEnabled(p.Enabled);
    }
    m_showing = false;
}

TfrmRDV::TfrmRDV(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRDV");
    setWindowTitle("Service Connection");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    memSvcConn = Memo(this, "memSvcConn", 8, 8, 260, 230);
    memSvcConn->setReadOnly(true);
    memSvcConn->installEventFilter(this);
    fraVisitRelated = new TfraVisitRelated(this);
    fraVisitRelated->move(276, 4);
    btnOK = Button(this, "btnOK", "&OK", 420, 246, 75);
    btnOK->setToolTip("Click to Accept changes");
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", "&Cancel", 502, 246, 75);
    btnCancel->setToolTip("Click to Cancel Changes");
    setFixedSize(fraVisitRelated->geometry().right() + 10, 280);
    // The dialog stays open when an answer is missing. Outside Execute() there are no answers to
    // fill, and OK does nothing.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (m_answers && AcceptAnswers(*m_answers)) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmRDV::PrepareEncounter(const QString& patientDFN, const QString& apptMatch,
                               const QString& location, const TRDVData& answers) {
    memSvcConn->clear();
    CallRemote("QVWRDV SCDIS", {patientDFN});
    // The text is taken from the broker before the next remote call is made.
    memSvcConn->setPlainText(EnsureBroker().Results().join('\n'));
    const ScQuestions questions =
        ParseScQuestions(CallRemoteValue("QVWRDV SCSEL", {patientDFN, apptMatch, location}));
    fraVisitRelated->Load(questions, answers);
    // Lets the caller learn whether there is something to ask before it calls Execute().
    return questions.AnyApplies;
}

bool TfrmRDV::AcceptAnswers(TRDVData& answers) {
    // The answers are written before they are checked, because the check reads them; they have
    // therefore changed even when this returns false.
    fraVisitRelated->State().ReadInto(answers);
    const QStringList missing = fraVisitRelated->State().FirstMissing(answers);
    if (missing.isEmpty()) return true;
    // The first entry is the message and the second its title, so a list that is not empty must
    // hold both.
    ShowMessageBox(missing[0], missing[1], MB_OK | MB_ICONWARNING);
    return false;
}

bool TfrmRDV::Execute(TRDVData& answers) {
    // The address is kept only while exec() blocks, so the caller's object need not outlive the
    // call.
    m_answers = &answers;
    const int result = exec();
    m_answers = nullptr;
    return result == QDialog::Accepted;
}

void TfrmRDV::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centers over the top-level window, since the parent may be a nested control whose geometry
    // is relative to its own parent.
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    // With a screen reader the focus starts in the text, so that it can be read before the
    // questions.
    if (ScreenReader)
        memSvcConn->setFocus();
    else
        fraVisitRelated->setFocus();
}

bool TfrmRDV::eventFilter(QObject* watched, QEvent* event) {
    // Each time the text gets the focus the cursor goes back to its beginning. The event is still
    // passed on, so normal focus handling goes ahead.
    if (watched == memSvcConn && event->type() == QEvent::FocusIn)
        memSvcConn->moveCursor(QTextCursor::Start);
    return QDialog::eventFilter(watched, event);
}
