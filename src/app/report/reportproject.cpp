/*
 * Loads a report template, fills it with parameters and sends the pages to a printer, a preview or
 * a PDF file. RunReport does this once from a path, while ReportProject keeps the template and
 * parameters between runs; both end in Run, which checks for faults and settles the destination
 * before Output paints. A fault is shown to the user and returned as the outcome's error, whereas
 * a cancelled dialog returns no error text.
 */
#include "reportproject.h"

#include "messagebox.h"
#include "reportrender.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <memory>

namespace {

// The outcome's output flag is left at its default, so callers see a failed run along with the
// text already shown.
ReportOutcome Fault(const QString& text) {
    ShowMessageBox(text, QString::fromLatin1(kReportErrorCaption), MB_OK | MB_ICONSTOP);
    ReportOutcome out;
    out.error = text;
    return out;
}

// "Report Status": the page being generated or printed, while the pages are painted.
class StatusWindow : public QDialog {
public:
    StatusWindow(const QString& pattern, QWidget* parent) : QDialog(parent), m_pattern(pattern) {
        setWindowTitle(QStringLiteral("Report Status"));
        m_label = new QLabel(this);
        m_label->setObjectName(QStringLiteral("lblStatus"));
        m_label->setMinimumWidth(220);
        m_label->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
    }
    void Page(int page) {
        // The replacement works on a copy, so the pattern keeps its %p for the next page.
        m_label->setText(QString(m_pattern).replace(QLatin1String("%p"), QString::number(page)));
        // The window appears with the first page, so a run that fails before painting never shows
        // it.
        if (!isVisible()) show();
        m_label->repaint();
        // Painting keeps the event loop busy, so pending events are handled here to keep the
        // window drawn. User input is held back so that a click cannot start something else in the
        // middle of the run.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QString m_pattern;
    QLabel* m_label;
};

// Finds a free name instead of overwriting: with letter.pdf and letter-2.pdf present, the name
// "letter" gives letter-3.pdf.
QString NextFileIn(const QString& folder, const QString& name) {
    const QDir dir(folder);
    QString file = dir.absoluteFilePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(name).arg(n));
    return file;
}

ReportOutcome Output(const ReportDocument& doc, ReportDestination destination, const QString& file,
                     bool showStatus, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(kReportJobTitle));
    printer.setCreator(QApplication::applicationName());
    // Has to come before painting starts, and serves all three destinations.
    ApplyPageSetup(doc, printer);
    ReportOutcome out;

    if (destination == ReportDestination::Preview) {
        QPrintPreviewDialog preview(&printer, parent);
        preview.setObjectName(QStringLiteral("frmReportPreview"));
        preview.setWindowTitle(QStringLiteral("Report Preview"));
        if (const QScreen* screen = preview.screen()) {
            // On an available area of 1920 by 1000 the preview opens at 900 by 900; on a narrower
            // screen it takes the full width.
            const QRect area = screen->availableGeometry();
            preview.resize(qMin(area.width(), 900), area.height() * 9 / 10);
        }
        // The dialog may ask for painting more than once, so pages holds the count of the latest
        // pass. The references captured stay valid because exec returns before the locals go.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&](QPrinter* p) { out.pages = RenderReport(doc, *p); });
        preview.exec();
        // For a preview, output means that pages were painted, not that the user printed them.
        out.output = out.pages > 0;
        return out;
    }

    QString pattern = QString::fromLatin1(kGeneratingPageText);
    if (destination == ReportDestination::PdfFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        QPrintDialog dialog(&printer, parent);
        // Cancelling is not a fault: the outcome goes back with no pages, no error and no message.
        if (dialog.exec() != QDialog::Accepted) return out;
        pattern = QString::fromLatin1(kPrintingPageText);
    }
    std::unique_ptr<StatusWindow> status;
    if (showStatus) status = std::make_unique<StatusWindow>(pattern, parent);
    out.pages = RenderReport(doc, printer, [&](int page) {
        if (status) status->Page(page);
    });
    // Closes the status window before a fault message can appear over it.
    status.reset();
    // A page count of zero is how a failed start shows itself, for the file and the printer alike.
    if (out.pages == 0) {
        return Fault(destination == ReportDestination::PdfFile
                         ? QStringLiteral("The PDF file \"%1\" could not be written.").arg(file)
                         : QStringLiteral("The printer \"%1\" could not be started.")
                               .arg(printer.printerName()));
    }
    out.output = true;
    if (destination == ReportDestination::PdfFile) out.file = file;
    return out;
}

// Fills the loaded template and sends it where the target says.
ReportOutcome Run(const ReportTemplate& report, const QString& path, const QString& name,
                  const ReportParams& params, const OutputTarget& target, QWidget* parent) {
    if (!report.Error().isEmpty()) return Fault(report.Error());
    // The caller's report name wins; an empty one means the template's own.
    const QString run = name.isEmpty() ? report.ReportName() : name;
    QString error = ReportRunError(report, path, run, params);
    const ReportDocument doc = Fill(report, params);
    if (error.isEmpty()) error = ReportResourceError(doc);
    if (!error.isEmpty()) return Fault(error);

    const QString folder = qEnvironmentVariable(kReportPdfFolderVariable);
    // The folder variable overrides the printer, the preview and the question to the user, so such
    // a run opens no dialog for a destination. Only a PDF target that already names its file goes
    // past it.
    const bool named =
        target.destination == ReportDestination::PdfFile && !target.pdfFile.isEmpty();
    if (!folder.isEmpty() && !named) {
        // mkpath also succeeds when the folder is already there, so only a real failure ends the
        // run.
        if (!QDir().mkpath(folder))
            return Fault(
                QStringLiteral("The folder \"%1\" for the reports' PDF files could not be made.")
                    .arg(folder));
        return Output(doc, ReportDestination::PdfFile, NextFileIn(folder, run), false, parent);
    }

    ReportDestination destination = target.destination;
    if (destination == ReportDestination::Ask) {
        OutputOptionsDialog options(target.askDefault, parent);
        if (options.exec() != QDialog::Accepted) return {};
        destination = options.Destination();
    }
    // The target's file name counts only if the target itself asked for a PDF. When the user picks
    // PDF in the options dialog, the name is empty here and the save dialog follows.
    QString file = target.destination == ReportDestination::PdfFile ? target.pdfFile : QString();
    if (destination == ReportDestination::PdfFile && file.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The suggested file name is the filled document's title, or the report name if it has
        // none.
        const QString base = doc.title.isEmpty() ? run : doc.title;
        QFileDialog save(parent, QStringLiteral("Save Report as PDF"),
                         QDir(documents).filePath(base + QStringLiteral(".pdf")),
                         QStringLiteral("PDF files (*.pdf)"));
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setDefaultSuffix(QStringLiteral("pdf"));
        if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return {};
        file = save.selectedFiles().first();
    }
    return Output(doc, destination, file, target.showStatus, parent);
}

} // namespace

ReportOutcome RunReport(const QString& templatePath, const ReportParams& params,
                        const OutputTarget& target, QWidget* parent, const QString& reportName) {
    return Run(ReportTemplate::Load(templatePath), templatePath, reportName, params, target,
               parent);
}

ReportProject::ReportProject(QWidget* parent) : m_parent(parent) {}

// Drops the values only; a loaded template stays open for the next run.
void ReportProject::ClearParams() {
    m_params.clear();
}

// A new path closes the project and so discards the parameters. Set the file first and the
// parameters after it; setting the same path again keeps everything.
void ReportProject::SetProjectFile(const QString& path) {
    if (path != m_file) Close();
    m_file = path;
}

// Does nothing when already open. After a failure a direct call tries the file again.
bool ReportProject::Open() {
    if (m_state == State::Open) return true;
    m_template = ReportTemplate::Load(m_file);
    if (!m_template.Error().isEmpty()) {
        m_state = State::Failed;
        m_last = Fault(m_template.Error());
        return false;
    }
    m_state = State::Open;
    return true;
}

void ReportProject::SetParam(const QString& name, const QString& value) {
    m_params.insert(name, value);
}

// Also clears a failed state, so the next run loads the file again. The last outcome is kept.
void ReportProject::Close() {
    m_state = State::Closed;
    m_template = ReportTemplate();
    m_params.clear();
}

bool ReportProject::ExecuteReport(const QString& name) {
    // The template's fault was already shown by Open, so it is not shown again, and the last
    // outcome still holds its text. Close or a successful Open ends this state.
    if (m_state == State::Failed) return false;
    m_last = {};
    if (m_state == State::Closed && !Open()) return false;
    OutputTarget target;
    // With AllowSetup the user is asked and DefaultDestination is only the choice marked at first;
    // without it the report goes straight there.
    target.destination = AllowSetup ? ReportDestination::Ask : DefaultDestination;
    target.askDefault = DefaultDestination;
    m_last = Run(m_template, m_file, name, m_params, target, m_parent);
    return m_last.output;
}

OutputOptionsDialog::OutputOptionsDialog(ReportDestination initial, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Output Options"));
    auto* group = new QGroupBox(QStringLiteral("Report Destination"), this);
    rbPrinter = new QRadioButton(QStringLiteral("P&rinter"), group);
    rbPreview = new QRadioButton(QStringLiteral("Pre&view"), group);
    rbFile = new QRadioButton(QStringLiteral("PDF &file"), group);
    rbPrinter->setObjectName(QStringLiteral("rbPrinter"));
    rbPreview->setObjectName(QStringLiteral("rbPreview"));
    rbFile->setObjectName(QStringLiteral("rbFile"));
    auto* choices = new QVBoxLayout(group);
    choices->addWidget(rbPrinter);
    choices->addWidget(rbPreview);
    choices->addWidget(rbFile);
    switch (initial) {
    // Ask has no button of its own, so it starts on the printer.
    case ReportDestination::Ask:
    case ReportDestination::Printer:
        rbPrinter->setChecked(true);
        break;
    case ReportDestination::Preview:
        rbPreview->setChecked(true);
        break;
    case ReportDestination::PdfFile:
        rbFile->setChecked(true);
        break;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// Never returns Ask, so Run has a real destination once the dialog is accepted.
ReportDestination OutputOptionsDialog::Destination() const {
    if (rbPreview->isChecked()) return ReportDestination::Preview;
    if (rbFile->isChecked()) return ReportDestination::PdfFile;
    return ReportDestination::Printer;
}
