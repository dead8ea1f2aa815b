#include "messagebox.h"
#include "reportproject.h"

#include "../record/printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Both folders are build-time macros and are joined straight to file names below, so each value
// has to end in a path separator.
const QString kReports = QStringLiteral(KAL_REPORTS_DIR);
const QString kData = QStringLiteral(KAL_REPORT_TEST_DATA);

// Loads report parameters from a JSON object in the test data folder. Values go through
// toString(), which gives an empty string for anything but a JSON string, so numbers in those
// files must be quoted. A file that does not open fails the test but still yields an empty set.
ReportParams Params(const QString& json) {
    QFile file(kData + json);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << json;
    ReportParams params;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        params.insert(it.key(), it.value().toString());
    return params;
}

// Runs an external program to its end and returns its standard output. The checks are EXPECTs
// because an ASSERT cannot be used in a function that returns a value; after a failure the caller
// still gets whatever was printed.
QByteArray Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // The limit is 60000 ms, one minute. A program that is not installed also ends here, as
    // waitForFinished returns false when the process did not start.
    EXPECT_TRUE(p.waitForFinished(60000)) << program;
    EXPECT_EQ(p.exitCode(), 0) << program << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// The PDF's text as pdftotext lays it out; `page` 0 for all pages.
QString PdfText(const QString& pdf, int page = 0) {
    QStringList args{"-layout", "-enc", "UTF-8"};
    // The same number as first and last page limits the output to that single page.
    if (page > 0) args << "-f" << QString::number(page) << "-l" << QString::number(page);
    // The final "-" makes pdftotext write to standard output instead of a file beside the PDF.
    return QString::fromUtf8(Tool("pdftotext", args << pdf << "-"));
}

// Reads the page count from the "Pages:" line of pdfinfo. Without such a line the result is -1,
// which matches no real count and so fails the comparison in the caller.
int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(Tool("pdfinfo", {pdf})));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One page as a grey image at `dpi`.
QImage PdfPage(const QString& pdf, int page, int dpi) {
    const QString base = pdf + "-page";
    // With -singlefile the tool adds no page number to the output name, so the result is always
    // base plus ".pgm". Each call overwrites the previous picture, which is harmless because
    // QImage has already loaded it into memory.
    Tool("pdftoppm", {"-gray", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                      QString::number(page), "-singlefile", pdf, base});
    return QImage(base + ".pgm");
}

// Whether any pixel in the rectangle (in mm from the page's top left) is darker than mid grey.
bool InkIn(const QImage& page, int dpi, QRectF mm) {
    // Pixels per millimetre: at 50 dpi this is about 1.97, so a 24 mm strip covers 47 pixels after
    // truncation.
    const double px = dpi / 25.4;
    // Clipping keeps pixel() within the image. A null image or a rectangle off the page leaves
    // nothing to scan and gives false, the same answer as blank paper, so callers that expect no
    // ink must first check that the page loaded.
    const QRect r =
        QRect(int(mm.left() * px), int(mm.top() * px), int(mm.width() * px), int(mm.height() * px))
            .intersected(page.rect());
    // QRect::bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparison.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(page.pixel(x, y)) < 128) return true;
    return false;
}

// The texts appear in `text` in this order; returns the first one missing or out of order.
QString FirstOutOfOrder(const QString& text, const QStringList& expected) {
    // Each search starts where the previous match ended, so a text that occurs only earlier on the
    // page counts as missing. The entries are regular expressions: literal dots and brackets need
    // escaping.
    qsizetype at = 0;
    for (const QString& e : expected) {
        const QRegularExpressionMatch m = QRegularExpression(e).match(text, at);
        if (!m.hasMatch()) return e;
        at = m.capturedEnd();
    }
    // An empty result means all were found in order; it compares equal to "".
    return {};
}

// Runs `act` on each modal window as it opens, until it returns false.
void WhileModal(const std::function<bool(QWidget*)>& act) {
    // The timer must be started before the call that opens the dialog, since that call does not
    // return until the dialog closes. Ticks are then delivered by the dialog's own event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks before a dialog is up are skipped, so act never sees a null or hidden window.
        if (!modal || !modal->isVisible()) return;
        // Callers capture locals by reference, so act has to return false while those are still
        // alive.
        if (!act(modal)) timer->deleteLater();
    });
    timer->start(20);
}

// Gives each test its own folder, removed with the fixture, and its own record of message boxes,
// so no files or messages carry over between tests.
class ReportOutputTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedMessageBox messages;
    QString Out(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ReportOutputTest, LettersFilledIntoPdfReadAsTheClinicsLetters) {
    struct Case {
        const char* file;
        const char* report;
        const char* params;
        QStringList inOrder; // regular expressions over the laid-out text
        // Plain substrings, not patterns, that must not occur anywhere in the text.
        QStringList absent;
    };
    const QList<Case> cases{
        {"CVisit.rav",
         "VComp",
         "cvisit.json",
         {"Riverside Anticoagulation Clinic", "1200 Harbor Road, Suite 4", "Lakeport, OR 97000",
          "FAX:\\s+541-555-0199", "March 03, 2026",
          "ANN SMITH\\s+42 Elm Street\\s+Apt 7\\s+LAKEPORT",
          "Dear Ms\\. Ann Smith:", "Your last INR was 2\\.4 taken on Tuesday, March 3, 2026\\.",
          "\\*\\*\\*CHANGE\\*\\*\\*", "Avoid large changes",
          "dose is \\(using a 5 mg tablet\\):", "Day\\s+Tablets\\s+Milligrams",
          // each day's row on one line, in its columns
          "Sunday +1½ +7\\.5 mg", "Wednesday +½ +2\\.5 mg", "Saturday +2¼ +11\\.25 mg",
          "scheduled for Tuesday, March 17, 2026 at 09:30\\s+AM\\.", "you’ve had changes",
          "Anticoagulation Clinic: 541-555-0100 or call Toll-free: 1-800-555-0111", "Sincerely,",
          "Pat Pharmacist, PharmD", "Clinical Pharmacist Practitioner", "Provider: PHARMACIST,PAT"},
         {"03/03/2026"}}, // "Date" is taken, not printed
        {"MAppt.rav",
         "rptNoShow",
         "mappt.json",
         {"Riverside Anticoagulation Clinic", "Lakeport, OR 97000", "FAX:", "February 25, 2026",
          "JOHN DOE\\s+9 Bay Lane\\s+LAKEPORT, OR 97002", "Dear Mr\\. John Doe:",
          "scheduled for Tuesday,\\s+February 24, 2026\\.", "taken on 02/10/2026\\.",
          "Please bring your warfarin tablets", "Call us if you have any bleeding\\.",
          "rescheduled for Tuesday, March 10, 2026 in\\s+the morning\\.",
          "Anticoagulation Clinic at\\s+541-555-0100", "Pat Pharmacist, PharmD"},
         {"Toll-free", "Provider"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString pdf = Out(QString(c.report) + ".pdf");
        const ReportOutcome outcome = RunReport(kReports + c.file, Params(c.params),
                                                OutputTarget::Pdf(pdf), nullptr, c.report);
        // Stops here on failure, because the following checks all need the PDF to exist.
        ASSERT_TRUE(outcome.output) << outcome.error;
        EXPECT_EQ(outcome.file, pdf);
        EXPECT_EQ(outcome.pages, 1);
        EXPECT_EQ(PdfPages(pdf), 1);
        const QString text = PdfText(pdf);
        EXPECT_EQ(FirstOutOfOrder(text, c.inOrder), "") << text;
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a;
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Each fault must give exactly one "Report Error" box, the same text in the outcome, and no PDF.
// The parameter cases work both ways: one removes a parameter the template needs, the other adds
// one it does not know.
TEST_F(ReportOutputTest, FaultsAreToldAndNothingIsOutput) {
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(Out(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // The file is closed when f goes out of scope, so its text is on disk before any report is
        // run.
        return f.fileName();
    };
    const QString cvisit = kReports + "CVisit.rav";
    ReportParams withoutSig = Params("cvisit.json");
    withoutSig.remove("sig");
    ReportParams extra = Params("cvisit.json");
    extra.insert("Signature", "x");
    struct Case {
        const char* name;
        QString file;
        ReportParams params;
        QString report;
        QString pdf;
        QString message;
    };
    // The template written to logo.rav names its image without a folder, and the expected message
    // gives the path in the temporary folder, so image names are resolved beside the template.
    const QList<Case> cases{
        {"missing template", Out("CVisit.rav"), Params("cvisit.json"), "VComp", "",
         "The report file \"" + Out("CVisit.rav") + "\" was not found."},
        {"malformed template",
         write("bad.rav", "#report VComp\nDear {X:\n"),
         {{"X", "a"}},
         "VComp",
         "",
         "bad.rav\" cannot be used: line 2: \"{\" without a closing \"}\""},
        {"another report's file", cvisit, Params("cvisit.json"), "rptNoShow", "",
         "holds no report \"rptNoShow\" (it holds report \"VComp\")"},
        {"parameter not set", cvisit, withoutSig, "VComp", "",
         "Report \"VComp\" in \"" + cvisit +
             "\" needs parameter \"sig\", which the letter did not set."},
        {"parameter the template lacks", cvisit, extra, "VComp", "",
         "has no parameter \"Signature\""},
        {"image that cannot be read",
         write("logo.rav", "#report R\n{@image nothere.png 30}\nx\n"),
         {},
         "R",
         "",
         "The image \"" + Out("nothere.png") + "\" of report \"R\" could not be read."},
        {"PDF file that cannot be written", cvisit, Params("cvisit.json"), "VComp",
         Out("no/such/folder/VComp.pdf"),
         "The PDF file \"" + Out("no/such/folder/VComp.pdf") + "\" could not be written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives across all the cases, so earlier boxes are dropped to make the count
        // of one hold for each.
        messages.shown.clear();
        const QString pdf = c.pdf.isEmpty() ? Out("letter.pdf") : c.pdf;
        const ReportOutcome outcome =
            RunReport(c.file, c.params, OutputTarget::Pdf(pdf), nullptr, c.report);
        EXPECT_FALSE(outcome.output);
        EXPECT_EQ(outcome.file, "");
        EXPECT_FALSE(QFile::exists(pdf));
        // Must stop on a wrong count, since the next lines read element 0.
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].caption, "Report Error");
        EXPECT_EQ(messages.shown[0].flags & MB_ICONSTOP, MB_ICONSTOP);
        EXPECT_TRUE(messages.shown[0].text.contains(c.message)) << messages.shown[0].text;
        EXPECT_EQ(outcome.error, messages.shown[0].text);
    }
}

// Puts 900 numbered words and one 300-letter run into a letter, then checks that nothing is lost
// in wrapping or at page breaks and that the margins stay blank.
TEST_F(ReportOutputTest, LongTextWrapsInsideTheMarginsAndRunsOnToMorePages) {
    QStringList words;
    for (int i = 1; i <= 900; ++i)
        words << QString("w%1").arg(i, 3, 10, QChar('0'));
    const QString unbroken(300, 'Z'); // no blank to wrap at
    ReportParams params = Params("cvisit.json");
    params["addtext"] = words.join(' ') + "\r\n" + unbroken;
    const QString pdf = Out("long.pdf");
    const ReportOutcome outcome =
        RunReport(kReports + "CVisit.rav", params, OutputTarget::Pdf(pdf));
    ASSERT_TRUE(outcome.output) << outcome.error;
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(outcome.pages, pages);

    // Every word comes out whole and in order, the unbroken text with all its letters, and the
    // rest of the letter follows on the last page.
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)
                  .filter(QRegularExpression("^w\\d{3}$")),
              words);
    // The run is broken over several lines, so its letters are counted rather than matched as one
    // string. This relies on the rest of the letter having no capital Z.
    EXPECT_EQ(text.count('Z'), unbroken.size());
    EXPECT_TRUE(PdfText(pdf, pages).contains("Pat Pharmacist, PharmD"));
    EXPECT_FALSE(PdfText(pdf, 1).contains("Pat Pharmacist, PharmD"));

    // No ink in the side or bottom margins (Letter paper; the template keeps 25 mm at the sides
    // and 16 mm at the foot), so nothing ran off the page.
    const int dpi = 50;
    const double width = 215.9, height = 279.4;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QImage page = PdfPage(pdf, p, dpi);
        ASSERT_FALSE(page.isNull());
        // The strips are 1 mm narrower than the template's margins, so rounding to pixels at this
        // low resolution cannot pull in letters that sit right at the margin.
        EXPECT_FALSE(InkIn(page, dpi, QRectF(width - 24, 0, 24, height)));
        EXPECT_FALSE(InkIn(page, dpi, QRectF(0, 0, 24, height)));
        EXPECT_FALSE(InkIn(page, dpi, QRectF(0, height - 15, width, 15)));
        // Guards against a blank page passing the three margin checks above.
        EXPECT_TRUE(InkIn(page, dpi, QRectF(25, 20, width - 50, height - 40)));
    }
}

// Places a 200 by 80 pixel image at a width of 50 mm and forces a page break, using a small
// template written on the spot.
TEST_F(ReportOutputTest, ImagesTakeTheirWidthAndPageBreaksStartAPage) {
    QImage logo(200, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(Out("logo.png")));
    QFile rav(Out("logo.rav"));
    ASSERT_TRUE(rav.open(QIODevice::WriteOnly));
    rav.write("#report R\n{@image logo.png 50}\npage one\n{@page}\npage two\n");
    // Closing flushes the buffered text; RunReport opens the file by name and would otherwise find
    // it empty or cut short.
    rav.close();
    const QString pdf = Out("logo.pdf");
    const ReportOutcome outcome = RunReport(rav.fileName(), {}, OutputTarget::Pdf(pdf));
    ASSERT_TRUE(outcome.output) << outcome.error;
    EXPECT_EQ(PdfPages(pdf), 2);
    EXPECT_TRUE(PdfText(pdf, 1).contains("page one"));
    EXPECT_TRUE(PdfText(pdf, 2).contains("page two"));
    EXPECT_FALSE(PdfText(pdf, 2).contains("page one"));
    // pdfimages lists the image with its resolution on the page: 200 pixels over 50 mm.
    const QRegularExpressionMatch m =
        QRegularExpression(
            "image\\s+200\\s+80\\s+\\S+\\s+\\d+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\d+\\s+(\\d+)")
            .match(QString::fromUtf8(Tool("pdfimages", {"-list", pdf})));
    ASSERT_TRUE(m.hasMatch());
    // 200 pixels over 50 mm are 101.6 per inch. The tool lists a whole number, and 102 gives 200 /
    // 102 * 25.4 = 49.8 mm, so the tolerance of 1 mm absorbs the rounding.
    EXPECT_NEAR(200 / m.captured(1).toDouble() * 25.4, 50, 1);
}

// Watches paint events rather than the label's text alone, so a page number that was set but never
// drawn is missing from the list and fails the test.
TEST_F(ReportOutputTest, StatusTellsEachPageAsItIsGenerated) {
    // The status window's label, read each time it is painted.
    struct Watch : QObject {
        QStringList seen;
        bool eventFilter(QObject* o, QEvent* e) override {
            auto* label = qobject_cast<QLabel*>(o);
            if (e->type() == QEvent::Paint && label && label->objectName() == "lblStatus") {
                const QString s = label->window()->windowTitle() + ": " + label->text();
                // A repaint with unchanged text is dropped, leaving one entry for each change.
                if (seen.isEmpty() || seen.last() != s) seen << s;
            }
            // False lets the event go on to the label, so the window still paints as usual.
            return false;
        }
    } watch;
    // A filter on the application object sees events for all widgets, which is needed because the
    // status window does not exist until RunReport creates it.
    qApp->installEventFilter(&watch);
    ReportParams params = Params("cvisit.json");
    params["addtext"] = QString("word ").repeated(1500);
    OutputTarget target = OutputTarget::Pdf(Out("status.pdf"));
    target.showStatus = true;
    const ReportOutcome outcome = RunReport(kReports + "CVisit.rav", params, target);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(outcome.output) << outcome.error;
    // The expected list is built from the reported page count, so it demands each page once, in
    // order, with no other status in between.
    QStringList expected;
    for (int p = 1; p <= outcome.pages; ++p)
        expected << QString("Report Status: Generating page %1").arg(p);
    EXPECT_GE(outcome.pages, 2);
    EXPECT_EQ(watch.seen, expected);
}

// Opens the preview for a short and a long letter, reads its title and page count, and closes it.
// Rejecting the dialog still counts as output, with no error and no file name.
TEST_F(ReportOutputTest, PreviewOpensOffscreenAndCloses) {
    struct Case {
        const char* name;
        QString addtext;
        int minPages;
    };
    const QList<Case> cases{{"one page", "See you soon.", 1},
                            {"a long letter", QString("word ").repeated(1500), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportParams params = Params("cvisit.json");
        params["addtext"] = c.addtext;
        QString title;
        // Stays -1 if no preview appears, which fails the minimum below.
        int shownPages = -1;
        WhileModal([&](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            // Some other window is in front, so keep polling.
            if (!preview) return true;
            title = preview->windowTitle();
            // The count has to be read before reject(), while the dialog and its preview widget
            // are still there.
            if (auto* pages = preview->findChild<QPrintPreviewWidget*>())
                shownPages = pages->pageCount();
            preview->reject();
            return false;
        });
        OutputTarget target;
        target.destination = ReportDestination::Preview;
        const ReportOutcome outcome = RunReport(kReports + "CVisit.rav", params, target);
        EXPECT_EQ(title, "Report Preview");
        EXPECT_GE(shownPages, c.minPages);
        EXPECT_TRUE(outcome.output);
        EXPECT_EQ(outcome.pages, shownPages);
        EXPECT_EQ(outcome.file, "");
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Drives the options dialog and, where chosen, the preview that follows it. Cancelling makes
// ExecuteReport return false but leaves the error empty and shows no message, which sets it apart
// from a failed run.
TEST_F(ReportOutputTest, OutputOptionsChoosesTheDestinationOrCancels) {
    struct Case {
        const char* name;
        ReportDestination initial;
        const char* choose; // radio button to click, or "" to cancel
        bool previewed;
    };
    const QList<Case> cases{
        {"cancel", ReportDestination::Printer, "", false},
        {"preview chosen", ReportDestination::Printer, "rbPreview", true},
        {"preview as the default", ReportDestination::Preview, "rbPreview", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportProject project;
        project.DefaultDestination = c.initial;
        project.SetProjectFile(kReports + "CVisit.rav");
        const ReportParams params = Params("cvisit.json");
        for (auto it = params.begin(); it != params.end(); ++it)
            project.SetParam(it.key(), it.value());
        QString optionsTitle, checked;
        bool previewed = false;
        WhileModal([&](QWidget* modal) {
            // One callback serves both dialogs. The preview comes second and ends the polling; in
            // the cancel case the options branch ends it instead.
            if (auto* preview = qobject_cast<QPrintPreviewDialog*>(modal)) {
                previewed = true;
                preview->reject();
                return false;
            }
            auto* options = qobject_cast<OutputOptionsDialog*>(modal);
            if (!options) return true;
            optionsTitle = options->windowTitle();
            // Read before anything is clicked, so it records the button preselected from
            // DefaultDestination.
            for (QRadioButton* rb : {options->rbPrinter, options->rbPreview, options->rbFile})
                if (rb->isChecked()) checked = rb->objectName();
            if (*c.choose == 0) {
                options->reject();
                return false;
            }
            options->findChild<QRadioButton*>(c.choose)->click();
            options->accept();
            // The preview is still to come, so the timer must keep running.
            return true;
        });
        EXPECT_EQ(project.ExecuteReport("VComp"), c.previewed);
        EXPECT_EQ(optionsTitle, "Output Options");
        EXPECT_EQ(checked, c.initial == ReportDestination::Preview ? "rbPreview" : "rbPrinter");
        EXPECT_EQ(previewed, c.previewed);
        EXPECT_EQ(project.LastOutcome().error, "");
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// Follows one ReportProject through set-up, two runs, closing and a failed open. With the
// environment variable set, runs write PDFs into that folder under the report's name, and a second
// run of the same report gets "-2" instead of replacing the first.
TEST_F(ReportOutputTest, ProjectRunsInTheLettersOrderIntoTheFolderHook) {
    const QString folder = Out("letters");
    qputenv(kReportPdfFolderVariable, folder.toUtf8());
    ReportProject project;
    // Used twice, because the parameters have to be set again after Close().
    auto fill = [&] {
        const ReportParams params = Params("mappt.json");
        for (auto it = params.begin(); it != params.end(); ++it)
            project.SetParam(it.key(), it.value());
    };
    project.ClearParams();
    project.SetProjectFile(kReports + "MAppt.rav");
    ASSERT_TRUE(project.Open());
    fill();
    EXPECT_TRUE(project.ExecuteReport("rptNoShow"));
    EXPECT_TRUE(project.ExecuteReport("rptNoShow"));
    EXPECT_EQ(project.LastOutputFile(), QDir(folder).filePath("rptNoShow-2.pdf"));
    EXPECT_TRUE(PdfText(QDir(folder).filePath("rptNoShow.pdf")).contains("Dear Mr. John Doe:"));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Closing forgets the parameters: the next run is refused rather than printed blank.
    project.Close();
    EXPECT_FALSE(project.ExecuteReport("rptNoShow"));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains("which the letter did not set"));

    // A file that cannot be opened is told once; the run after it does nothing more.
    messages.shown.clear();
    project.SetProjectFile(Out("missing.rav"));
    EXPECT_FALSE(project.Open());
    fill();
    // The parameters are filled in again, so the refusal here comes from the failed Open() and not
    // from a missing value.
    EXPECT_FALSE(project.ExecuteReport("rptNoShow"));
    EXPECT_EQ(messages.shown.size(), 1);
    // Still the two PDFs from the first part: neither refused run left a file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    // The environment belongs to the whole process, so the variable is removed to keep later tests
    // from writing to this folder.
    qunsetenv(kReportPdfFolderVariable);
}
