#include "reportrender.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>

namespace {

constexpr double kDefaultTabMm = 12.5;

// Text layout reads tab positions and image sizes at 96 dots per inch and scales them to the
// device itself.
double LayoutPixels(double mm) {
    return mm * 96 / 25.4;
}

Qt::Alignment Align(ReportAlignment a) {
    switch (a) {
    case ReportAlignment::Center:
        return Qt::AlignHCenter;
    case ReportAlignment::Right:
        return Qt::AlignRight;
    case ReportAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QPageSize::PageSizeId Paper(const QString& paper) {
    if (paper == QLatin1String("A4")) return QPageSize::A4;
    if (paper == QLatin1String("Legal")) return QPageSize::Legal;
    return QPageSize::Letter;
}

// The image's width in mm: the template's, or its own size at its resolution (96 dpi when the
// file names none).
double ImageWidthMm(const ReportLine& line, const QImage& image) {
    if (line.imageWidthMm > 0) return line.imageWidthMm;
    const double dotsPerMm = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() / 1000.0 : 96 / 25.4;
    return image.width() / dotsPerMm;
}

// The report as a text document laid out for `device`, one block per line.
void Build(const ReportDocument& report, QTextDocument& doc, QPaintDevice* device) {
    doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    doc.setUndoRedoEnabled(false);
    QFont font(report.page.fontFamily);
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(report.page.fontSize);
    doc.setDefaultFont(font);
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(LayoutPixels(kDefaultTabMm));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    QList<QTextOption::Tab> tabs;
    for (double mm : report.page.tabsMm)
        tabs.append(QTextOption::Tab(LayoutPixels(mm), QTextOption::LeftTab));

    QTextCursor cursor(&doc);
    bool first = true, breakBefore = false;
    for (const ReportLine& line : report.lines) {
        if (line.kind == ReportLine::Kind::PageBreak) {
            breakBefore = true;
            continue;
        }
        QTextBlockFormat block;
        block.setAlignment(Align(line.alignment));
        block.setTabPositions(tabs);
        if (breakBefore) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        breakBefore = false;
        if (line.kind == ReportLine::Kind::Rule)
            block.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                              QTextLength(QTextLength::PercentageLength, 100));
        QTextCharFormat chars;
        if (line.pointSize > 0) chars.setFontPointSize(line.pointSize);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
        if (line.kind == ReportLine::Kind::Text) {
            for (const ReportSpan& span : line.spans) {
                QTextCharFormat f = chars;
                f.setFontWeight(span.bold ? QFont::Bold : QFont::Normal);
                f.setFontItalic(span.italic);
                f.setFontUnderline(span.underline);
                cursor.insertText(span.text, f);
            }
        } else if (line.kind == ReportLine::Kind::Image) {
            const QImage image(line.imageFile);
            const QUrl name = QUrl::fromLocalFile(line.imageFile);
            doc.addResource(QTextDocument::ImageResource, name, image);
            QTextImageFormat f;
            f.setName(name.toString());
            const double width = LayoutPixels(ImageWidthMm(line, image));
            f.setWidth(width);
            f.setHeight(width * image.height() / qMax(1, image.width()));
            cursor.insertImage(f);
        }
    }
}

// The part of the unpaginated document that one page shows.
struct PageSlice {
    double top;
    double bottom;
};

// Breaks the document into pages between whole lines: a page ends before the first line that
// would cross its foot, and before a block that starts a page; the next page starts at that
// line's top. A line taller than a page gets a page of its own. A paragraph that runs on to
// the next page is split into two blocks there, since the layout draws a block's every line on
// each page it touches (hidden by the clip, but kept in a PDF's text).
QList<PageSlice> Paginate(QTextDocument& doc, double height) {
    for (;;) {
        doc.size(); // lays the whole document out, so that every line has its place
        QList<PageSlice> pages;
        double top = 0;
        bool split = false;
        for (QTextBlock block = doc.begin(); block.isValid() && !split; block = block.next()) {
            const QTextLayout* layout = block.layout();
            const bool breakBefore =
                block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const double lineTop = layout->position().y() + line.y();
                const double lineBottom = lineTop + line.height();
                if (lineTop <= top || !((breakBefore && i == 0) || lineBottom - top > height))
                    continue;
                if (i > 0) {
                    QTextCursor cursor(block);
                    cursor.setPosition(block.position() + line.textStart());
                    QTextBlockFormat rest = block.blockFormat();
                    rest.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
                    cursor.insertBlock(rest, cursor.charFormat());
                    split = true;
                    break;
                }
                pages.append({top, lineTop});
                top = lineTop;
            }
        }
        if (split) continue;
        pages.append({top, top + height});
        return pages;
    }
}

} // namespace

void ApplyPageSetup(const ReportDocument& doc, QPrinter& printer) {
    printer.setPageSize(QPageSize(Paper(doc.page.paper)));
    printer.setPageMargins(doc.page.marginsMm, QPageLayout::Millimeter);
}

QString ReportResourceError(const ReportDocument& doc) {
    for (const ReportLine& line : doc.lines)
        if (line.kind == ReportLine::Kind::Image && QImage(line.imageFile).isNull())
            return QStringLiteral("The image \"%1\" of report \"%2\" could not be read.")
                .arg(line.imageFile, doc.reportName);
    return {};
}

int RenderReport(const ReportDocument& report, QPrinter& printer,
                 const std::function<void(int)>& onPage) {
    QTextDocument doc;
    Build(report, doc, &printer);
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    doc.setTextWidth(area.width());
    const QList<PageSlice> pages = Paginate(doc, area.height());
    const double mm = printer.resolution() / 25.4;
    QPainter painter;
    if (!painter.begin(&printer)) return 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) printer.newPage();
        if (onPage) onPage(int(i + 1));
        painter.save();
        const QRectF view(0, pages[i].top, area.width(), pages[i].bottom - pages[i].top);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        // A millimetre in from each edge, so that the layout skips the blocks of the
        // neighbouring pages, which touch this one's edges.
        context.clip = view.adjusted(0, mm, 0, -mm);
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return int(pages.size());
}
