#pragma once

#include "signon.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

// "Select Division".
class TSelDivForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelDivForm(QWidget* parent = nullptr);
    // Lists "(" + code + ") " + name for each division, sorted, with the default selected.
    void SetDivisions(const QList<TDivision>& divisions, int defaultIndex);
    // The index into the divisions of the chosen line, or -1.
    int ChosenIndex() const { return m_chosen; }

    QLabel* lblMessage;
    QListWidget* lstDivisions;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

public slots:
    void btnOKClick();
    void btnHelpClick();

private:
    int m_chosen = -1;
};

// The division window; the index chosen or -1.
int SelectDivision(const QList<TDivision>& divisions, int defaultIndex);
