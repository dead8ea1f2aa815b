#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;
class TComplicationsPage;
class TNewEntryPage;
class TOutsideLabPage;

// "Enter Information" tab: the inner page control pcInfo.
class TEnterInformationPage : public QWidget {
    Q_OBJECT
public:
    explicit TEnterInformationPage(QWidget* parent = nullptr);

    QTabWidget* pcInfo;
    TOutsideLabPage* tsOLD;
    TNewEntryPage* tsNewFSEntry;
    TComplicationsPage* tsComplications;
    QWidget* tsHidden; // its tab is not shown
    QLabel* lblEntryComplete;

    // Shows a page of pcInfo (the hidden one too).
    void ShowPage(QWidget* page);
};
