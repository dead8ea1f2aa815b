#pragma once

// The letters' report engine: a project file (a letter template of the site), named text
// parameters, and a run that sends the filled report to the printer, a preview or a PDF file.
//
// Use, in this order:
//   project.ClearParams();                       // forget earlier values
//   project.SetProjectFile(folder + "MAppt.rav");
//   project.Open();                              // a missing or faulty file is reported here
//   project.SetParam("X", "Ms. Ann Smith");      // each parameter by name
//   project.ExecuteReport("rptNoShow");          // asks for the output, then prints
//   project.Close();                             // also forgets the parameters
//
// Every fault (missing file, a file without the named report, a parameter the report does not
// take, an unreadable image, output that cannot be written) is told to the user through
// ShowMessageBox, and nothing is printed.
//
// With the environment variable KALVERA_REPORT_PDF_DIR set, every report is written as a PDF
// file into that folder (made when missing) without any dialog: "VComp.pdf", then "VComp-2.pdf"
// and so on. Tests and workstations without a printer use it.

#include "reporttemplate.h"

#include <QDialog>
#include <QPointer>

class QRadioButton;
class QWidget;

enum class ReportDestination { Printer, Preview, PdfFile };

inline constexpr const char* kReportPdfFolderVariable = "KALVERA_REPORT_PDF_DIR";
inline constexpr const char* kReportErrorCaption = "Report Error";
inline constexpr const char* kReportJobTitle = "ReportPrinter Report";
inline constexpr const char* kGeneratingPageText = "Generating page %p";
inline constexpr const char* kPrintingPageText = "Printing page %p";

class ReportProject {
public:
    // Dialogs open over `parent` (the main window).
    explicit ReportProject(QWidget* parent = nullptr);

    void ClearParams();
    // Naming another file closes the open project.
    void SetProjectFile(const QString& path);
    const QString& ProjectFile() const { return m_file; }
    // Reads the project file; false (after a message) when it cannot be used.
    bool Open();
    bool IsOpen() const { return m_state == State::Open; }
    void SetParam(const QString& name, const QString& value);
    const ReportParams& Params() const { return m_params; }
    // Fills and outputs the named report; false when nothing was output (a fault, told to the
    // user, or the user cancelled). Opens the project when it is not open; after a failed Open
    // it does nothing more, the fault having been told.
    bool ExecuteReport(const QString& name);
    void Close();

    // The PDF file the last run wrote; empty after printing or a preview.
    const QString& LastOutputFile() const { return m_lastFile; }

    // System settings: where a run goes, and whether the user is asked first ("Output
    // Options"), with the default destination chosen.
    ReportDestination DefaultDestination = ReportDestination::Printer;
    bool AllowSetup = true;

private:
    enum class State { Closed, Open, Failed };
    bool Output(const ReportDocument& doc, ReportDestination destination, const QString& file,
                bool showStatus);
    QString NextFileIn(const QString& folder, const QString& name) const;

    QPointer<QWidget> m_parent;
    QString m_file;
    State m_state = State::Closed;
    ReportTemplate m_template;
    ReportParams m_params;
    QString m_lastFile;
};

// The destination chooser shown before a run.
class OutputOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OutputOptionsDialog(ReportDestination initial, QWidget* parent = nullptr);
    ReportDestination Destination() const;

    QRadioButton* rbPrinter;
    QRadioButton* rbPreview;
    QRadioButton* rbFile;
};
