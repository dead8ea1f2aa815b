#pragma once

#include "flowsheet.h"

#include <QWidget>

#include <QDate>
#include <QStringList>

#include <functional>

struct EntryEditForm;

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTableView;
class TFlowsheetGridModel;

// Flowsheet tab: the grid of earlier visits (stgAC), the selected row's comments or
// complications, and the way into editing.
class TFlowsheetPage : public QWidget {
    Q_OBJECT
public:
    explicit TFlowsheetPage(QWidget* parent = nullptr);

    QLabel* lblACAct;
    QTableView* stgAC;
    QScrollArea* sbxComm;
    QLabel* lblFS;
    QPlainTextEdit* memComm;
    QPushButton* btnEdit;

    // Editing a filed entry (shown once a row is chosen in edit mode).
    QGroupBox* gbxEdit;
    QDateEdit* dtpEdit;
    QLineEdit* edtEditINR;
    QLineEdit* edtPN;
    QLineEdit* edtTWD;
    QPlainTextEdit* memEDIT;
    QLabel* lblEditDuz;
    QCheckBox* ckbEditDel;
    QCheckBox* ckbEditCompR;
    QPushButton* btnEditOK;
    QPushButton* btnEditCan;

    // "&Edit" / "Edit &Complete": edit mode on or off.
    void btnEditClick();
    bool InEditMode() const;
    // Shows grid row `row`'s entry in the edit group with the comments to edit.
    void ShowEditEntry(int row, const FlowsheetEntry& entry, const QStringList& comments);
    // The edit group's values.
    EntryEditForm EditForm() const;
    // Grid row `row` shows its entry again (after an edit), with its comments.
    void ShowEditedRow(int row);
    // Deleting: the entry's date, and the fields and comments emptied.
    void PrepareDelete(const QDate& rowDate);
    void UntickDelete();
    // Leaves edit mode and closes the edit group (after "&OK" or "&Cancel").
    void btnEditCanClick();

    // Shows the flowsheet in the grid and scrolls the newest entries into view. The grid reads
    // its cells from `flow` as it shows them: `flow` must outlive the page or the next call.
    void ShowFlowsheet(const Flowsheet& flow);
    // The text of a grid cell (row 0 is the first entry's).
    QString CellText(int row, int column) const;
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
    // The edit group's "&OK", and "&Delete Entire Entry" ticked by the user.
    void EditApplyClicked();
    void EditDeleteTicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ScrollToTopRow();
    void SetEditMode(bool on);
    TFlowsheetGridModel* m_grid; // also holds the flowsheet shown
    bool m_showingRows = false;
    std::function<bool()> m_dosingChangeOpen;
    int m_topRow = -1;
    bool m_pressOnCurrent = false;
    bool m_unticking = false;
};

inline constexpr const char* kNoFlowsheetEntriesText =
    "This tab is designed for editing existing flowsheet entries,\r\nbut none are yet available "
    "for this patient.\r\n\r\nPlease use the Enter Information tab to create an initial entry.";
inline constexpr const char* kNoFlowsheetEntriesTitle = "No Flowsheet Entries";
