/*
 * Checks how report templates are parsed, filled, loaded from disk and matched with the parameters
 * a caller sets. Most tests pass a short template text to ReportTemplate::Parse, hand the result
 * and a parameter map to Fill, and compare the document's lines as strings built by Describe.
 * Faults travel as text: Parse and Load leave them in Error(), and ReportRunError adds the checks
 * on report name and parameters. The file tests write into a temporary folder, while the last test
 * loads the shipped templates from KAL_REPORTS_DIR.
 */
#include "reporttemplate.h"

#include "../record/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One line as a short text: "<center 14>" for alignment and size, *bold*, /italic/, _underline_,
// a tab as "\t"; "[page]", "[rule]", "[image FILE WIDTH]" for the other kinds.
QString Describe(const ReportLine& line) {
    QString out;
    // Left alignment and a point size of zero add nothing, so a plain line gets no angle brackets.
    // A centered line at 14 points starts with "<center 14>", and a centered line without a size
    // with "<center>".
    QStringList attributes;
    if (line.alignment == ReportAlignment::Center) attributes << "center";
    if (line.alignment == ReportAlignment::Right) attributes << "right";
    if (line.pointSize > 0) attributes << QString::number(line.pointSize);
    if (!attributes.isEmpty()) out = "<" + attributes.join(' ') + ">";
    // The kinds other than Text return from the switch, so any spans such a line held would not
    // show in the string.
    switch (line.kind) {
    case ReportLine::Kind::PageBreak:
        return out + "[page]";
    case ReportLine::Kind::Rule:
        return out + "[rule]";
    case ReportLine::Kind::Image:
        // Only the last part of the path is printed, so an expected string does not depend on the
        // folder: "/tmp/run/chart.png" at width 150 gives "[image chart.png 150]". Tests that care
        // about the folder compare imageFile itself.
        return out +
               QString("[image %1 %2]").arg(QDir(line.imageFile).dirName()).arg(line.imageWidthMm);
    case ReportLine::Kind::Text:
        break;
    }
    for (const ReportSpan& s : line.spans) {
        // Works on a copy and turns each tab into a backslash and a "t", so that a tab cannot be
        // mistaken for blanks in a failure message.
        QString t = QString(s.text).replace('\t', "\\t");
        if (s.underline) t = "_" + t + "_";
        if (s.italic) t = "/" + t + "/";
        if (s.bold) t = "*" + t + "*";
        out += t;
    }
    return out;
}

// Gives one string per line of the document, so comparing the lists also checks the number of
// lines and shows empty ones as "".
QStringList Describe(const ReportDocument& doc) {
    QStringList out;
    for (const ReportLine& line : doc.lines)
        out << Describe(line);
    return out;
}

ReportTemplate Parsed(const QString& body) {
    return ReportTemplate::Parse("#report R\n" + body);
}

} // namespace

// Each row fills one template body and compares all resulting lines. Rows that leave a parameter
// out rely on Fill printing an unset field as empty; refusing unset parameters is left to
// ReportRunError.
TEST(ReportFill, FieldsStylesAndLineBreaks) {
    struct Case {
        const char* name;
        const char* body;
        ReportParams params;
        QStringList lines;
    };
    // A break inside a value starts a new printed line but does not end the template line. In
    // "{@center}{@size 14}{*}{v}{*} end" with "one\r\ntwo", bold opens before the value and closes
    // after it, so "one" and "two" are both bold, centered and 14 points, while " end" follows
    // "two" in plain text. A break in the template does end the styles, which is why "plain" after
    // "{*}open" is not bold.
    const QList<Case> cases{
        {"fields are replaced, an unset one reads as empty",
         "Dear {X}: {Y}.",
         {{"X", "Ms. Ann Smith"}},
         {"Dear Ms. Ann Smith: ."}},
        {"doubled braces print one brace", "{{X}} and }}", {{"X", "no"}}, {"{X} and }"}},
        {"CR LF, LF and CR each start a line, text around the field stays on its side",
         "A{v}B",
         {{"v", "1\r\n2\n3\r4"}},
         {"A1", "2", "3", "4B"}},
        {"a value's closing break leaves an empty line", "{v}", {{"v", "x\r\n"}}, {"x", ""}},
        {"an empty line of the template is printed", "a\n\nb", {}, {"a", "", "b"}},
        {"a line of empty fields, blanks and punctuation is left out",
         "top\n{a}\n{a} {b}\n{a}: {b} {@center}\n{a}.\nend",
         {{"a", ""}},
         {"top", "end"}},
        {"a line of empty fields with words of its own stays",
         "Dear {X}:\n{a}x{b}",
         {},
         {"Dear :", "x"}},
        {"one filled field keeps the line", "{a} {b}", {{"b", "B"}}, {" B"}},
        {"a value is never read as markup", "{v}", {{"v", "{*}x{Y}}{@page}"}}, {"{*}x{Y}}{@page}"}},
        {"style marks toggle, and a line ends every style",
         "{*}bold{*} {/}it{/} {_}u{_}\n{*}open\nplain",
         {},
         {"*bold* /it/ _u_", "*open*", "plain"}},
        {"a value's lines keep the style, the alignment and the size",
         "{@center}{@size 14}{*}{v}{*} end",
         {{"v", "one\r\ntwo"}},
         {"<center 14>*one*", "<center 14>*two* end"}},
        {"alignment may stand anywhere in the line; the last one holds",
         "x{@right}\n{@center}y{@left}\nz{@right}",
         {},
         {"<right>x", "y", "<right>z"}},
        {"{|} and a tab character are tabs",
         "Sunday{|}{T}\tmg",
         {{"T", "1½"}},
         {"Sunday\\t1½\\tmg"}},
        {"page breaks, rules and images are lines of their own",
         "{@page}\n {@rule} \n{@center}{@image logo.png 30}",
         {},
         {"[page]", "[rule]", "<center>[image logo.png 30]"}},
    };
    for (const Case& c : cases) {
        // All rows share the same assertions, so the trace is what names the failing row.
        SCOPED_TRACE(c.name);
        const ReportTemplate t = Parsed(QString::fromUtf8(c.body));
        // A parse error ends the whole test here, because an ASSERT returns from the function; a
        // wrong line below only marks the row as failed and the loop goes on.
        ASSERT_EQ(t.Error(), "");
        EXPECT_EQ(Describe(Fill(t, c.params)), c.lines);
    }
}

// Covers the header from the first "#" line to the first body line. "# a comment" sets nothing,
// the last word of "#font" is the size and the words before it are the family, and the paper name
// is matched in any case but stored as "A4".
TEST(ReportFill, DirectivesSetThePageAndTheParameters) {
    const ReportTemplate t = ReportTemplate::Parse("#report VComp\n"
                                                   "#title Completed visit letter\n"
                                                   "# a comment\n"
                                                   "#param Date INR\n"
                                                   "#font DejaVu Sans 10.5\n"
                                                   "#margins 20 15 25 10\n"
                                                   "#tabs 30 55.5\n"
                                                   "#paper a4\n"
                                                   "{X}\n"
                                                   "#body line\n",
                                                   "/site/reports");
    ASSERT_EQ(t.Error(), "");
    EXPECT_EQ(t.ReportName(), "VComp");
    EXPECT_EQ(t.Title(), "Completed visit letter");
    // The set joins the names declared by "#param" with the fields used in the body, here "X".
    EXPECT_EQ(t.Parameters(), QSet<QString>({"Date", "INR", "X"}));
    ReportPageSetup page;
    page.fontFamily = "DejaVu Sans";
    page.fontSize = 10.5;
    // The directive lists top, right, bottom, left, but QMarginsF takes left, top, right, bottom.
    // "20 15 25 10" therefore becomes QMarginsF(10, 20, 15, 25).
    page.marginsMm = QMarginsF(10, 20, 15, 25);
    page.tabsMm = {30, 55.5};
    page.paper = "A4";
    EXPECT_EQ(t.Page(), page);
    // The header ends at the first line without "#": later "#" lines are printed.
    const ReportDocument doc = Fill(t, {{"X", "x"}});
    EXPECT_EQ(doc.TextLines(), QStringList({"x", "#body line"}));
    EXPECT_EQ(doc.title, "Completed visit letter");

    // A single size applies to all four sides.
    EXPECT_EQ(ReportTemplate::Parse("#report R\n#margins 12\n").Page().marginsMm,
              QMarginsF(12, 12, 12, 12));
    // A relative image path is resolved against the folder given as the second argument, and the
    // ".." is folded away: "/site/reports" with "../art/logo.png" gives "/site/art/logo.png".
    EXPECT_EQ(ReportTemplate::Parse("#report R\n{@image ../art/logo.png 25}", "/site/reports")
                  .Lines()
                  .first()
                  .imageFile,
              "/site/art/logo.png");
}

TEST(ReportFill, ImageFromAParameter) {
    // The program names the file (a chart it drew); an empty value leaves the image out.
    const ReportTemplate t = ReportTemplate::Parse(
        "#report R\n{@center}{@image {Chart} 150}\nafter {Name}", "/site/reports");
    ASSERT_TRUE(t.Error().isEmpty()) << t.Error();
    EXPECT_TRUE(t.Required().contains("Chart"));
    const ReportDocument doc = Fill(t, {{"Chart", "/tmp/run/chart.png"}, {"Name", "x"}});
    EXPECT_EQ(Describe(doc), QStringList({"<center>[image chart.png 150]", "after x"}));
    // An absolute value is kept as it is, not joined to "/site/reports". Describe shows only the
    // file name, so the full path needs this check of its own.
    EXPECT_EQ(doc.lines.first().imageFile, "/tmp/run/chart.png");
    // Set but empty and not set at all are different things: an empty value drops the image line
    // without an error, while leaving "Chart" out makes ReportRunError refuse the run.
    EXPECT_EQ(Describe(Fill(t, {{"Chart", ""}, {"Name", "x"}})), QStringList({"after x"}));
    EXPECT_EQ(ReportRunError(t, "f", "R", {{"Name", "x"}}),
              "Report \"R\" in \"f\" needs parameter \"Chart\", which the letter did not set.");
    // A field inside the image mark follows the rules of other fields, so a name with a blank and
    // a field without its closing brace both fail at parsing.
    EXPECT_FALSE(ReportTemplate::Parse("#report R\n{@image {no name} 150}").Error().isEmpty());
    EXPECT_FALSE(ReportTemplate::Parse("#report R\n{@image {Chart 150").Error().isEmpty());
}

TEST(ReportTemplate, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The errors are fragments looked up with contains, so a row may give just the part that
    // matters to it.
    const Case cases[] = {
        {"#report R\nok\nDear {X:", "line 3: \"{\" without a closing \"}\""},
        {"#report R\nDear X}", "line 2: \"}\" without \"{\""},
        {"#report R\n{%x}", "line 2: \"{%x}\" is neither a parameter nor a format mark"},
        {"#report R\n{first name}", "line 2: \"{first name}\" is neither"},
        {"#report R\n{@bold}", "line 2: \"{@bold}\" is not a format command"},
        {"#report R\n{@size 200}", "line 2: \"{@size}\" takes a size from 4 to 72 points"},
        {"#report R\n{@image logo.png wide}", "line 2: \"{@image FILE WIDTH}\" takes a width"},
        {"#report R\nsee {@page}",
         "line 2: \"{@page}\", \"{@rule}\" and \"{@image}\" stand on a line of their own"},
        {"#report R\n{@rule}{X}", "stand on a line of their own"},
        {"#report R\n#report S", "line 2: a second \"#report\""},
        {"#report Two Words", "line 1: \"#report\" takes one name"},
        {"#title only\nbody", "no \"#report\" line names the report"},
        {"", "no \"#report\" line names the report"},
        {"#report R\n#margins 1 2", "line 2: \"#margins\" takes one or four sizes"},
        {"#report R\n#margins 500", "line 2: \"#margins\""},
        {"#report R\n#tabs 30 20", "line 2: \"#tabs\" takes rising positions in mm"},
        {"#report R\n#paper B5", "line 2: \"#paper\" takes Letter, Legal or A4"},
        {"#report R\n#font Serif 200", "line 2: a font size from 4 to 72 points"},
        {"#report R\n#param bad-name", "line 2: \"bad-name\" is not a parameter name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ReportTemplate t = ReportTemplate::Parse(QString::fromUtf8(c.text));
        EXPECT_TRUE(t.Error().contains(QString::fromUtf8(c.error))) << t.Error().toStdString();
        EXPECT_TRUE(t.Lines().isEmpty());
        EXPECT_EQ(t.ReportName(), "");
    }
}

TEST(ReportTemplate, RunErrorsNameTheReportTheFileAndTheParameters) {
    // "X" and "TDate" are fields of the body and so required; "Date" is only declared, so it is
    // accepted but may be left out.
    const ReportTemplate t = Parsed("#param Date\nDear {X}: {TDate}");
    const QString file = "/r/CVisit.rav";
    struct Case {
        const char* name;
        ReportParams params;
        const char* error;
    };
    // An empty value counts as set, and names are matched with their case, so "r" is not report
    // "R" and "Tdate" is not "TDate". The "Tdate" row also leaves "TDate" unset and expects the
    // message about the unknown name. Several names are listed in sorted order, whatever their
    // order in the template.
    const Case cases[] = {
        {"R", {{"X", "a"}, {"TDate", "b"}, {"Date", "c"}}, ""},
        {"R", {{"X", ""}, {"TDate", ""}}, ""},
        {"R",
         {{"X", "a"}},
         "Report \"R\" in \"/r/CVisit.rav\" needs parameter \"TDate\", which the letter did not "
         "set."},
        {"R", {}, "needs parameters \"TDate\", \"X\", which"},
        {"R", {{"Y", ""}}, "has no parameter \"Y\""},
        {"VComp",
         {},
         "The report file \"/r/CVisit.rav\" holds no report \"VComp\" (it holds report \"R\")."},
        {"r", {}, "holds no report \"r\""},
        {"R",
         {{"X", "a"}, {"Tdate", "b"}},
         "Report \"R\" in \"/r/CVisit.rav\" has no parameter \"Tdate\"."},
        {"R",
         {{"A", ""}, {"B", ""}},
         "Report \"R\" in \"/r/CVisit.rav\" has no parameters \"A\", \"B\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = ReportRunError(t, file, c.name, c.params);
        // An empty expected text has to be compared for equality, because contains("") is true for
        // any string and would let an error pass.
        if (*c.error == 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
    // "#optional" fields may be left unset; "#param" names are taken but never required.
    const ReportTemplate optional = Parsed("#optional siteadr3 extra\n{siteadr2}\n{siteadr3}");
    // "siteadr3" is a field of the body, but "#optional" takes it out of the required names.
    // "extra" is used by no field and is still accepted when set.
    EXPECT_EQ(optional.Required(), QSet<QString>({"siteadr2"}));
    EXPECT_EQ(ReportRunError(optional, file, "R", {{"siteadr2", "x"}, {"extra", "y"}}), "");
    EXPECT_EQ(ReportRunError(t, file, "R", {{"X", ""}, {"TDate", ""}}), "");
    const ReportTemplate broken = ReportTemplate::Parse("#report R\n{");
    // A template that failed to parse has no name or parameters to check, so its own error comes
    // back unchanged.
    EXPECT_EQ(ReportRunError(broken, file, "R", {}), broken.Error());
}

TEST(ReportTemplate, FilesAreReadAsUtf8OrWindows1252) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        const char* error;
    };
    // The Windows-1252 row holds bytes such as 0xBD and 0x92 without a lead byte, which is not
    // valid UTF-8, so the other encoding is used. The binary row gives its length of 6, because
    // without it the QByteArray would end at the zero byte after "RAVE".
    const QList<Case> cases{
        {"UTF-8", "1\xC2\xBD \xE2\x80\x99", QString::fromUtf8("1½ ’"), ""},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF#report R", "#report R", ""},
        {"Windows-1252", "1\xBD \x92 \xBC\xBE", QString::fromUtf8("1½ ’ ¼¾"), ""},
        {"binary", QByteArray("RAVE\0\x01", 6), "", "binary data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(DecodeReportFile(c.bytes, &error), c.text);
        EXPECT_TRUE(error.contains(c.error));
    }
}

TEST(ReportTemplate, LoadTellsWhatIsWrongWithTheFile) {
    QTemporaryDir dir;
    // Returns the full path for Load. The QFile closes when the lambda returns, so the bytes are
    // on disk before the path is used. EXPECT is used for the open because an ASSERT cannot return
    // from a function that yields a value.
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // CR LF ends a template line just as LF does, and the break after the last line adds no empty
    // line, unlike a break at the end of a value.
    const QString good = write("good.rav", "#report R\r\n#title T\r\nDear {X}:\r\n");
    const ReportTemplate t = ReportTemplate::Load(good);
    EXPECT_EQ(t.Error(), "");
    EXPECT_EQ(Fill(t, {{"X", "Ann"}}).TextLines(), QStringList({"Dear Ann:"}));

    struct Case {
        QString path;
        QString error;
    };
    const QString missing = dir.filePath("CVisit.rav");
    // The rows go from a path that cannot be opened as a file to contents that cannot be used.
    // "big.rav" has 1,048,577 bytes, one more than 1 MiB, and "bad.rav" shows that a parse error
    // keeps its line number and gains the file's name.
    const QList<Case> cases{
        {missing, "The report file \"" + missing + "\" was not found."},
        {"", "The report file \"\" is not named."},
        {dir.path(), "The report file \"" + dir.path() + "\" is not a file."},
        {write("rave.rav", QByteArray("RAVE\0\0\x07", 7)),
         "is not a letter template: it holds binary data"},
        {write("big.rav", QByteArray(1024 * 1024 + 1, 'x')),
         "is larger than a letter template can be"},
        {write("bad.rav", "#report R\n{oops"),
         "bad.rav\" cannot be used: line 2: \"{\" without a closing \"}\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString error = ReportTemplate::Load(c.path).Error();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
}

// The letters set exactly these parameters; a shipped template that lacked one would refuse
// the letter, and one it does not take would print empty.
TEST(ShippedTemplates, TakeTheLettersParameters) {
    const QSet<QString> both{"Heading1",    "siteadr1", "siteadr2", "siteadr3", "FAX",
                             "X",           "Date",     "adr1",     "adr2",     "adr3",
                             "adr4",        "TDate",    "NextAppt", "clinic",   "phone",
                             "TollFreeTag", "TollFree", "sig",      "title"};
    // Starts as a copy of the shared names, so a name added to "both" is expected in both
    // templates.
    QSet<QString> completed = both;
    completed +=
        {"INR",  "SUNT", "MONT", "TUET", "WEDT", "THUT",    "FRIT",  "SATT",  "SUNM", "MONM",
         "TUEM", "WEDM", "THUM", "FRIM", "SATM", "addtext", "ProvN", "MNote", "Dose"};
    QSet<QString> missed = both;
    missed += {"MAppt", "addinfo"};
    struct Case {
        const char* file;
        const char* report;
        QSet<QString> params;
        // Names the template takes but does not require. "Date" is listed for "CVisit.rav" alone,
        // so "MAppt.rav" has to require it.
        QSet<QString> mayBeUnset;
    };
    const QList<Case> cases{{"CVisit.rav", "VComp", completed, {"siteadr3", "Date"}},
                            {"MAppt.rav", "rptNoShow", missed, {"siteadr3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The folder and the file name are joined without a separator, so KAL_REPORTS_DIR has to
        // end with one.
        const ReportTemplate t = ReportTemplate::Load(QString(KAL_REPORTS_DIR) + c.file);
        ASSERT_EQ(t.Error(), "");
        EXPECT_EQ(t.ReportName(), c.report);
        // The sets must be equal, so the test fails both for a name the template lacks and for one
        // it has beyond the list.
        EXPECT_EQ(t.Parameters(), c.params);
        // The letters leave the third address line unset when the second is empty.
        EXPECT_EQ(c.params - t.Required(), c.mayBeUnset);
    }
}
