/*
 * Lets the user pick one division from a sorted list and returns its index in the caller's own
 * list. SelectDivision fills the form, runs it modally and reads the choice afterwards. Since
 * sorting changes the rows, every line carries its original index, and that index, not the row, is
 * what comes back.
 */
#include "seldiv.h"

#include "messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TSelDivForm::TSelDivForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelDivForm"));
    setWindowTitle(QStringLiteral("Select Division"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(380, 300);

    lblMessage = new QLabel(QStringLiteral("Must Select Division To Continue Signon!"), this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lstDivisions = new QListWidget(this);
    lstDivisions->setObjectName(QStringLiteral("lstDivisions"));
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps "&OK" the default button even while this one has the focus.
    btnCancel->setAutoDefault(false);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoDefault(false);

    connect(btnOK, &QPushButton::clicked, this, &TSelDivForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TSelDivForm::btnHelpClick);
    // A double click selects the line first, so it can share the handler of "&OK".
    connect(lstDivisions, &QListWidget::itemDoubleClicked, this, &TSelDivForm::btnOKClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(lstDivisions, 1);
    layout->addLayout(buttons);
}

void TSelDivForm::SetDivisions(const QList<TDivision>& divisions, int defaultIndex) {
    // Sorted without regard to case; each line keeps its index into the divisions.
    QList<int> order;
    for (int i = 0; i < divisions.size(); ++i)
        order << i;
    // Sorts indices rather than the divisions themselves. With "(2) Beta" at 0 and "(1) Alpha" at
    // 1 the order becomes 1, 0. The sort is stable, so entries differing only in case keep the
    // caller's order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return divisions[a].Display().compare(divisions[b].Display(), Qt::CaseInsensitive) < 0;
    });
    lstDivisions->clear();
    for (int i : order) {
        auto* item = new QListWidgetItem(divisions[i].Display());
        // In that example the first row stores 1, which is what choosing it returns.
        item->setData(Qt::UserRole, i);
        lstDivisions->addItem(item);
        // Compares the original index, not the row, so the default follows its division to
        // wherever sorting put it.
        if (i == defaultIndex) lstDivisions->setCurrentItem(item);
    }
    // A negative default leaves no line current, so the user has to choose one.
    if (defaultIndex < 0) lstDivisions->setCurrentRow(-1);
}

// Goes by the selection and closes the form only when there is one; otherwise it warns and leaves
// the form open. This is the only place that sets m_chosen.
void TSelDivForm::btnOKClick() {
    const QList<QListWidgetItem*> selected = lstDivisions->selectedItems();
    if (selected.isEmpty()) {
        ShowMessageBox(QStringLiteral("A Division was not selected!"),
                       QStringLiteral("Select Division"), MB_OK | MB_ICONWARNING);
        return;
    }
    m_chosen = selected.first()->data(Qt::UserRole).toInt();
    accept();
}

void TSelDivForm::btnHelpClick() {
    ShowMessageBox(QStringLiteral("Select a division from the list and click OK.  A division must "
                                  "be selected in order to continue with your signon.  To abort "
                                  "process click on Cancel but signon will NOT be completed."),
                   QStringLiteral("Select Division"), MB_OK | MB_ICONINFORMATION);
}

int SelectDivision(const QList<TDivision>& divisions, int defaultIndex) {
    TSelDivForm form;
    form.SetDivisions(divisions, defaultIndex);
    form.raise();
    form.activateWindow();
    // Cancel and Escape both end here as -1, which can never be a valid index.
    if (form.exec() != QDialog::Accepted) return -1;
    return form.ChosenIndex();
}
