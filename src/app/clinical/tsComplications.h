#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
struct VisitDraft;

// "Complications" page of the Enter Information tab. It shows the visit's complications and
// reports the user's changes.
class TComplicationsPage : public QWidget {
    Q_OBJECT
public:
    explicit TComplicationsPage(QWidget* parent = nullptr);

    // Major bleeding.
    QCheckBox* ckbMCDeath;
    QCheckBox* ckbMCR;
    QCheckBox* ckbMCH;
    QCheckBox* ckbMChgb;
    QCheckBox* ckbMCtran;
    QCheckBox* ckbMCother;
    // Minor bleeding: a box without caption beside its read-only text.
    QCheckBox* ckbMinorC;
    QPlainTextEdit* memMinorC;
    // Thrombosis.
    QCheckBox* ckbTT;

    QDateEdit* dtpComp;
    QCheckBox* ckbCC;
    QGroupBox* gbxComments;
    QPlainTextEdit* memMCother;
    QLabel* lblARTReminder;

    QPushButton* btnFileC;
    QPushButton* btnCCom;
    QPushButton* btnXComp;

    // The headings.
    QLabel* lblComplications;
    QLabel* lblBleeding;
    QLabel* lblMajor;
    QLabel* lblMinor;
    QLabel* lblThrombosis;

    // The eight boxes in the order of ComplicationBox, and their captions (as filed).
    QList<QCheckBox*> Boxes() const;
    QStringList Captions() const;

    // Shows the ticked boxes, the date and the comment; showing reports nothing back.
    void Show(const VisitDraft& visit);
    // Writes the page's values into the visit.
    void Store(VisitDraft& visit) const;
    // A new patient has no record to file a complication into yet.
    void ShowNewPatient();
    // For a screen reader: the headings and the reminder become Tab stops.
    void SetTextTabStops();

signals:
    // The user changed a value (Store takes it).
    void Edited();
    // A complication box or the comment box was ticked or unticked by the user.
    void BoxToggled(int box, bool ticked);
    void CommentToggled(bool ticked);
    void FileAndExitClicked();
    void FileOnCompletionClicked();
    void CancelClicked();

private:
    bool m_showing = false;
};
