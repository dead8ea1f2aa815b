/*
 * Runs the bridging comments dialog: a memo with OK and Cancel, shown modally by ShowModalOK. The
 * caller fills the memo with SetLines and reads it with Lines; Cancel does not restore the earlier
 * text. A hook can stand in for the modal loop.
 */
#include "fBridgeComment.h"

#include "uikit.h"

#include <QPlainTextEdit>

using namespace UiKit;

namespace {

// One hook for the whole process, shared by every instance of the dialog; an empty function means
// the real modal loop.
std::function<void(TBridgeCommentDlg&)> g_showHook;

} // namespace

void TBridgeCommentDlg::SetShowHook(std::function<void(TBridgeCommentDlg&)> hook) {
    g_showHook = std::move(hook);
}

TBridgeCommentDlg::TBridgeCommentDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("BridgeCommentDlg");
    setWindowTitle("Bridging Comments");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(297, 232);

    lblEnterComments = Label(this, "lblEnterComments", "Enter Comments:", 8, 5, 200);
    lblEnterComments->setFocusPolicy(Qt::TabFocus);

    // The memo spans y = 25 to 197, which leaves room for the buttons at 202.
    memBridgeComments = Memo(this, "memBridgeComments", 0, 25, 297, 232 - 25 - 35);
    memBridgeComments->setFrameShape(QFrame::NoFrame);
    memBridgeComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(13);
    memBridgeComments->setFont(courier);

    btnOK = Button(this, "btnOK", "OK", 130, 232 - 30, 75);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = Button(this, "btnCancel", "Cancel", 213, 232 - 30, 75);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStringList TBridgeCommentDlg::Lines() const {
    return Paragraphs(memBridgeComments);
}

void TBridgeCommentDlg::SetLines(const QStringList& lines) {
    memBridgeComments->setPlainText(lines.join('\n'));
}

bool TBridgeCommentDlg::ShowModalOK() {
    // Centred on the window it belongs to.
    if (QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
    int result = QDialog::Rejected;
    do {
        // Neither Accepted nor Rejected, so a hook that returns without closing the dialog is not
        // taken for OK.
        setResult(-1);
        if (g_showHook)
            g_showHook(*this);
        else
            exec();
        // Without a hook, any other result code shows the dialog again; with one, a single pass is
        // enough, which avoids an endless loop.
        result = this->result();
    } while (result != QDialog::Accepted && result != QDialog::Rejected && !g_showHook);
    if (isVisible()) hide();
    return result == QDialog::Accepted;
}
