// The record's widgets on their own: the INR chart, the flowsheet grid, the preferences' Apply
// with the header, and the unlock panel without a list.

#include "clinicqueries.h"
#include "exceptions.h"
#include "gridcell.h"
#include "headerpanel.h"
#include "inrchartview.h"
#include "messagebox.h"
#include "recordloader.h"
#include "speech.h"
#include "tsFlow.h"
#include "tsUp.h"
#include "unlockpanel.h"
#include "visit/tsNewFSEntry.h"
#include "visitdraft.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The points come out ordered by their day number, not by when they were added: 90 comes before
// 100 though it was added later. ">8.0" is plotted at 8.0, so it falls on the outside "8.0" of the
// same day and they share a point and a mark, the laboratory's text first. "999" and "pending" are
// not plotted and leave no date label either.
TEST(InrChartViewTest, SameDayLabAndOutsideValuesShareOnePointAndMark) {
    TInrChartView chart;
    chart.resize(420, 350);
    chart.AddINRPoint(">8.0", "100", "01/01/24", false);
    chart.AddINRPoint("8.0", "100", "01/01/24", true);
    chart.AddINRPoint("2.5", "90", "12/22/23", false);
    chart.AddINRPoint("999", "95", "12/27/23", false);
    chart.AddINRPoint("pending", "96", "12/28/23", true);
    chart.Refresh();
    ASSERT_EQ(chart.serINR->count(), 2);
    EXPECT_EQ(chart.serINR->at(0), QPointF(90, 2.5));
    EXPECT_EQ(chart.serINR->at(1), QPointF(100, 8.0));
    EXPECT_EQ(chart.MarkTexts(), (QStringList{"2.5", ">8.0 / 8.0"}));
    EXPECT_EQ(chart.BottomLabels(), (QStringList{"12/22/23", "01/01/24"}));
}

TEST(InrChartViewTest, EveryPlottedValueIsOnTheChart) {
    TInrChartView chart;
    chart.resize(420, 350);
    chart.AddINRPoint("2.5", "5", "12/27/23", false);
    chart.AddINRPoint("9.5", "10", "01/01/24", false); // a laboratory value above 7
    chart.Refresh();
    // The axis ends at the highest value, so 9.5 is neither cut off nor drawn beyond the plot.
    EXPECT_EQ(chart.AxisMaximum(), 9.5);
    EXPECT_EQ(chart.MarkTexts(), (QStringList{"2.5", "9.5"}));
    // Half a pixel of room, so a point exactly on the edge still counts as inside.
    const QRectF plot = chart.chart()->plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(plot.contains(chart.PointPosition(i))) << i;
    chart.AddINRPoint("9.5", "20", "01/11/24", true);
    chart.AddINRPoint("8.0", "30", "01/21/24", true);
    chart.Refresh();
    // Further points of 9.5 and 8.0 do not move the end of the axis.
    EXPECT_EQ(chart.AxisMaximum(), 9.5);
    // Clear takes away the marks as well as the points, with no Refresh needed.
    chart.Clear();
    EXPECT_EQ(chart.serINR->count(), 0);
    EXPECT_TRUE(chart.MarkTexts().isEmpty());
}

TEST(InrChartViewTest, MarksNeverOverlap) {
    // Daily values that differ by 0.1, several on one day, and a dense history: marks that
    // would touch are left out, the newest stays.
    struct Case {
        int points;
        int perDay;
        QSize size;
    } cases[] = {{40, 1, {420, 350}}, {400, 3, {420, 350}}, {20000, 4, {640, 480}}};
    for (const Case& c : cases) {
        TInrChartView chart;
        chart.resize(c.size);
        // i * 7 % 13 goes through 0 to 12 in mixed order, giving values from 2.0 to 3.2: 2.0, 2.7,
        // 2.1 and so on. Neighbouring marks therefore sit at different heights.
        for (int i = 0; i < c.points; ++i)
            chart.AddINRPoint(QString::number(2.0 + (i * 7 % 13) / 10.0, 'f', 1),
                              QString::number(45000 + i / c.perDay), "d", false);
        chart.Refresh();
        const QList<QRectF> rects = chart.MarkRects();
        // Without this, a chart that drew no marks would pass the overlap check.
        ASSERT_FALSE(rects.isEmpty()) << c.points;
        EXPECT_EQ(chart.MarkTexts().size(), rects.size());
        // Compares each pair once; the ASSERT stops at the first overlap, since a dense chart
        // could report thousands.
        for (qsizetype i = 0; i < rects.size(); ++i)
            for (qsizetype j = i + 1; j < rects.size(); ++j)
                ASSERT_FALSE(rects[i].intersects(rects[j]))
                    << c.points << " points: marks " << i << " and " << j;
        // The last mark must belong to the newest point, so thinning has to give up older marks in
        // its favour. The integer division in the loop above puts perDay points on one day, so 400
        // points at 3 a day cover 134 days.
        EXPECT_EQ(chart.MarkTexts().last(), chart.Table().serINRGetMarkText(c.points - 1));
    }
}

TEST(InrChartViewTest, AThinnedLineKeepsEverySpike) {
    // Thousands of points to a few hundred pixels: one high and one low value among them are
    // still drawn where they are.
    TInrChartView chart;
    chart.resize(420, 350);
    for (int i = 0; i < 6000; ++i) {
        // A flat line at 2.5 with one point at 6.5 and one at 0.5. Dropping points at even steps
        // could lose either of them.
        const QString value = i == 2500 ? "6.5" : i == 4100 ? "0.5" : "2.5";
        chart.AddINRPoint(value, QString::number(40000 + i), "d", false);
    }
    chart.Refresh();
    // grab() paints the widget into a picture, so the test sees what is drawn and not just the
    // data.
    const QImage image = chart.grab().toImage();
    for (int i : {2500, 4100}) {
        // PointPosition is in the view's pixels, the same as the picture's, so it can be used
        // directly to read a pixel.
        const QPoint at = chart.PointPosition(i).toPoint();
        EXPECT_LT(qGray(image.pixel(at)), 100) << i;
        // The line goes there: halfway to the others' level, the point's column is not blank.
        const int between = (at.y() + chart.PointPosition(0).toPoint().y()) / 2;
        int darkest = 255;
        // Looks one pixel to either side as well, because rounding can put the steep line beside
        // the point's column. The limit is looser than for the point itself, as a thin line may be
        // drawn softened.
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, qGray(image.pixel(at.x() + dx, between)));
        EXPECT_LT(darkest, 160) << i;
    }
}

TEST(InrChartViewTest, AShownChartFollowsItsResizesInView) {
    // A chart made inside a window, given its points before the window is shown, then resized
    // through the event loop, larger and smaller: each time the plot area, the points and the
    // marks lie within the view, as painted.
    QWidget window;
    window.resize(600, 420);
    // The window owns the chart through Qt's parent link and deletes it.
    auto* chart = new TInrChartView(&window);
    for (int i = 0; i < 30; ++i)
        chart->AddINRPoint(QString::number(1.5 + (i % 9) / 2.0, 'f', 1), QString::number(100 + i),
                           "d", false);
    chart->Refresh();
    window.show();
    for (const QSize size : {QSize(420, 350), QSize(560, 400), QSize(300, 240)}) {
        chart->resize(size);
        // Several rounds, because handling a resize can post further layout events.
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
        const QRectF view = chart->viewport()->rect();
        // The plot area is in the chart's own coordinates. It goes through the scene into the
        // view's, where it can be compared with the viewport.
        const QRectF plot = chart->viewportTransform().mapRect(
            chart->chart()->mapRectToScene(chart->chart()->plotArea()));
        EXPECT_TRUE(view.contains(plot)) << size.width();
        // Guards against a plot that lies within the view only because it has shrunk to almost
        // nothing.
        EXPECT_GT(plot.width(), size.width() / 2) << size.width();
        // The first and last points are the ones nearest the sides of the plot.
        for (int i : {0, 29})
            EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(chart->PointPosition(i))) << i;
        for (const QRectF& r : chart->MarkRects())
            EXPECT_TRUE(view.contains(r)) << size.width();
    }
}

TEST(InrChartViewTest, TitleCarriesTheGoal) {
    TInrChartView chart;
    // Without a goal the title is the bare word; with one, two spaces stand before the bracket.
    EXPECT_EQ(chart.Title(), "INR");
    chart.SetGoal("2.0-3.0");
    EXPECT_EQ(chart.Title(), "INR  (Goal: 2.0-3.0)");
}

TEST(InrChartViewTest, GoalBandRunsBetweenTheGoalLimits) {
    // Points on the limits mark where the axis puts 2.0 and 3.0: the band's edges are there,
    // across the plot, shaded inside and white just outside.
    TInrChartView chart;
    chart.resize(420, 350);
    chart.AddINRPoint("2.0", "100", "01/01/24", false);
    chart.AddINRPoint("3.0", "130", "01/31/24", false);
    // The value of 5.0 raises the axis, so there is white space above the band's upper edge at
    // 3.0.
    chart.AddINRPoint("5.0", "160", "03/01/24", false);
    chart.Refresh();
    // No band until a goal is set.
    EXPECT_TRUE(chart.GoalBandRect().isEmpty());
    chart.SetGoal("2.0-3.0");
    const QRectF band = chart.GoalBandRect();
    // Pixels count downwards, so the lower limit of 2.0, point 0, is the band's bottom and 3.0 is
    // its top.
    EXPECT_NEAR(band.bottom(), chart.PointPosition(0).y(), 0.01);
    EXPECT_NEAR(band.top(), chart.PointPosition(1).y(), 0.01);
    const QRectF plot =
        chart.viewportTransform().mapRect(chart.chart()->mapRectToScene(chart.chart()->plotArea()));
    EXPECT_NEAR(band.left(), plot.left(), 0.01);
    EXPECT_NEAR(band.right(), plot.right(), 0.01);

    const QImage image = chart.grab().toImage();
    const int x = int(plot.left() + plot.width() * 0.1); // clear of the points and the line
    // Green must beat red and blue by more than 20, which white, grey and black cannot do.
    const auto green = [&](qreal y) {
        const QColor c = image.pixelColor(x, int(std::lround(y)));
        return c.green() > c.red() + 20 && c.green() > c.blue() + 20;
    };
    // Three pixels to either side of an edge keep clear of rounding and of any softened border.
    EXPECT_TRUE(green(band.top() + 3));
    EXPECT_TRUE(green(band.bottom() - 3));
    EXPECT_FALSE(green(band.top() - 3));
    EXPECT_FALSE(green(band.bottom() + 3));

    // A goal beyond the axis is cut at the plot's top; "Other" draws none.
    chart.SetGoal("6.5-9.0");
    // 9.0 lies above this axis, so the band has to end at the plot's edge and not run into the
    // title.
    EXPECT_NEAR(chart.GoalBandRect().top(), plot.top(), 0.01);
    chart.SetGoal("Other");
    EXPECT_TRUE(chart.GoalBandRect().isEmpty());
}

TEST(InrChartViewTest, PictureForPrintIsTheChartAtScaleShownOrNot) {
    // Never shown, as on a new patient's Demographics, where the instructions cover it.
    TInrChartView chart;
    chart.resize(420, 350);
    chart.AddINRPoint("2.0", "100", "01/01/24", false);
    chart.AddINRPoint("3.0", "130", "01/31/24", true);
    chart.Refresh();
    chart.SetGoal("2.0-3.0");
    const QImage picture = chart.Picture(3);
    // The view's 420 x 350 at scale 3 gives 1260 x 1050.
    EXPECT_EQ(picture.size(), QSize(1260, 1050));
    const QRectF band = chart.GoalBandRect();
    ASSERT_FALSE(band.isEmpty());
    const auto green = [&](qreal x, qreal y) {
        // Positions are given in the view's pixels and multiplied by the same 3, so this also
        // checks that the picture is a true enlargement.
        const QColor c = picture.pixelColor(int(x * 3), int(y * 3));
        return c.green() > c.red() + 20 && c.green() > c.blue() + 20;
    };
    // A tenth of the way in, left of most of the line, as in the band test above.
    const qreal x = band.left() + band.width() * 0.1;
    EXPECT_TRUE(green(x, band.center().y()));
    EXPECT_FALSE(green(x, band.top() - 3));
    EXPECT_FALSE(green(x, band.bottom() + 3));
    // The laboratory square where the view puts it.
    const QPointF lab = chart.PointPosition(0) * 3;
    // Point 0 is a laboratory value; its mark has to be dark at three times its view position.
    EXPECT_LT(qGray(picture.pixel(lab.toPoint())), 80);
}

TEST(InrChartViewTest, OutsideResultsHaveTheirOwnShapeAndTheNewestDateItsLabel) {
    TInrChartView chart;
    chart.resize(420, 350);
    // Daily results for two months, the last one from an outside lab: far more dates than
    // labels fit.
    for (int i = 0; i < 60; ++i)
        chart.AddINRPoint(i % 2 ? "2.0" : "4.0", QString::number(1000 + i),
                          QDate(2024, 1, 1).addDays(i).toString("MM/dd/yy"), i == 59);
    chart.Refresh();
    const QStringList labels = chart.BottomLabels();
    // Sixty dates cannot fit, so some labels are left out, but the first and the last must both
    // stay.
    ASSERT_GT(labels.size(), 1);
    EXPECT_LT(labels.size(), 20);
    EXPECT_EQ(labels.first(), "01/01/24");
    EXPECT_EQ(labels.last(), "02/29/24");

    // A laboratory point is a filled square; an outside one a hollow diamond in blue.
    const QImage image = chart.grab().toImage();
    const QPoint lab = chart.PointPosition(57).toPoint();
    const QPoint outside = chart.PointPosition(59).toPoint();
    // The centre and three points towards the corners are dark, which only a filled shape gives.
    for (const QPoint d : {QPoint(0, 0), QPoint(2, 2), QPoint(-2, 2), QPoint(2, -2)})
        EXPECT_LT(qGray(image.pixel(lab + d)), 80) << d.x() << "," << d.y();
    // One pixel beside the centre avoids a line that may run through the middle; the inside has to
    // stay light.
    EXPECT_GT(qGray(image.pixel(outside + QPoint(1, 0))), 200);
    // The diamond's corners are clear: a square there would fill them.
    EXPECT_GT(qGray(image.pixel(outside + QPoint(3, 3))), 150);
    // Counts the pixels within 5 of the centre whose blue exceeds their red by more than 60.
    // Black, grey and white have equal parts and count as none, so the laboratory mark must give
    // 0.
    const auto blue = [&](const QPoint& centre) {
        int n = 0;
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const QColor c = image.pixelColor(centre + QPoint(dx, dy));
                n += c.blue() > c.red() + 60;
            }
        return n;
    };
    EXPECT_GT(blue(outside), 6);
    EXPECT_EQ(blue(lab), 0);
}

TEST(InrChartViewTest, ReadsItselfAloudOnlyWithAScreenReader) {
    QStringList said;
    // The sink is shared by the whole program and keeps a reference to said, so it is reset below
    // before said goes out of scope.
    Speech::SetSpeechSink([&](const QString& s) { said << s; });
    TInrChartView chart;
    chart.AddINRPoint("2.5", "90", "12/22/23", false);
    chart.Refresh();
    QFocusEvent in(QEvent::FocusIn);

    Speech::OverrideScreenReaderActive(false);
    // The event is sent directly, so the chart need not be shown or hold the real focus.
    QCoreApplication::sendEvent(&chart, &in);
    EXPECT_TRUE(said.isEmpty());

    Speech::OverrideScreenReaderActive(true);
    // This one entry should speak; the two focus events after it come back from elsewhere and
    // should add nothing.
    QCoreApplication::sendEvent(&chart, &in);
    // Returning to the window, or from a message box, is not entering the chart.
    for (Qt::FocusReason back : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent again(QEvent::FocusIn, back);
        QCoreApplication::sendEvent(&chart, &again);
    }
    Speech::ResetScreenReaderOverride();
    Speech::SetSpeechSink({});
    // Three texts in total, so neither of the returns spoke.
    EXPECT_EQ(said, (QStringList{"This chart plots INR as a function of time.",
                                 "The INR value was 2.5", "on 12/22/23"}));
}

// A flowsheet page inside a tab control, as the main window holds it.
struct FlowFixture {
    // Owns the tab control, which in turn owns both pages, so the raw pointers below need no
    // delete.
    QWidget window;
    QTabWidget* tabs;
    QWidget* other;
    TFlowsheetPage* page;
    // A test sets this to stand for a dosing change that is still open; the page asks for it
    // through the function given in the constructor.
    bool dosingChangeOpen = false;

    FlowFixture() {
        auto* layout = new QVBoxLayout(&window);
        tabs = new QTabWidget(&window);
        other = new QWidget;
        page = new TFlowsheetPage;
        // The first tab added becomes the current one, so a test decides itself when the flowsheet
        // is first shown.
        tabs->addTab(other, "Demographics");
        tabs->addTab(page, "Flowsheet");
        layout->addWidget(tabs);
        // The function keeps this, so the fixture must stay where it was made and not be copied.
        page->SetDosingChangeOpen([this] { return dosingChangeOpen; });
        window.resize(640, 420);
    }
};

// Each entry starts with two counts, of comment lines and of complication lines. "2,1" is followed
// by two comments and one complication, and "0,0" by none, so the next line would start a new
// entry. A wrong count would make the lines after it be read as the wrong thing.
const QStringList kTwoEntries = {
    "2,1|01/02/24^5^2.5^KovanMC^5^35^5|5|5|5|5|5|5^phone^^10",
    "INR 2.5, stable.",
    "Next draw: 01/09/24 -DC",
    "Minor Bleed",
    "0,0|01/09/24^6^3.1^KovanMC^5^35^5|5|5|5|5|5|5^in person^^10",
};

TEST(FlowsheetPageTest, RowsShowTheirCommentsOrComplications) {
    ScriptedMessageBox boxes;
    TFlowsheetPage page;
    const Flowsheet flow = ParseFlowsheet(kTwoEntries);
    page.ShowFlowsheet(flow);
    const QAbstractItemModel* model = page.stgAC->model();
    // Two entries give four rows: the grid adds two empty ones here.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(page.CellText(0, 0), "01/02/24");
    // The mark in column 4 says that the entry has complications.
    EXPECT_EQ(page.CellText(0, 4), " *");
    EXPECT_EQ(page.CellText(1, 2), "in person");

    // Column 4 shows the complications and the other columns show the comments of the same row.
    page.stgAC->setCurrentIndex(model->index(0, 4));
    EXPECT_EQ(page.lblFS->text(), "Complications Noted:");
    EXPECT_EQ(page.memComm->toPlainText(), "Minor Bleed");
    page.stgAC->setCurrentIndex(model->index(0, 0));
    EXPECT_EQ(page.lblFS->text(), "Comments:");
    EXPECT_EQ(page.memComm->toPlainText(), "INR 2.5, stable.\nNext draw: 01/09/24 -DC");
    // Column 4 of an entry without complications falls back to the comments, and "none" stands for
    // an empty list.
    page.stgAC->setCurrentIndex(model->index(1, 4));
    EXPECT_EQ(page.lblFS->text(), "Comments:");
    EXPECT_EQ(page.memComm->toPlainText(), "none");
    EXPECT_TRUE(boxes.shown.isEmpty());

    // A row past the entries has nothing to show, so selecting it warns. The selections before it
    // raised no message.
    page.stgAC->setCurrentIndex(model->index(3, 1));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "No results for this entry");
    EXPECT_EQ(boxes.shown[0].caption, "No Results");
    EXPECT_EQ(boxes.shown[0].flags & 0xF0, MB_ICONWARNING);
}

// The lab INRs' points wait until they are asked for or the outside INRs come; a line that
// does not read raises at once, with the points before it, and leaves the last INR.
TEST(RecordLoaderTest, LabPointsArePlottedWhenAskedForOrWithTheOutsideInrs) {
    // The newest result comes first in the list, with its value first, its date third and its day
    // number last.
    const QStringList lab = {"2.5^x^11/10/26^200", "3.0^x^11/03/26^190"};
    {
        VisitDraft visit;
        TInrChartView chart;
        TRecordLoader loader(visit, chart);
        loader.ApplyLabInrs(lab);
        // The last INR is known at once from the first line, before any point is plotted.
        EXPECT_EQ(visit.Inr.Last.Value, "2.5");
        EXPECT_EQ(visit.Inr.Last.Date, "11/10/26");
        EXPECT_EQ(chart.Table().Count(), 0);
        loader.PlotLabInrs();
        // Asking a second time adds nothing, because points already plotted no longer wait.
        loader.PlotLabInrs();
        EXPECT_EQ(chart.Table().Count(), 2);
    }
    {
        // A part at a time, oldest first, until none are left; then the rest asks for none.
        VisitDraft visit;
        TInrChartView chart;
        TRecordLoader loader(visit, chart);
        loader.ApplyLabInrs(lab + QStringList{"2.0^x^10/27/26^180"});
        // False means that points still wait. The list is taken from its end, so the oldest value,
        // 2.0, is plotted first.
        EXPECT_FALSE(loader.PlotSomeLabInrs(1));
        ASSERT_EQ(chart.Table().Count(), 1);
        EXPECT_EQ(chart.Table().PointAt(0).MarkText, "2.0");
        EXPECT_FALSE(loader.PlotSomeLabInrs(1));
        // Five are asked for and two are left: both are plotted, and true says that none remain.
        // With nothing left the answer is still true.
        EXPECT_TRUE(loader.PlotSomeLabInrs(5));
        EXPECT_EQ(chart.Table().Count(), 3);
        EXPECT_TRUE(loader.PlotSomeLabInrs(1));
        loader.PlotLabInrs();
        EXPECT_EQ(chart.Table().Count(), 3);
        EXPECT_EQ(chart.Table().PointAt(2).MarkText, "2.5");
    }
    {
        VisitDraft visit;
        TInrChartView chart;
        TRecordLoader loader(visit, chart);
        loader.ApplyLabInrs(lab);
        // The waiting laboratory points go in first, so the records are 190, 200 and then the
        // outside 195.
        loader.ApplyOutsideInrs({"4.0^195^11/05/26"});
        const std::vector<tSeriesValues> records = chart.Table().Records();
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0].XText, "190");
        EXPECT_EQ(records[2].XText, "195");
        // Records keep the order of adding, while Index is the place along the axis: 195 lies
        // between 190 and 200, so its index is 1.
        EXPECT_EQ(records[2].Index, 1);
    }
    {
        VisitDraft visit;
        visit.Inr.Last = {"1.0", "01/01/26"};
        TInrChartView chart;
        TRecordLoader loader(visit, chart);
        // The bad day number is in the newest line. The older line is read before it, so its point
        // stays in the table, while the last INR keeps the value set above.
        EXPECT_THROW(loader.ApplyLabInrs({"2.5^x^11/10/26^soon", lab[1]}), EConvertError);
        EXPECT_EQ(chart.Table().Count(), 1);
        EXPECT_EQ(visit.Inr.Last.Value, "1.0");
        // The failed list leaves nothing waiting, so this call neither adds a point nor raises
        // again.
        loader.PlotLabInrs();
        EXPECT_EQ(chart.Table().Count(), 1);
    }
}

// The grid's cells answer as cells holding their texts do, for every role, the rows past the
// entries as empty ones a screen reader reads as blank; an entry shown again after an edit, an
// emptied text too, reads anew.
TEST(FlowsheetPageTest, CellsAnswerAsPlainCellsAndShowEditedTexts) {
    TFlowsheetPage page;
    Flowsheet flow = ParseFlowsheet(kTwoEntries);
    page.ShowFlowsheet(flow);
    const QAbstractItemModel* model = page.stgAC->model();
    ASSERT_EQ(model->rowCount(), 4);
    // The first cell is current from the start, although nothing was selected by the user.
    EXPECT_EQ(page.stgAC->currentIndex(), model->index(0, 0));
    for (int row = 0; row < model->rowCount(); ++row)
        for (int c = 0; c < 5; ++c) {
            const QModelIndex cell = model->index(row, c);
            // A cell made from the same text serves as the model answer; flags and roles must
            // match it, so the model may produce its answers in another way as long as they look
            // the same.
            const TGridCell plain(page.CellText(row, c));
            EXPECT_EQ(model->flags(cell), plain.flags()) << row << c;
            for (int role :
                 {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole, Qt::ToolTipRole,
                  Qt::FontRole, Qt::TextAlignmentRole, Qt::BackgroundRole, Qt::CheckStateRole})
                EXPECT_EQ(cell.data(role), plain.data(role)) << row << c << role;
            if (row >= 2) {
                EXPECT_EQ(cell.data().toString(), "") << row << c;
                EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), "blank") << row << c;
            }
        }
    EXPECT_EQ(page.CellText(1, 2), "in person");

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // ShowEditedRow is given only a row number, so the page reads the new texts from this same
    // flowsheet. It must therefore stay alive and in place while the page uses it.
    flow.Entries[0].Inr = "3.0";
    flow.Entries[0].PatientNotice.clear();
    // Counts the header as row 0, so this is model row 0.
    page.ShowEditedRow(1);
    // One signal for the whole row, not one for each changed cell.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->index(0, 1).data(Qt::EditRole).toString(), "3.0");
    // The cleared text must replace the old "phone" and not be taken for no change.
    EXPECT_EQ(model->index(0, 2).data().toString(), "");
    EXPECT_EQ(model->index(0, 0).data().toString(), "01/02/24");
}

// A click selects its cell even when that cell is already the current one, and taking the
// focus by keyboard selects nothing.
TEST(FlowsheetPageTest, EveryClickSelectsItsCell) {
    ScriptedMessageBox boxes;
    FlowFixture f;
    const Flowsheet flow = ParseFlowsheet(kTwoEntries);
    f.page->ShowFlowsheet(flow);
    f.window.show();
    // Cell positions and mouse events are only dependable once the window is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    f.tabs->setCurrentWidget(f.page);
    QTableView* grid = f.page->stgAC;
    grid->setFocus(Qt::TabFocusReason);
    // The first cell is current when the focus comes, yet its comments are not shown: focus alone
    // is no selection.
    EXPECT_EQ(f.page->memComm->toPlainText(), "");

    const QPoint pastTheEntries = grid->visualRect(grid->model()->index(2, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pastTheEntries);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pastTheEntries);
    // The second click does not change the current cell, so a page that listened only for such
    // changes would warn once.
    EXPECT_EQ(boxes.shown.size(), 2);

    QSignalSpy edits(f.page, &TFlowsheetPage::EditEntrySelected);
    // The page takes edit mode from this label's text, so setting it is enough here, without the
    // Edit button.
    f.page->lblACAct->setText("EDIT MODE");
    const QPoint first = grid->visualRect(grid->model()->index(0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(edits.count(), 2);
    // Each half of a double click selects, as the window system delivers it.
    const QPoint second =
        grid->viewport()->mapTo(&f.window, grid->visualRect(grid->model()->index(1, 1)).center());
    // Sent to the native window, so Qt builds the double click itself; that is why the position is
    // mapped to the window and not to the grid. It adds two selections to the two before it, four
    // in all.
    QTest::mouseDClick(f.window.windowHandle(), Qt::LeftButton, {}, second);
    EXPECT_EQ(edits.count(), 4);
}

TEST(FlowsheetPageTest, GridSettings) {
    TFlowsheetPage page;
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < 5; ++c) {
        headers << page.stgAC->model()->headerData(c, Qt::Horizontal).toString();
        widths << page.stgAC->columnWidth(c);
    }
    EXPECT_EQ(headers, (QStringList{"INR date", "INR", "Pt Notice", "TWD", "Comp"}));
    EXPECT_EQ(widths, (QList<int>{66, 46, 60, 53, 42}));
    // Typing in the grid is off; entries are changed only through the edit box.
    EXPECT_EQ(page.stgAC->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(page.stgAC->toolTip(), "Select ROW to see comments.");
    EXPECT_EQ(page.btnEdit->text(), "&Edit");
}

TEST(FlowsheetPageTest, ManyEntriesScrollTheNewestIntoView) {
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QString("2,0|01/%1/24^%2^2.5^KovanMC^5^35^5|5|5|5|5|5|5^phone^^10")
                     .arg(i + 1, 2, 10, QChar('0'))
                     .arg(i + 1)
              << "Stable."
              << "Next draw in a week.";
    FlowFixture f;
    const Flowsheet flow = ParseFlowsheet(lines);
    f.page->ShowFlowsheet(flow);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    f.tabs->setCurrentWidget(f.page);
    // The scrolling may come after the tab is shown, so the row is polled for up to ten seconds.
    // With 30 entries the top row has to be 23; a failure prints the row reached.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.page->TopVisibleGridRow() == 30 - 7; }, 10000))
        << f.page->TopVisibleGridRow();
}

TEST(FlowsheetPageTest, AnEmptyFlowsheetWarnsEachTimeTheTabShows) {
    ScriptedMessageBox boxes;
    FlowFixture f;
    const Flowsheet flow = ParseFlowsheet({});
    f.page->ShowFlowsheet(flow);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    // The tab is shown, left and shown again, so two messages are due; leaving it adds none.
    f.tabs->setCurrentWidget(f.page);
    f.tabs->setCurrentWidget(f.other);
    f.tabs->setCurrentWidget(f.page);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[0].caption, "No Flowsheet Entries");
    EXPECT_EQ(boxes.shown[0].text, kNoFlowsheetEntriesText);
    // With no entries there is nothing to edit.
    EXPECT_FALSE(f.page->btnEdit->isEnabled());
}

TEST(FlowsheetPageTest, LeavingWithAnOpenDosingChangeReturnsToTheTab) {
    ScriptedMessageBox boxes;
    FlowFixture f;
    const Flowsheet flow = ParseFlowsheet(kTwoEntries);
    f.page->ShowFlowsheet(flow);
    f.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    f.tabs->setCurrentWidget(f.page);
    // With no change open the page can be left without a message.
    f.tabs->setCurrentWidget(f.other);
    EXPECT_TRUE(boxes.shown.isEmpty());

    f.tabs->setCurrentWidget(f.page);
    f.dosingChangeOpen = true;
    f.tabs->setCurrentWidget(f.other);
    // The message comes through the event loop after the tab has changed, so it has to be waited
    // for. The page cannot stop the switch; it undoes it, and the flowsheet is current again at
    // the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.isEmpty(); }, 10000));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "Please ACCEPT or CANCEL changes to daily dosing");
    EXPECT_EQ(boxes.shown[0].caption, "Accept Changes");
    EXPECT_EQ(f.tabs->currentWidget(), f.page);
}

// The Pt Preferences page with the header it writes its texts to, as the window applies it:
// the page's values into the visit, Apply, and the visit shown again.
struct PrefsFixture {
    TPreferencesPage page;
    THeaderPanel header;
    TNewEntryPage entry;
    VisitDraft visit;

    bool Apply() {
        // The order matters. Store copies the widgets into the visit, ApplyPreferences works out
        // the derived values there, and only then do the page, the header and the entry page show
        // the result. Showing first would overwrite what the user had entered.
        page.Store(visit);
        const bool ask = ApplyPreferences(visit.Profile);
        page.Show(visit);
        header.Show(visit);
        entry.Show(visit);
        return ask;
    }
};

TEST(PreferencesPageTest, ApplyWritesTheValuesAndTheHeaderTexts) {
    PrefsFixture f;
    f.page.ckbMsg->setChecked(true);
    f.page.ckbAMmeds->setChecked(true);
    f.page.rbComp->setChecked(true);
    f.page.ckbPmsg->setChecked(true);
    f.page.memPeople->setPlainText("John\nMary\nAnn");
    f.Apply();
    // A reference into the visit, so it also sees the second Apply below.
    const PatientProfile& p = f.visit.Profile;
    EXPECT_EQ(p.MessagePermission, "2");
    EXPECT_EQ(f.header.lblMSG->text(), "OK to leave anticoag information on answering machine. ");
    EXPECT_EQ(p.TakesAMMeds, "1");
    EXPECT_FALSE(f.entry.lblAM->isHidden());
    EXPECT_EQ(p.Complexity, 1);
    EXPECT_FALSE(f.header.lblComplex->isHidden());
    // The agreement box was never ticked, which is filed as N and said in the header.
    EXPECT_EQ(p.SignedAgreement, "N");
    EXPECT_EQ(f.header.lblSign->text(), "NO signed agreement");
    EXPECT_EQ(p.PeopleText, "John, Mary,  && Ann.");
    EXPECT_EQ(f.header.lblPMsg->text(), "OK to leave anticoag message with John, Mary,  & Ann.");

    f.page.ckbDC->setChecked(true);
    f.Apply();
    // Discharge replaces the 1 that the complex button gave.
    EXPECT_EQ(p.Complexity, 2);
}

TEST(PreferencesPageTest, PeopleBoxWithAnEmptyMemoUnticksItself) {
    ScriptedMessageBox boxes;
    PrefsFixture f;
    f.page.ckbPmsg->setChecked(true);
    EXPECT_TRUE(f.page.memPeople->isEnabled());
    // A tick with no names means nothing, so Apply removes it quietly, with no message and no
    // question to ask.
    EXPECT_FALSE(f.Apply());
    EXPECT_FALSE(f.page.ckbPmsg->isChecked());
    EXPECT_FALSE(f.page.memPeople->isEnabled());
    EXPECT_TRUE(boxes.shown.isEmpty());

    f.page.ckbPmsg->setChecked(true);
    f.page.memPeople->setPlainText("Bob");
    // Unticking also empties the names, so a later save cannot carry names without permission.
    f.page.ckbPmsg->setChecked(false);
    EXPECT_TRUE(f.page.memPeople->toPlainText().isEmpty());
    EXPECT_TRUE(f.page.memPeople->isReadOnly());
}

TEST(UnlockPanelTest, UnlockWithoutAListSaysSoAndStaysOpen) {
    ScriptedMessageBox boxes;
    TUnlockPanel panel;
    panel.show();
    panel.btnUnlockRec->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, "There is no locked record to unlock.");
    EXPECT_EQ(boxes.shown[0].caption, "Unlock Record");
    // The message does not close the panel, so the user can go on from there.
    EXPECT_TRUE(panel.isVisible());
}

} // namespace

namespace {

TEST(ClinicQueriesTest, ExplanationsFollowTheMouse) {
    TClinicQueries q;
    // Sends a bare event to the label, so neither a shown window nor a real mouse is needed.
    auto hover = [](QWidget* label, QEvent::Type type) {
        QEvent e(type);
        QCoreApplication::sendEvent(label, &e);
    };
    hover(q.lblPercentInGoal, QEvent::Enter);
    EXPECT_FALSE(q.pnlXPC->isHidden());
    // The mouse can reach the next label with no leave event for the last one, so entering a label
    // has to hide the other explanation itself.
    hover(q.lbl45DayLoad, QEvent::Enter);
    EXPECT_FALSE(q.pnlCount->isHidden());
    EXPECT_TRUE(q.pnlXPC->isHidden());
    hover(q.lblLTFQuery, QEvent::Enter);
    EXPECT_FALSE(q.pnlLTF->isHidden());
    EXPECT_TRUE(q.pnlCount->isHidden());
    // Leaving hides the explanation with no other label entered.
    hover(q.lblLTFQuery, QEvent::Leave);
    EXPECT_TRUE(q.pnlLTF->isHidden());
    // The number of days starts at 30, and three characters limit both fields to 999.
    EXPECT_EQ(q.edtXDays->text(), "30");
    EXPECT_EQ(q.edtXDays->maxLength(), 3);
    EXPECT_EQ(q.edtLTF->maxLength(), 3);
}

} // namespace
