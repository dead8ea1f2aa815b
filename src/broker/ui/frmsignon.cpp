/*
 * Runs the sign-on dialog: it takes an access and a verify code, hands them to the session and
 * closes or stays open according to the outcome. The constructor builds the widgets, records the
 * designed geometry in the defaults and then applies the current appearance values over it.
 * SetSession supplies the session, which must be there when the window is shown for the
 * introduction to load. Accepting and rejecting both end in done(), which passes the final
 * geometry on to be remembered.
 */
#include "frmsignon.h"

#include "broker.h"
#include "frmerrmsg.h"
#include "krprichedit.h"
#include "signon.h"
#include "signonconfig.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Upper-cases the text as it is typed.
class TUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The line edit takes back the string changed here, so "ab1" becomes "AB1" in the field
    // itself. Everything is Acceptable, so the validator refuses no keystroke.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString& input) const override { input = input.toUpper(); }
};

QLineEdit* CodeEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // setValidator does not take ownership; the edit as parent is what deletes the validator.
    edit->setValidator(new TUpperCaseValidator(edit));
    return edit;
}

QLabel* Label(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The fixed rectangle stands in when there is no primary screen, so the size and centring sums
    // still have something to work with.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TfrmSignon::TfrmSignon(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSignon"));
    setWindowTitle(QStringLiteral("NORVANE Sign-on"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("HelpContext", 1);

    IntroText = new TKRPRichEdit(this);
    IntroText->setObjectName(QStringLiteral("IntroText"));
    // Reachable with the mouse but not with Tab, which keeps keyboard users among the codes and
    // buttons.
    IntroText->setFocusPolicy(Qt::ClickFocus);

    lblServerCaption = Label(QStringLiteral("lblServerCaption"), QStringLiteral("Server:"), this);
    lblVolumeCaption = Label(QStringLiteral("lblVolumeCaption"), QStringLiteral("Volume:"), this);
    lblUCICaption = Label(QStringLiteral("lblUCICaption"), QStringLiteral("UCI:"), this);
    lblPortCaption = Label(QStringLiteral("lblPortCaption"), QStringLiteral("Port:"), this);
    lblServer = Label(QStringLiteral("lblServer"), QString(), this);
    lblVolume = Label(QStringLiteral("lblVolume"), QString(), this);
    lblUCI = Label(QStringLiteral("lblUCI"), QString(), this);
    lblPort = Label(QStringLiteral("lblPort"), QString(), this);

    lblAccessCode = Label(QStringLiteral("lblAccessCode"), QStringLiteral("Access Code:"), this);
    lblVerifyCode = Label(QStringLiteral("lblVerifyCode"), QStringLiteral("Verify Code:"), this);
    accessCode = CodeEdit(QStringLiteral("accessCode"), this);
    verifyCode = CodeEdit(QStringLiteral("verifyCode"), this);
    lblAccessCode->setBuddy(accessCode);
    lblVerifyCode->setBuddy(verifyCode);

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Without auto-default, moving the focus to this button does not make it the default; that
    // role stays with "&OK".
    btnCancel->setAutoDefault(false);
    chkChangeVerify = new QCheckBox(QStringLiteral("Change Verify Code"), this);
    chkChangeVerify->setObjectName(QStringLiteral("chkChangeVerify"));

    // Status strip, bottom left.
    auto* status = new QGridLayout;
    status->addWidget(lblServerCaption, 0, 0);
    status->addWidget(lblServer, 0, 1);
    status->addWidget(lblVolumeCaption, 0, 2);
    status->addWidget(lblVolume, 0, 3);
    status->addWidget(lblUCICaption, 0, 4);
    status->addWidget(lblUCI, 0, 5);
    status->addWidget(lblPortCaption, 0, 6);
    status->addWidget(lblPort, 0, 7);
    // The empty ninth column takes the spare width, so the labels in columns 0 to 7 stay packed to
    // the left.
    status->setColumnStretch(8, 1);

    // Codes and buttons, bottom right.
    auto* codes = new QGridLayout;
    codes->addWidget(lblAccessCode, 0, 0);
    codes->addWidget(accessCode, 0, 1);
    codes->addWidget(btnOk, 0, 2);
    codes->addWidget(lblVerifyCode, 1, 0);
    codes->addWidget(verifyCode, 1, 1);
    codes->addWidget(btnCancel, 1, 2);
    codes->addWidget(chkChangeVerify, 2, 1, 1, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(status, 1);
    bottom->addLayout(codes);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(IntroText, 1);
    layout->addLayout(bottom);

    // Each call places its second widget directly after its first, so the pairs must chain: every
    // call starts with the widget the one before ended with.
    setTabOrder(accessCode, verifyCode);
    setTabOrder(verifyCode, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, chkChangeVerify);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSignon::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSignon::btnCancelClick);

    // The two entries of the window's system menu: a context menu here, and Alt+Space.
    mnuProperties = new QAction(QStringLiteral("&Properties..."), this);
    mnuProperties->setObjectName(QStringLiteral("mnuProperties"));
    mnuAbout = new QAction(QStringLiteral("&About ") + QStringLiteral("DUVUrizod"), this);
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    connect(mnuProperties, &QAction::triggered, this, &TfrmSignon::mnuPropertiesClick);
    connect(mnuAbout, &QAction::triggered, this, &TfrmSignon::mnuAboutClick);
    mnuSystem = new QMenu(this);
    mnuSystem->setObjectName(QStringLiteral("mnuSystem"));
    mnuSystem->addAction(mnuProperties);
    mnuSystem->addAction(mnuAbout);
    // This policy builds the context menu from the window's own actions, which is why both are
    // added to the window as well as to mnuSystem.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(mnuProperties);
    addAction(mnuAbout);
    auto* systemKey = new QShortcut(QKeySequence(QStringLiteral("Alt+Space")), this);
    connect(systemKey, &QShortcut::activated, this,
            [this] { mnuSystem->popup(mapToGlobal(QPoint(0, 0))); });

    // The defaults are the window as designed, centred.
    resize(779, 580);
    Centre();
    // A reference, so the assignments below change the very values that SignonDefaults() hands
    // out, not a copy.
    TSignonValues& defaults = SignonDefaults();
    defaults = DesignSignonValues();
    // Read after the resize and the centring above; taken earlier, these would record a geometry
    // other than the designed one.
    defaults.Width = width();
    defaults.Height = height();
    defaults.Top = y();
    defaults.Left = x();

    const int screenWidth = ScreenArea().width();
    if (SignonOpensMaximised(screenWidth)) {
        setWindowState(Qt::WindowMaximized);
        QFont font = IntroText->font();
        font.setPointSize(SignonIntroFontSize(screenWidth));
        // The font goes into the defaults as well, because the introduction's font is set from
        // them just below.
        defaults.Font = font;
    }
    IntroText->setFont(defaults.Font);

    // Loading has to come before applying. The applied values carry their own font, which replaces
    // the default one set just above.
    LoadCurrentSignonValues();
    ApplySignonValues(SignonCurrentValues());
    accessCode->setFocus();
}

TfrmSignon::~TfrmSignon() = default;

// Uses the current size, so any resize must come first. On the 1024 by 768 fallback area a 779 by
// 580 window lands at left 122 (245 / 2, rounded down) and top 94.
void TfrmSignon::Centre() {
    const QRect area = ScreenArea();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

// A Size or Position of "0" selects the default: the default size, or the centre of the screen.
// Text that fails to parse ends the same way.
void TfrmSignon::ApplySignonValues(const TSignonValues& values) {
    const TSignonValues& defaults = SignonDefaults();
    int w = defaults.Width, h = defaults.Height;
    if (values.Size != QLatin1String("0") && !ParseSignonSize(values.Size, w, h)) {
        // The parser receives both numbers by reference and may have changed one before failing,
        // so both are put back.
        w = defaults.Width;
        h = defaults.Height;
    }
    resize(w, h);
    int top = 0, left = 0;
    if (values.Position != QLatin1String("0") && ParseSignonPosition(values.Position, top, left))
        move(left, top);
    else
        Centre();

    QPalette palette = IntroText->palette();
    // A background of 0 counts as not set and becomes the window colour. The text colour has no
    // such substitution: its 0 is converted like any other number.
    palette.setColor(QPalette::Base,
                     ColorFromNumber(values.BackColor == 0 ? kClWindow : values.BackColor));
    palette.setColor(QPalette::Text, ColorFromNumber(values.TextColor));
    IntroText->setPalette(palette);
    IntroText->setFont(values.Font);
}

// Keeps only the pointer and never deletes the session, which therefore has to outlive its use
// here. Null detaches the session but leaves the labels as they were.
void TfrmSignon::SetSession(TSignonSession* session) {
    m_session = session;
    if (!session) return;
    const TSignonSetup& setup = session->Setup();
    lblServer->setText(setup.Server);
    lblVolume->setText(setup.Volume);
    lblUCI->setText(setup.UCI);
    lblPort->setText(setup.Port);
}

void TfrmSignon::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_session && !m_introLoaded) {
        // Set before the fetch, so a failure is not retried at a later show; the error message
        // then stays in place of the introduction, and the window still opens.
        m_introLoaded = true;
        try {
            IntroText->SetLines(m_session->IntroText());
        } catch (const Exception& e) {
            IntroText->SetLines({e.Message()});
        }
    }
    accessCode->setFocus();
}

void TfrmSignon::btnOkClick() {
    // Without a session there is nothing to check the codes against, and the click does nothing.
    if (!m_session) return;
    // Cleared for each attempt, so that Succeeded() reflects only the latest one.
    m_success = false;
    const TSignonSession::Outcome outcome = m_session->SubmitCodes(
        accessCode->text(), verifyCode->text(), chkChangeVerify->isChecked());
    switch (outcome) {
    case TSignonSession::Succeeded:
        m_success = true;
        m_finishing = true;
        accept();
        break;
    case TSignonSession::Failed:
        m_finishing = true;
        // The qualified call bypasses the override below: a failed sign-on closes the window
        // without also cancelling the session.
        QDialog::reject();
        break;
    case TSignonSession::TryAgain:
        // The window stays open for another attempt with both codes emptied; the "Change Verify
        // Code" box keeps its state.
        accessCode->clear();
        verifyCode->clear();
        accessCode->setFocus();
        break;
    }
}

// The session is told before the window closes. This is also the path for every rejection that was
// not already decided by a button.
void TfrmSignon::btnCancelClick() {
    if (m_session) m_session->Cancel();
    m_success = false;
    m_finishing = true;
    QDialog::reject();
}

void TfrmSignon::reject() {
    // Escape and the close box count as "&Cancel".
    if (m_finishing)
        QDialog::reject();
    else
        btnCancelClick();
}

void TfrmSignon::done(int result) {
    // Read before the base class hides the window. The order is top, left, width, height, so y()
    // precedes x().
    RememberSignonGeometry(SignonCurrentValues(), y(), x(), width(), height());
    m_finishing = false;
    QDialog::done(result);
}

void TfrmSignon::mnuPropertiesClick() {
    TSignonConfiguration configuration;
    configuration.ShowModal(this);
}

void TfrmSignon::mnuAboutClick() {
    ShowErrorWindow(QStringLiteral("About DUVUrizod"),
                    QStringLiteral("DUVUrizod Version is ") + TDUVUrizod::BrokerVersion());
}
