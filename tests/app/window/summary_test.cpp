// The File menu's patient summary through the real window against the training server: the
// PDF it writes reads as the record stands.

#include "windowfixture.h"

#include "reportproject.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

class SummaryWindowTest : public KalveraWindowTest {
protected:
    void SetUp() override {
        KalveraWindowTest::SetUp();
        ASSERT_TRUE(pdfs.isValid());
        qputenv(kReportPdfFolderVariable, pdfs.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv(kReportPdfFolderVariable);
        KalveraWindowTest::TearDown();
    }
    static QString Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Prints the summary from the File menu; its PDF's text, laid out as printed.
    QString PrintSummary() {
        window->mnuSummary->trigger();
        EXPECT_TRUE(QFile::exists(File())) << "no summary written";
        // The print font joins "fl" and "fi" into ligatures.
        return Run("pdftotext", {"-layout", File(), "-"})
            .replace(QChar(0xFB02), "fl")
            .replace(QChar(0xFB01), "fi");
    }
    QString File() const { return pdfs.filePath("PSummary.pdf"); }
    // The images of the PDF (the chart).
    int Images() {
        const QStringList lines =
            Run("pdfimages", {"-list", File()}).split('\n', Qt::SkipEmptyParts);
        return int(lines.size()) - 2; // two heading lines
    }
    QTemporaryDir pdfs;
};

TEST_F(SummaryWindowTest, EstablishedPatientsSummaryHasTheRecordAndTheNewestDoses) {
    Start();
    ASSERT_EQ(window->Session.StartupStage, 99);
    const QString text = PrintSummary();
    EXPECT_TRUE(Captions().isEmpty()) << Captions().join('|').toStdString();
    EXPECT_TRUE(text.contains("Patient: ANDERSON,MARY ELLEN")) << text.toStdString();
    EXPECT_TRUE(text.contains("INR goal: 2.0-3.0"));
    EXPECT_TRUE(text.contains("Indication: A Fib"));
    EXPECT_TRUE(text.contains("Percent in Goal (stable): 71% of 38 INR values"));
    // As Demographics shows it (worked by hand in the record window's test).
    EXPECT_TRUE(text.contains("last 6 months: 77%; last 12 months: 76%"));
    EXPECT_TRUE(text.contains("140 of 182 days in range"));
    EXPECT_FALSE(text.contains("666-12-3456"));
    EXPECT_EQ(Images(), 1);

    // The ten newest entries, newest first, each with its weekly and daily doses; not the
    // eleventh.
    EXPECT_TRUE(text.contains("The newest 10 flowsheet entries"));
    const QVector<FlowsheetEntry>& entries = window->Visit.Flow.Entries;
    ASSERT_GT(entries.size(), 10);
    qsizetype at = 0;
    for (int i = int(entries.size()) - 1; i >= int(entries.size()) - 10; --i) {
        const FlowsheetEntry& e = entries[i];
        const QRegularExpression row(QRegularExpression::escape(e.InrDate) + "\\s+" +
                                     QRegularExpression::escape(e.Inr) +
                                     "\\s+32\\.5\\s+5 5 5 5 5 5 2\\.5\\s+" + e.Location);
        const QRegularExpressionMatch m = row.match(text, at);
        ASSERT_TRUE(m.hasMatch()) << e.InrDate.toStdString() << "\n" << text.toStdString();
        at = m.capturedEnd();
    }
    EXPECT_FALSE(text.contains(entries[entries.size() - 11].InrDate + " "));
}

TEST_F(SummaryWindowTest, PatientWithoutInrsSaysSo) {
    // The new patient's only result is taken away.
    server.stop();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "summary-test");
        db.setDatabaseName(server.dbPath());
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("DELETE FROM labs WHERE dfn = '101' AND test = 'INR'"));
        db.close();
    }
    QSqlDatabase::removeDatabase("summary-test");
    ASSERT_TRUE(server.start()) << server.error().toStdString();

    Start({"D=101"});
    ASSERT_EQ(window->Session.StartupStage, 99);
    const QString text = PrintSummary();
    EXPECT_EQ(Captions(), QStringList{"New Anticoagulation Patient"});
    EXPECT_TRUE(text.contains("Patient: BROWN,THOMAS")) << text.toStdString();
    EXPECT_TRUE(text.contains("No INR results on record."));
    EXPECT_TRUE(text.contains("No flowsheet entries yet."));
    EXPECT_TRUE(text.contains("last 6 months: None; last 12 months: None"));
    EXPECT_EQ(Images(), 0);
}

} // namespace
