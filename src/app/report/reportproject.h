#pragma once

// The letters' report engine: a report file (a letter template of the site), named text
// parameters, and a run that sends the filled report to the printer, a preview or a PDF file.
//
// One call does it all:
//   RunReport(folder + "MAppt.rav", params, OutputTarget{}, mainWindow, "rptNoShow");
// or, step by step on a ReportProject:
//   project.ClearParams();                       // forget earlier values
//   project.SetProjectFile(folder + "MAppt.rav");
//   project.Open();                              // a missing or faulty file is reported here
//   project.SetParam("X", "Ms. Ann Smith");      // each parameter by name
//   project.ExecuteReport("rptNoShow");          // asks for the output, then prints
//   project.Close();                             // also forgets the parameters
//
// Every fault (missing or faulty file, a file without the named report, a parameter the report
// does not take, one it needs that was not set, an unreadable image, output that cannot be
// written) is told to the user through ShowMessageBox, and nothing is output.
//
// With the environment variable KALVERA_REPORT_PDF_DIR set, every report that would go to the
// printer, a preview or a PDF file the user names is written as a PDF file into that folder
// (made when missing) without any dialog: "VComp.pdf", then "VComp-2.pdf" and so on. Tests and
// workstations without a printer use it.

#include "reporttemplate.h"

#include <QDialog>
#include <QPointer>

class QRadioButton;
class QWidget;

// Ask: "Output Options" lets the user choose one of the others.
enum class ReportDestination { Ask, Printer, Preview, PdfFile };

inline constexpr const char* kReportPdfFolderVariable = "KALVERA_REPORT_PDF_DIR";
inline constexpr const char* kReportErrorCaption = "Report Error";
inline constexpr const char* kReportJobTitle = "ReportPrinter Report";
inline constexpr const char* kGeneratingPageText = "Generating page %p";
inline constexpr const char* kPrintingPageText = "Printing page %p";

struct OutputTarget {
    ReportDestination destination = ReportDestination::Ask;
    // PdfFile: the file written; when empty the user names it in a save dialog.
    QString pdfFile;
    // Ask: the choice "Output Options" starts with.
    ReportDestination askDefault = ReportDestination::Printer;
    // "Report Status" shows the page being generated or printed.
    bool showStatus = true;

    static OutputTarget Pdf(const QString& file) {
        return {ReportDestination::PdfFile, file, ReportDestination::Printer, false};
    }
};

struct ReportOutcome {
    bool output = false; // pages reached the printer, the preview or the file
    QString error;       // the fault told to the user; empty when output or cancelled
    QString file;        // the PDF file written
    int pages = 0;
};

// Loads the template, checks the parameters, fills it and outputs it. `reportName`, when not
// empty, must be the report the file holds. Dialogs open over `parent`.
ReportOutcome RunReport(const QString& templatePath, const ReportParams& params,
                        const OutputTarget& target, QWidget* parent = nullptr,
                        const QString& reportName = QString());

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

    // What the last run did; its file is empty after printing or a preview.
    const ReportOutcome& LastOutcome() const { return m_last; }
    const QString& LastOutputFile() const { return m_last.file; }

    // System settings: where a run goes, and whether the user is asked first ("Output
    // Options"), with the default destination chosen.
    ReportDestination DefaultDestination = ReportDestination::Printer;
    bool AllowSetup = true;

private:
    enum class State { Closed, Open, Failed };

    QPointer<QWidget> m_parent;
    QString m_file;
    State m_state = State::Closed;
    ReportTemplate m_template;
    ReportParams m_params;
    ReportOutcome m_last;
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
