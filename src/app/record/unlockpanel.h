#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class TQVComboBox;

// The unlock utility's panel (pnlPtLookUp): the locked records listed by "QVZT1 GETPT", and
// "&Unlock" releasing the chosen one with "QVZT1 UNLOCK" (never the one this window holds).
// Hidden until "U&nlock" opens it.
class TUnlockPanel : public QFrame {
    Q_OBJECT
public:
    explicit TUnlockPanel(QWidget* parent = nullptr);

    QLabel* lblLU;
    QLabel* lblLast4;
    TQVComboBox* orbxPTlU;
    QPushButton* btnUnlockRec;
    QPushButton* btnCancelUnlock;

    // "U&nlock": shows the panel with the locked records and focuses the list.
    void Open();
    void btnUnlockRecClick();
    void btnCancelUnlockClick();
    void orbxPTlUEnter();
    // The refusal to release the record this window holds.
    static QString OwnRecordText(const QString& patientName);
};

inline constexpr const char* kNothingToUnlockText = "There is no locked record to unlock.";
inline constexpr const char* kChooseRecordText =
    "Please choose the patient whose record you wish to unlock.";
inline constexpr const char* kNothingToUnlockTitle = "Unlock Record";
