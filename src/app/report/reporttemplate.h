#pragma once

// Letter templates: a plain-text file of the site, filled with named text parameters. Parsing
// and filling are pure; the result is a document description that the renderer lays out on
// pages (the format is described in sim/reports/README.md).

#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QSet>
#include <QString>
#include <QStringList>

enum class ReportAlignment { Left, Center, Right };

// A piece of text in one style. Tabs are '\t' and move to the next tab stop.
struct ReportSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportSpan&) const = default;
};

// One printed line; a long text line wraps at word boundaries when it is laid out.
struct ReportLine {
    enum class Kind { Text, Image, Rule, PageBreak };
    Kind kind = Kind::Text;
    ReportAlignment alignment = ReportAlignment::Left;
    double pointSize = 0; // 0: the document's font size
    QList<ReportSpan> spans;
    QString imageFile; // Image: the absolute path
    double imageWidthMm = 0;

    QString Text() const; // the spans' text
};

struct ReportPageSetup {
    QString paper = QStringLiteral("Letter"); // Letter, Legal or A4
    QMarginsF marginsMm{25.4, 19, 25.4, 19};  // left, top, right, bottom
    QString fontFamily = QStringLiteral("Serif");
    double fontSize = 11;
    QList<double> tabsMm; // from the left margin; after the last one every 12.5 mm
    bool operator==(const ReportPageSetup&) const = default;
};

struct ReportDocument {
    QString reportName;
    QString title;
    ReportPageSetup page;
    QList<ReportLine> lines;

    // The text of every line, one entry per line ("" for images, rules and page breaks).
    QStringList TextLines() const;
};

// A parsed template. Body lines are kept as tokens; Fill() turns them into a document.
class ReportTemplate {
public:
    struct Token {
        enum class Kind { Text, Field, Bold, Italic, Underline };
        Kind kind;
        QString text; // Text: the literal; Field: the parameter's name
    };
    struct Line {
        ReportLine::Kind kind = ReportLine::Kind::Text;
        ReportAlignment alignment = ReportAlignment::Left;
        double pointSize = 0;
        QList<Token> tokens;
        QString imageFile;
        QString imageParam; // "{@image {Name} MM}": the file is the parameter's value
        double imageWidthMm = 0;
    };

    // Reads the template text; `folder` resolves image files named relative to the template.
    // On a fault Error() names the line and what is wrong, and the template holds no report.
    static ReportTemplate Parse(const QString& text, const QString& folder = QString());
    // Reads and parses a template file; on a fault Error() is a message naming the file.
    static ReportTemplate Load(const QString& path);

    const QString& Error() const { return m_error; }
    const QString& ReportName() const { return m_name; }
    const QString& Title() const { return m_title; }
    const ReportPageSetup& Page() const { return m_page; }
    const QList<Line>& Lines() const { return m_lines; }
    // Every parameter the template takes: its fields and the names of "#param" and "#optional".
    const QSet<QString>& Parameters() const { return m_parameters; }
    // The parameters a run must set: the fields, less the names of "#optional".
    const QSet<QString>& Required() const { return m_required; }

private:
    QString m_error;
    QString m_name;
    QString m_title;
    ReportPageSetup m_page;
    QList<Line> m_lines;
    QSet<QString> m_parameters;
    QSet<QString> m_required;
};

// Report parameters by name (names compare exactly).
using ReportParams = QMap<QString, QString>;

// Fills every field with its parameter's text (an unset parameter reads as empty). A value's
// line breaks (CR LF, LF or CR) start new lines in the same style; a value is never read as
// markup. A line with fields that are all empty and no letter or digit of its own is left out,
// and so is an image whose file parameter is empty.
ReportDocument Fill(const ReportTemplate& report, const ReportParams& params);

// What keeps a report from running: the template was not read, it is not the named report, a
// parameter is set that it does not take, or one it requires is not set (set to an empty text
// counts as set). Empty when the report can run. `file` names the template in the message.
QString ReportRunError(const ReportTemplate& report, const QString& file, const QString& name,
                       const ReportParams& params);

// Reads a template file's bytes: UTF-8 (a byte-order mark is skipped), or Windows-1252 when the
// bytes are not UTF-8. Empty with `error` set when the bytes are not a text template.
QString DecodeReportFile(const QByteArray& bytes, QString* error);
