/*
 * Shows the recorded broker calls one at a time and, on closing, stores how many are to be
 * retained. The constructor places the controls in design pixels, scales them to the font, then
 * copies the log and shows its newest entry. The buttons move m_shown between 0 and m_last, and
 * ShowEntry redraws from it. m_laidOut is the size the children were last placed for; until it is
 * set, resizing leaves them alone.
 */
#include "frmbroker.h"

#include "callhistory.h"
#include "captionedit.h"
#include "messagebox.h"
#include "qvautopanel.h"
#include "scaleform.h"
#include "updown.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <cmath>

namespace {

// The layout below is in pixels of this font; ScaleFormToFont brings it to the owner's.
QFont DesignFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

constexpr int kDesignWidth = 427;
constexpr int kDesignHeight = 273;
constexpr int kTopHeight = 44;
constexpr int kCallIDWidth = 120;
constexpr int kCallIDHeight = 22;
constexpr int kLabelGap = 6; // between "Max Calls Retained" and its field
constexpr int kIconSize = 16;

void Place(QWidget* w, const char* name, int x, int y, int width, int height,
           const char* anchors = "1100") {
    w->setObjectName(QString::fromLatin1(name));
    // Positions count from the parent's corner, so those of the strip's children are relative to
    // pnlTop.
    w->setGeometry(x, y, width, height);
    w->setProperty("anchors", QString::fromLatin1(anchors));
}

QToolButton* PictureButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Lets the button take focus by mouse click as well as by Tab.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TfrmBroker::TfrmBroker(QWidget* owner, bool screenReaderActive)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmBroker"));
    setWindowTitle(QStringLiteral("Broker Calls"));
    setFont(DesignFont());
    resize(kDesignWidth, kDesignHeight);

    pnlTop = new TQVAutoPanel(this);
    Place(pnlTop, "pnlTop", 0, 0, kDesignWidth, kTopHeight, "1110");
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);

    lblMaxCalls = new QLabel(QStringLiteral("Max Calls Retained"), pnlTop);
    Place(lblMaxCalls, "lblMaxCalls", 6, 15, 104, 15);

    txtMaxCalls = new TCaptionEdit(pnlTop);
    Place(txtMaxCalls, "txtMaxCalls", 116, 11, 34, 22);
    txtMaxCalls->SetCaption(QStringLiteral("Max Calls Retained"));
    txtMaxCalls->setToolTip(QStringLiteral(
        "Enter the number of calls to be retained, or use up or down cursor keys to adjust."));
    lblMaxCalls->setBuddy(txtMaxCalls);

    udMaxCalls = new TUpDown(pnlTop);
    Place(udMaxCalls, "udMaxCalls", 150, 11, 16, 22);
    udMaxCalls->setToolTip(QStringLiteral(
        "Use up- or down-cursor keys to increase or decrease the number of calls to be retained."));
    udMaxCalls->SetRange(1, 32767);
    udMaxCalls->SetAssociate(txtMaxCalls);
    udMaxCalls->SetPosition(GetMaxCallsRetained());

    btnRLT = new QPushButton(QStringLiteral("RLT"), pnlTop);
    Place(btnRLT, "btnRLT", 171, 9, 36, 26);
    // A push button in a dialog is otherwise a candidate for the Enter key, and Enter in the
    // number field would start the measurement.
    btnRLT->setAutoDefault(false);
    btnRLT->setToolTip(QStringLiteral("Click to measure Relative Lapsed Time for a Standard RPC"));
    connect(btnRLT, &QPushButton::clicked, this, &TfrmBroker::btnRLTClick);

    lblCallID = new QLabel(pnlTop);
    Place(lblCallID, "lblCallID", 212, 11, kCallIDWidth, kCallIDHeight);
    lblCallID->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblCallID->setAlignment(Qt::AlignCenter);
    // A label normally takes no focus; with a screen reader running it must be reachable by Tab to
    // be read out. Without one, the tab order set below passes over it.
    lblCallID->setFocusPolicy(screenReaderActive ? Qt::TabFocus : Qt::NoFocus);

    btnPrev = PictureButton(pnlTop, QStringLiteral("Prev"), QStyle::SP_ArrowLeft);
    Place(btnPrev, "btnPrev", 336, 2, 43, 40);
    btnPrev->setToolTip(QStringLiteral("Click to see results of previous RPC in call stack."));
    connect(btnPrev, &QToolButton::clicked, this, &TfrmBroker::btnPrevClick);

    btnNext = PictureButton(pnlTop, QStringLiteral("Next"), QStyle::SP_ArrowRight);
    Place(btnNext, "btnNext", 380, 2, 43, 40);
    btnNext->setToolTip(QStringLiteral("Click to see results of next RPC in call stack."));
    connect(btnNext, &QToolButton::clicked, this, &TfrmBroker::btnNextClick);

    memData = new QTextEdit(this);
    Place(memData, "memData", 0, kTopHeight, kDesignWidth, kDesignHeight - kTopHeight, "1111");
    memData->setReadOnly(true);
    memData->setAcceptRichText(false);
    memData->setLineWrapMode(QTextEdit::NoWrap);
    memData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(txtMaxCalls, btnRLT);
    setTabOrder(btnRLT, lblCallID);
    setTabOrder(lblCallID, btnPrev);
    setTabOrder(btnPrev, btnNext);
    setTabOrder(btnNext, memData);

    // The strip must know its children's shares at design size before scaling changes that size;
    // FitTopStrip works from them.
    pnlTop->RecordSizes();
    ScaleFormToFont(this, TScaleKind::CallHistory);
    FitTopStrip();
    // Set only after the scaling, so that the resizing above does not make resizeEvent move the
    // children a second time.
    m_laidOut = size();
    // At the unscaled size of 427 by 273 this allows shrinking to about 256 by 164.
    setMinimumSize(size() * 0.6);

    // The viewer works on its own copy, so calls logged while it is open do not shift the entries
    // or the count.
    m_log = CallLog();
    // An empty log gives -1 for both positions, which ShowEntry and the buttons rely on.
    m_last = int(m_log.size()) - 1;
    m_shown = m_last;
    ShowEntry();
}

// The strip places its children by their share of its size, and labels only move: after a
// change of font the labels take the room their text needs, "Max Calls Retained" ending just
// before its field, and the pictures grow with the strip. The shares are then taken anew.
void TfrmBroker::FitTopStrip() {
    // Qt holds back the resize event of a widget not yet shown, so one is sent by hand. The strip
    // then places its children at once, and the code below can measure from them.
    QResizeEvent placed(pnlTop->size(), QSize(kDesignWidth, kTopHeight));
    QApplication::sendEvent(pnlTop, &placed);
    const double wide = double(pnlTop->width()) / kDesignWidth;
    const double high = double(pnlTop->height()) / kTopHeight;
    // A strip grown from 44 to 55 pixels gives a factor of 1.25: the icons go from 16 to 20, and
    // the call label's height from 22 to 28, rounded from 27.5.
    const auto scaled = [](int v, double by) { return int(std::lround(v * by)); };
    lblMaxCalls->adjustSize();
    lblMaxCalls->move(
        std::max(0, txtMaxCalls->x() - scaled(kLabelGap, wide) - lblMaxCalls->width()),
        txtMaxCalls->y() + (txtMaxCalls->height() - lblMaxCalls->height()) / 2);
    lblCallID->resize(scaled(kCallIDWidth, wide), scaled(kCallIDHeight, high));
    const int icon = scaled(kIconSize, high);
    btnPrev->setIconSize(QSize(icon, icon));
    btnNext->setIconSize(QSize(icon, icon));
    // Without new shares the next resize would put the labels back where they were before the
    // fitting.
    pnlTop->RecordSizes();
}

void TfrmBroker::ShowEntry() {
    // The position is -1 when the log is empty, and the text area is then blank.
    const QStringList lines = m_shown >= 0 ? m_log.value(m_shown) : QStringList();
    memData->setPlainText(lines.join(QLatin1Char('\n')));
    memData->moveCursor(QTextCursor::Start);
    memData->ensureCursorVisible();
    // Counts back from the newest entry: with five entries m_last is 4, and showing index 2 gives
    // "Last Call Minus: 2". An empty log gives 0.
    lblCallID->setText(QStringLiteral("Last Call Minus: ") + QString::number(m_last - m_shown));
}

void TfrmBroker::btnPrevClick() {
    // Without the test an empty log would move from -1 to 0, and the label would show -1.
    if (m_last >= 0) m_shown = std::max(m_shown - 1, 0);
    ShowEntry();
}

void TfrmBroker::btnNextClick() {
    // Needs no such test: with an empty log the smaller of 0 and -1 is still -1.
    m_shown = std::min(m_shown + 1, m_last);
    ShowEntry();
}

void TfrmBroker::btnRLTClick() {
    QElapsedTimer clock;
    clock.start();
    const bool holder = HasSecurityKey(QStringLiteral("KLPROGMODE"));
    // Read before a message box opens, so that the time the user takes to answer is not counted.
    // The result is shown whether or not the key is held.
    const qint64 lapsed = clock.elapsed();
    if (!holder)
        ShowMessageBox(QStringLiteral("How'd you get in here, anyway?!"),
                       QStringLiteral("It's a Miracle!"), MB_OK);
    ShowMessageBox(QStringLiteral("Lapsed time (milliseconds) = ") + QString::number(lapsed) +
                       QStringLiteral("."),
                   QStringLiteral("NOTE: Strictly relative indicator:"), MB_OK);
}

// QDialog brings accepting, Escape and the close button through here, so the number is stored
// however the window is closed. " 12 " stores 12; empty or non-numeric text stores 5.
void TfrmBroker::done(int result) {
    bool number = false;
    const int n = txtMaxCalls->text().trimmed().toInt(&number);
    SetMaxCallsRetained(number ? n : 5);
    QDialog::done(result);
}

// The children follow their anchors as the window is resized.
void TfrmBroker::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_laidOut.isValid() || m_laidOut == size()) return;
    // Only the two direct children are placed here; the strip arranges its own contents by their
    // shares.
    for (QWidget* child : {static_cast<QWidget*>(pnlTop), static_cast<QWidget*>(memData)})
        child->setGeometry(
            ScaleChildRect(child->geometry(), m_laidOut, size(), WidgetAnchors(child), {}));
    // The next resize must start from this size, or the same change would be applied to the
    // children again.
    m_laidOut = size();
}

void ShowCallHistory(QWidget* owner, bool screenReaderActive) {
    TfrmBroker viewer(owner, screenReaderActive);
    // Blocks until the window is closed, which is why the viewer can live on the stack although it
    // has an owner.
    viewer.exec();
}
