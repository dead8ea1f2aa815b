#include "reportproject.h"

#include "messagebox.h"
#include "reportrender.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

void Fault(const QString& text) {
    ShowMessageBox(text, QString::fromLatin1(kReportErrorCaption), MB_OK | MB_ICONSTOP);
}

// "Report Status": the page being generated or printed, while the pages are painted.
class StatusWindow : public QDialog {
public:
    StatusWindow(const QString& pattern, QWidget* parent) : QDialog(parent), m_pattern(pattern) {
        setWindowTitle(QStringLiteral("Report Status"));
        m_label = new QLabel(this);
        m_label->setMinimumWidth(220);
        m_label->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
    }
    void Page(int page) {
        m_label->setText(QString(m_pattern).replace(QLatin1String("%p"), QString::number(page)));
        if (!isVisible()) {
            show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        m_label->repaint();
    }

private:
    QString m_pattern;
    QLabel* m_label;
};

} // namespace

ReportProject::ReportProject(QWidget* parent) : m_parent(parent) {}

void ReportProject::ClearParams() {
    m_params.clear();
}

void ReportProject::SetProjectFile(const QString& path) {
    if (path != m_file) Close();
    m_file = path;
}

bool ReportProject::Open() {
    if (m_state == State::Open) return true;
    m_template = ReportTemplate::Load(m_file);
    if (!m_template.Error().isEmpty()) {
        m_state = State::Failed;
        Fault(m_template.Error());
        return false;
    }
    m_state = State::Open;
    return true;
}

void ReportProject::SetParam(const QString& name, const QString& value) {
    m_params.insert(name, value);
}

void ReportProject::Close() {
    m_state = State::Closed;
    m_template = ReportTemplate();
    m_params.clear();
}

bool ReportProject::ExecuteReport(const QString& name) {
    m_lastFile.clear();
    if (m_state == State::Failed || (m_state == State::Closed && !Open())) return false;
    QString error = ReportRunError(m_template, m_file, name, m_params);
    const ReportDocument doc = Fill(m_template, m_params);
    if (error.isEmpty()) error = ReportResourceError(doc);
    if (!error.isEmpty()) {
        Fault(error);
        return false;
    }

    const QString folder = qEnvironmentVariable(kReportPdfFolderVariable);
    if (!folder.isEmpty()) {
        if (!QDir().mkpath(folder)) {
            Fault(QStringLiteral("The folder \"%1\" for the reports' PDF files could not be made.")
                      .arg(folder));
            return false;
        }
        return Output(doc, ReportDestination::PdfFile, NextFileIn(folder, name), false);
    }

    ReportDestination destination = DefaultDestination;
    if (AllowSetup) {
        OutputOptionsDialog options(destination, m_parent);
        if (options.exec() != QDialog::Accepted) return false;
        destination = options.Destination();
    }
    QString file;
    if (destination == ReportDestination::PdfFile) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString base = doc.title.isEmpty() ? name : doc.title;
        QFileDialog save(m_parent, QStringLiteral("Save Report as PDF"),
                         QDir(documents).filePath(base + QStringLiteral(".pdf")),
                         QStringLiteral("PDF files (*.pdf)"));
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.setDefaultSuffix(QStringLiteral("pdf"));
        if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return false;
        file = save.selectedFiles().first();
    }
    return Output(doc, destination, file, true);
}

bool ReportProject::Output(const ReportDocument& doc, ReportDestination destination,
                           const QString& file, bool showStatus) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(kReportJobTitle));
    printer.setCreator(QApplication::applicationName());
    ApplyPageSetup(doc, printer);

    if (destination == ReportDestination::Preview) {
        QPrintPreviewDialog preview(&printer, m_parent);
        preview.setWindowTitle(QStringLiteral("Report Preview"));
        if (const QScreen* screen = preview.screen()) {
            const QRect area = screen->availableGeometry();
            preview.resize(qMin(area.width(), 900), area.height() * 9 / 10);
        }
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&doc](QPrinter* p) { RenderReport(doc, *p); });
        preview.exec();
        return true;
    }

    QString pattern = QString::fromLatin1(kGeneratingPageText);
    if (destination == ReportDestination::PdfFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        QPrintDialog dialog(&printer, m_parent);
        if (dialog.exec() != QDialog::Accepted) return false;
        pattern = QString::fromLatin1(kPrintingPageText);
    }
    std::unique_ptr<StatusWindow> status;
    if (showStatus) status = std::make_unique<StatusWindow>(pattern, m_parent);
    const int pages = RenderReport(doc, printer, [&](int page) {
        if (status) status->Page(page);
    });
    status.reset();
    if (pages == 0) {
        Fault(destination == ReportDestination::PdfFile
                  ? QStringLiteral("The PDF file \"%1\" could not be written.").arg(file)
                  : QStringLiteral("The printer \"%1\" could not be started.")
                        .arg(printer.printerName()));
        return false;
    }
    if (destination == ReportDestination::PdfFile) m_lastFile = file;
    return true;
}

QString ReportProject::NextFileIn(const QString& folder, const QString& name) const {
    const QDir dir(folder);
    QString file = dir.absoluteFilePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = dir.absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(name).arg(n));
    return file;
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

ReportDestination OutputOptionsDialog::Destination() const {
    if (rbPreview->isChecked()) return ReportDestination::Preview;
    if (rbFile->isChecked()) return ReportDestination::PdfFile;
    return ReportDestination::Printer;
}
