// The File menu's patient summary: the record's figures, the chart drawn into a file for the
// report, and the site's summary template.

#include "fKalvera.h"

#include "inrchartview.h"
#include "record/tsDem.h"
#include "reportproject.h"
#include "summary.h"

#include <QTemporaryDir>

namespace {

// Print resolution of the chart: three pixels for each on screen.
constexpr qreal kChartScale = 3;

} // namespace

void TfrmKalvera::mnuSummaryClick() {
    TInrChartView& chart = *tsDem->chrtINR;
    // The image lives until the report has gone to its destination.
    QTemporaryDir folder;
    QString image;
    if (chart.Table().Count() > 0 && folder.isValid()) {
        image = folder.filePath(QStringLiteral("chart.png"));
        if (!chart.Picture(kChartScale).save(image)) image.clear();
    }
    const QMap<QString, QString> params = PatientSummaryParams(
        Visit, chart.Table(), tsDem->PercentInGoalShown(), image, Session.Today());
    ReportProject project(this);
    project.SetProjectFile(Site.ReportFolder + QString::fromLatin1(kSummaryFile));
    if (project.Open()) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            project.SetParam(it.key(), it.value());
        project.ExecuteReport(QString::fromLatin1(kSummaryReport));
    }
    project.Close();
}
