#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Complications" page of the Enter Information tab.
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
};
