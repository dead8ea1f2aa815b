#pragma once

#include "flowsheet.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;

// Flowsheet tab: the grid of earlier visits (stgAC), the selected row's comments or
// complications, and the way into editing.
class TFlowsheetPage : public QWidget {
    Q_OBJECT
public:
    explicit TFlowsheetPage(QWidget* parent = nullptr);

    QLabel* lblACAct;
    QTableWidget* stgAC;
    QScrollArea* sbxComm;
    QLabel* lblFS;
    QPlainTextEdit* memComm;
    QPushButton* btnEdit;

    // Fills the grid from the flowsheet and scrolls the newest entries into view. The page
    // reads the rows' lines from `flow`, which must outlive it or the next call.
    void ShowFlowsheet(const Flowsheet& flow);
    // A new patient has no comments to show.
    void ShowNewPatient();
    // Whether a change of the daily dosing is still open (leaving the tab is then refused).
    void SetDosingChangeOpen(std::function<bool()> open) { m_dosingChangeOpen = std::move(open); }
    // For a screen reader: the static texts become Tab stops.
    void SetTextTabStops();

    // Grid row `row` counts the header row as 0 (data rows start at 1).
    void stgACSelectCell(int column, int row);
    void tsFlowShow();
    // Returns false when the tab must stay (a dosing change is still open).
    bool tsFlowExit();
    // The first data row in view, counting the header row as 0.
    int TopVisibleGridRow() const;

signals:
    // A row was selected while the heading reads "EDIT MODE".
    void EditEntrySelected(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ScrollToTopRow();
    const Flowsheet* m_flow = nullptr;
    std::function<bool()> m_dosingChangeOpen;
    int m_topRow = -1;
    bool m_pressOnCurrent = false;
};

inline constexpr const char* kNoFlowsheetEntriesText =
    "This tab is designed for editing existing flowsheet entries,\r\nbut none are yet available "
    "for this patient.\r\n\r\nPlease use the Enter Information tab to create an initial entry.";
inline constexpr const char* kNoFlowsheetEntriesTitle = "No Flowsheet Entries";
