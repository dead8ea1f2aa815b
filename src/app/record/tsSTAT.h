#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TClinicQueries;
class TUnlockPanel;

// Utilities tab: clinic statistics and the unlock utility.
class TUtilitiesPage : public QWidget {
    Q_OBJECT
public:
    explicit TUtilitiesPage(QWidget* parent = nullptr);

    TClinicQueries* Queries;
    QLabel* lblUnlock;
    QPushButton* btnUnlock;
    TUnlockPanel* pnlPtLookUp;

    void btnUnlockClick();
};
