#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TQVListBox;
struct VisitDraft;

// "Set Co-signer": picks the cosigner of a note or the provider of lab orders. One window
// serves the run; it is created with the main window as its owner.
class TfrmCosign : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCosign(QWidget* owner = nullptr);

    QLabel* pnlTop;
    QLineEdit* edtCoSign;
    TQVListBox* lbCoSign;
    QPushButton* butCoSign;
    QPushButton* butXCoSign;

    // Shows the window modally for the visit's CosignPurpose, offering the user's default
    // cosigner. The chosen person goes into the visit's Cosigner; a note's cosigner is set on
    // the server, and Cancel deletes the note; for lab orders OK runs `placeOrders` with the
    // chosen provider.
    void Choose(VisitDraft& visit, std::function<void(const QString& provider)> placeOrders);

    // The window of this run, created on first use over `owner`.
    static TfrmCosign& Instance(QWidget* owner = nullptr);
    static void Destroy();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void edtCoSignChange();
    void TakeEntry(int index);
    void butCoSignClick();
    void butXCoSignClick();

    VisitDraft* m_visit = nullptr;
    std::function<void(const QString&)> m_placeOrders;
};
