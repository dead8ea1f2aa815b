#pragma once

#include "signonvalues.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TfrmSignon;

// "Configuration Selection Question" with "OK" and "NO"; true for "OK".
bool AskConfigurationQuestion(const QString& question, QWidget* parent = nullptr);

// "Sign-on Properties".
class TfrmSignonProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignonProperties(QWidget* parent = nullptr);

    QGroupBox* rgrWindowPosition;
    QRadioButton* rbPosCenter;
    QRadioButton* rbPosCurrent;
    QRadioButton* rbPosRemember;
    QGroupBox* rgrWindowSize;
    QRadioButton* rbSizeNormal;
    QRadioButton* rbSizeCurrent;
    QRadioButton* rbSizeRemember;
    QGroupBox* gbxIntroText;
    QGroupBox* rgrBackgroundColor;
    QRadioButton* rbBackCurrent;
    QRadioButton* rbBackSelectNew;
    QPushButton* btnChangeFont;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnDefaults;
    QPushButton* btnHelp;

    QButtonGroup* PositionGroup;
    QButtonGroup* SizeGroup;
};

// Runs the properties dialog for the sign-on window and holds the choices made in it.
class TSignonConfiguration {
public:
    // Loads the values, shows the dialog modally and applies "OK" / "&Defaults". True for "OK".
    bool ShowModal(TfrmSignon* window);

    TSignonChoices Choices;

private:
    void BackgroundSelectNew(QWidget* parent);
    void ChangeFont(QWidget* parent);
    void ApplyToWindow(TfrmSignon* window);
};
