#pragma once

#include <QFrame>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
struct DischargeEntry;
enum class DischargeReason;

// The discharge note's reasons panel: four boxes that exclude each other, with the fields each
// needs. It shows the visit's discharge values and reports the user's changes; the rules of the
// boxes run on the visit (discharge.h).
class TDischargeReasons : public QFrame {
    Q_OBJECT
public:
    explicit TDischargeReasons(QWidget* parent = nullptr);

    static constexpr int kRestHeight = 102;

    QLabel* lblDCTop;
    QCheckBox* ckbPMove;
    QLineEdit* edtPMove;
    QCheckBox* ckbPViol;
    QCheckBox* ckbPtDC;
    QLineEdit* edtPDC;
    QLabel* lblDCOn;
    QDateEdit* dtpDC;
    QLabel* lblDCFor;
    QPlainTextEdit* memDC;
    QCheckBox* ckbOther;

    void Show(const DischargeEntry& d);
    void Store(DischargeEntry& d) const;

signals:
    // A box ticked or unticked by the user.
    void ReasonToggled(DischargeReason reason, bool ticked);
    // The destination, the person, the date or the reason lines changed.
    void Edited();

private:
    bool m_showing = false;
};
