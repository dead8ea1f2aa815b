#pragma once

#include <QFrame>

class QComboBox;
class TQVComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
struct VisitDraft;

// The header of the main window (pnlTop): the patient's identity, clinic, indication and goal,
// contact details, the last INR and the record's flags. It shows the visit's values and keeps
// the clinic, indication and goal boxes with their two small entry panels and their checks;
// what the user chooses is reported through its signals.
class THeaderPanel : public QFrame {
    Q_OBJECT
public:
    explicit THeaderPanel(QWidget* parent = nullptr);

    QLabel* lblPname;
    QLabel* lblSSN;
    QLabel* lblComplex;
    QLabel* lblTemp;

    QLabel* lblSiteName;
    TQVComboBox* cbxSite;
    QLabel* lblAutoPrimIndicCap;
    QLabel* lblAutoPrimIndic;
    QLabel* lblIndication;
    TQVComboBox* cbxIndic;
    QLabel* lblINRGoal;
    QComboBox* cbxINRGoal;

    // Last INR.
    QFrame* pnlINR;
    QLabel* lblLastINR;
    QLabel* lblINRval;
    QLabel* lblINRdt;

    // Contact details and, in the same place, the two small entry panels.
    QGroupBox* gbxContactInfo;
    QLabel* lblSadr1;
    QLabel* lblSadr2;
    QLabel* lblSadr3;
    QLabel* lblCSZ;
    QLabel* lblHfone;
    QLabel* lblWfone;

    QGroupBox* gbxICD;
    QLabel* lblNIndic;
    QLineEdit* edtNIndic;
    QLabel* lblNICD9;
    QLineEdit* edtNICD9;
    QPushButton* btnNIOK;
    QPushButton* btnNIClose;

    QGroupBox* gbxINRset;
    QLabel* lblMin;
    QLineEdit* edtMin;
    QLabel* lblMax;
    QLineEdit* edtMax;
    QPushButton* btnNGOK;
    QPushButton* btnNGClose;

    // Flags.
    QLabel* lblMSG;
    QLabel* lblSign;
    QScrollArea* sbxPMsg;
    QLabel* lblPMsg;

    // The indication items the box carries before the server's list replaces them.
    static QStringList DesignIndications();
    static QStringList GoalItems();

    // Shows the visit's values: identity, contact, last INR, indication and goal, the flags and
    // the clinic's captions. Showing reports nothing back.
    void Show(const VisitDraft& visit);

    // The clinics ("name^id"); with `selectFirst` the first is chosen. Reports no choice.
    void SetClinics(const QStringList& items, bool selectFirst);
    // Chooses the clinic whose name is `name`, when one is listed. Reports no choice.
    void SelectClinicNamed(const QString& name);
    // Shows the clinic of that identifier again (none when it is not listed). Reports no
    // choice.
    void SelectClinicId(const QString& clinicId);
    // The indication items ("text^code"); the text shown stays.
    void SetIndications(const QStringList& items);
    // A new patient's required boxes: yellow, and "* " before their labels.
    void MarkRequiredFields();
    // Paints the Last INR panel against the goal (nothing for a value or goal it cannot read).
    void ColourLastINR(const QString& value, const QString& goal);
    // False, with "Must have a Clinic selected to proceed." and the focus in the clinic box,
    // when no clinic is chosen.
    bool RequireClinic();
    void FocusClinic();
    // For a screen reader: the static texts become Tab stops (the empty ones do not).
    void SetTextTabStops();

    // The boxes' actions. cbxSiteSelect reports the clinic chosen (Enter, a click in the list,
    // leaving the box) when it differs from the one shown before.
    void cbxSiteSelect();
    bool cbxSiteExit();
    void cbxIndicChange();
    bool cbxIndicExit();
    void btnNIOKClick();
    void btnNICloseClick();
    void cbxINRGoalChange();
    void cbxINRGoalCloseUp();
    bool cbxINRGoalExit();
    void btnNGOKClick();
    void btnNGCloseClick();

signals:
    // The user chose a clinic (its identifier, the item's second piece).
    void ClinicChosen(const QString& clinicId);
    // The indication box's text changed; the indication's code was chosen or cleared.
    void IndicationChanged(const QString& text);
    void IndicationCodeChosen(const QString& code);
    // The goal box's text changed (chosen, typed or set as an "Other" range).
    void GoalChanged(const QString& goal);
    // The indication or goal box was clicked.
    void Clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FocusChanged(QWidget* old, QWidget* now);
    bool m_showing = false;
    bool m_newPatient = false;
    bool m_required = false;
    QString m_clinicId; // the clinic chosen or shown last
};
