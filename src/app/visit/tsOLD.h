#pragma once

#include <QWidget>

class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct VisitDraft;

// "Enter Outside Lab Data" page of the Enter Information tab: the outside result, its lab and
// the fee basis. It shows the visit's values and reports the user's changes.
class TOutsideLabPage : public QWidget {
    Q_OBJECT
public:
    explicit TOutsideLabPage(QWidget* parent = nullptr);

    QGroupBox* gbxINREnter;
    QLineEdit* edtNewInr;
    QDateEdit* dtpINR;
    QLineEdit* edtLoc;
    QLineEdit* edtLPhone;
    QLineEdit* edtLFax;
    QLineEdit* edtNewHCT;
    QDateEdit* dtpLAB;
    QFrame* pnlFee;
    QRadioButton* rbFeeNo;
    QRadioButton* rbFeePrimary;
    QRadioButton* rbFeeSecondary;
    QLabel* lblExp;
    QDateEdit* dtpExp;
    QPushButton* btnINRClose; // "&OK"
    QPushButton* btnCancel;   // "&Cancel"
    // "Add as historical entry?"
    QFrame* pnlHx;
    QLabel* lblHx;
    QPushButton* btnYHx;
    QPushButton* btnNHx;

    void FocusHistoricalYes();
    void FocusDateDrawn();

    // Shows the outside lab's values, the standing order and the fee basis; showing reports
    // nothing back.
    void Show(const VisitDraft& visit);
    // Writes the page's values into the visit.
    void Store(VisitDraft& visit) const;

signals:
    // The user changed a value (Store takes it).
    void Edited();
    void AcceptClicked();
    void CancelClicked();
    void HistoricalYesClicked();
    void HistoricalNoClicked();

private:
    int FeeBasis() const;
    void ShowFeeBasis(int feeBasis);
    bool m_showing = false;
};
