#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Bridging Comments": the perioperative bridging comments typed in a memo. The window creates
// it once at program entry and reuses it, so the memo keeps its text between showings.
class TBridgeCommentDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBridgeCommentDlg(QWidget* parent = nullptr);

    QLabel* lblEnterComments;
    QPlainTextEdit* memBridgeComments;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The memo's lines (one a paragraph), and filling it.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);

    // Shows the dialog modally until it is closed with OK or Cancel (closing by the frame is
    // Cancel); true for OK.
    bool ShowModalOK();

    // Tests: runs instead of the modal loop; it acts on the dialog and closes it.
    static void SetShowHook(std::function<void(TBridgeCommentDlg&)> hook);
};
