#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TDischargeReasons;
struct VisitDraft;
enum class DischargeReason;

// "Exit" tab: return date, lab orders, letters and notes, encounter data and the two ways a
// visit ends. It shows the visit's values and reports the user's changes.
class TExitPage : public QWidget {
    Q_OBJECT
public:
    explicit TExitPage(QWidget* parent = nullptr);

    QGroupBox* gbxReturnForINR;
    QDateEdit* dtpNextApp;
    QTimeEdit* dtpAppTime;
    QCheckBox* ckbPlusDay;
    QPushButton* btnPlus14;
    QPushButton* btnPlus28;
    QFrame* pnlNoDraw;
    QLabel* lblNoDraw;

    QGroupBox* gbxLabs;
    QCheckBox* ckbINROrder;
    QCheckBox* ckbCBC;

    QFrame* pnlLettNote;
    QPushButton* btnMA;
    QPushButton* btnCV;
    QPushButton* btnIntakeNote;
    QPushButton* btnInterimNote;
    QPushButton* btnDCstart;

    QGroupBox* gbxRDV;
    QRadioButton* rbOVisit;
    QRadioButton* rbSoffice;
    QRadioButton* rbOclass;
    QRadioButton* rbPharm;
    QRadioButton* rbPhoneS;
    QRadioButton* rbPhoneC;
    QRadioButton* rbLetter;
    QCheckBox* ckbAddt;
    QCheckBox* ckbCBOC;
    QCheckBox* ckbNone;
    QLabel* lblICD9;
    QLineEdit* edtICD9;

    QPushButton* btnTempSave;
    QPushButton* btnComp;

    // The note editor, with the discharge note's reasons panel.
    QGroupBox* gbxDC;
    TDischargeReasons* pnlDCTop;
    QPushButton* btnDCGClose;
    QFrame* pnlDCedt;
    QLabel* lblNBox;
    QPlainTextEdit* memDCnote;
    QFrame* pnlDCsign;
    QPushButton* btnDC;
    QLabel* lblDCSign;
    QLineEdit* edtSigDC;
    QPushButton* btnDCsign;

    // The completed-visit letter.
    QGroupBox* gbxCA;
    QRadioButton* rbMC;
    QRadioButton* rbNoMC;
    QFrame* pnlMChange;
    QCheckBox* ckbHold;
    QLineEdit* edtHDays;
    QCheckBox* ckbTake;
    QLineEdit* edtTTabs;
    QCheckBox* ckbWS;
    QLabel* lblCL;
    QPlainTextEdit* memCL;
    QPushButton* btnCVL;
    QPushButton* btnCA;
    QCheckBox* ckbCAInclInst;

    // The missed-appointment letter.
    QGroupBox* gbxMA;
    QDateEdit* dtpMA;
    QLabel* lblNAppt;
    QPlainTextEdit* memMA;
    QPushButton* btnMAPreview;
    QPushButton* btnMAClose;
    QCheckBox* ckbMAInclInst;

    // What the user asked the notes and letters to do.
    enum class ExitAction {
        IntakeNote,
        InterimNote,
        CancelNote,
        SubmitNote,
        DischargeNote,    // "D&/C Note"
        ComposeDischarge, // "&View/Edit" of the discharge note
        CloseDischarge,   // "X"
        DischargeEdited,  // the destination, the person, the date or the reason lines
        SignNote,         // "&Sign Note": the signature field is shown
        CompletedVisitLetter,
        MissedAppointmentLetter,
        MedsChanged,
        NoMedChange,
        HoldTicked,
        TakeTicked,
        WeeklyTicked,
        DoseBoxUnticked,
        LetterOk,
        LetterPreview,
        LetterClose,
        MissedPreview,
        MissedClose,
    };

    // Width of the return group when appointment times are off.
    static constexpr int kReturnGroupNarrowWidth = 220;

    // Shows the return date, the draw-day restrictions, the lab orders and the encounter
    // group as the visit and the clinic's parameters have them; showing reports nothing back.
    void Show(const VisitDraft& visit);
    // Writes the page's values into the visit.
    void Store(VisitDraft& visit) const;
    // A new patient: the next draw date is required.
    void ShowNewPatient();
    // For a screen reader: the no-draw days become a Tab stop when there are some.
    void SetTextTabStops();
    // No stored return date: there is no missed appointment to write about.
    void DisableMissedAppointmentLetter();

    // The signature code as typed; it is read for the checks and the signature only.
    QString SignatureCode() const;
    void ClearSignature();
    // Where the focus goes once the window has carried out an action.
    void Settle(ExitAction done, const VisitDraft& visit);

    // Enables or disables a group and every control in it.
    static void EnableChildControls(QWidget* group, bool enabled);

signals:
    // The user changed a value (Store takes it).
    void Edited();
    void Acted(TExitPage::ExitAction action);
    // A discharge reason box ticked or unticked by the user.
    void DischargeReasonToggled(DischargeReason reason, bool ticked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildNoteEditor();
    void BuildLetters();
    void ShowNote(const VisitDraft& visit);
    void ShowDischargeNote(const VisitDraft& visit);
    void ShowLetters(const VisitDraft& visit);
    QList<QRadioButton*> VisitButtons() const;
    bool m_showing = false;
};
