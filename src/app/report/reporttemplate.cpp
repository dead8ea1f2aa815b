/*
 * Reads a letter template into lines of tokens and, for each run, puts parameter values in their
 * place to make the document that gets painted. Load checks and decodes the file and passes its
 * text to Parse, which runs a Parser over it line by line; the first fault ends the work and comes
 * back as the template's error text. ReportRunError compares a parsed template with the values of
 * a run. Fill makes no such check and takes an unset parameter as empty, so the comparison has to
 * come before it.
 */
#include "reporttemplate.h"

#include "cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Compared with the file's size before anything is read; a file of exactly this size still passes.
constexpr qint64 kMaxTemplateBytes = 1024 * 1024;

// At least one letter or digit is required, so "_" alone is no name. That keeps "{_}" free to be
// the underline mark, although BodyLine tests for names first.
bool IsName(const QString& s) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]*[A-Za-z0-9][A-Za-z0-9_]*$"));
    return name.match(s).hasMatch();
}

// Fill uses this to tell wording from mere punctuation: ", " between two fields does not count,
// "Phone: " does.
bool HasLetterOrDigit(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Runs of blanks count as one separator and empty text gives an empty list, so callers must check
// the count before they index.
QStringList Words(const QString& s) {
    return s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The numbers of a directive; ok is false when one is not a number or is negative.
QList<double> Numbers(const QStringList& words, bool* ok) {
    QList<double> out;
    *ok = true;
    for (const QString& w : words) {
        bool one = false;
        const double v = w.toDouble(&one);
        if (!one || v < 0) {
            *ok = false;
            return {};
        }
        out << v;
    }
    // No words at all also end here, as an empty list with ok true; callers have to test the size
    // as well.
    return out;
}

QStringList SplitLines(const QString& text) {
    // "\r\n" comes first so that a Windows line end counts as one break, not two with an empty
    // line between. Empty text still gives one empty string, which Fill relies on for empty
    // values.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Holds the state of one parse. Its methods report a fault by setting `error`, and Run stops after
// the line that set it; what was gathered up to then is of no use, and Parse drops it.
class Parser {
public:
    explicit Parser(const QString& folder) : m_folder(folder) {}

    QString error;
    QString name, title;
    ReportPageSetup page;
    QList<ReportTemplate::Line> lines;
    // Every name a run may set, whether declared in the header or merely used in the body. With
    // "#param A B", "#optional C" and a body using {A} and {C}, this holds A, B and C, while only
    // A is required: B is not used and C is optional.
    QSet<QString> parameters;
    QSet<QString> fields, optional;

    void Run(const QString& text) {
        // "a\nb\n" splits into "a", "b" and an empty string, which the next line drops. Just one
        // is dropped, so blank lines at the end of a letter are kept.
        QStringList all = SplitLines(text);
        if (!all.isEmpty() && all.last().isEmpty()) all.removeLast(); // the file's last break
        int n = 0;
        // The header ends at the first line that does not start with "#", even a blank one. From
        // there on a "#" line is printed as text.
        bool header = true;
        for (const QString& line : all) {
            ++n;
            if (header && line.startsWith(QLatin1Char('#'))) {
                Directive(line.mid(1));
            } else {
                header = false;
                BodyLine(line);
            }
            if (!error.isEmpty()) {
                // The message goes in last, so a "%1" quoted from the template is not taken for a
                // placeholder.
                error = QStringLiteral("line %1: %2").arg(n).arg(error);
                return;
            }
        }
        if (name.isEmpty()) error = QStringLiteral("no \"#report\" line names the report");
    }

private:
    QString m_folder;

    void Directive(const QString& text) {
        // The word ends at the first space, so "# font notes" has an empty word, matches no
        // directive and passes as a comment.
        const QString word = text.section(QLatin1Char(' '), 0, 0).trimmed();
        const QString rest = text.mid(word.size()).trimmed();
        const QStringList args = Words(rest);
        bool ok = true;
        if (word == QLatin1String("report")) {
            if (!name.isEmpty())
                error = QStringLiteral("a second \"#report\" (a file holds one report)");
            else if (args.size() != 1)
                error = QStringLiteral("\"#report\" takes one name");
            else
                name = args.first();
        } else if (word == QLatin1String("title")) {
            title = rest;
        } else if (word == QLatin1String("param") || word == QLatin1String("optional")) {
            for (const QString& p : args) {
                if (!IsName(p)) {
                    error = Quote(p) + QStringLiteral(" is not a parameter name");
                    return;
                }
                parameters.insert(p);
                if (word == QLatin1String("optional")) optional.insert(p);
            }
        } else if (word == QLatin1String("font")) {
            QStringList family = args;
            bool sized = false;
            // The last word counts as the size when it reads as a number: "Times New Roman 12"
            // gives that family at 12 points. "12" alone changes just the size and "Arial" alone
            // just the family.
            const double size = family.isEmpty() ? 0 : family.last().toDouble(&sized);
            if (sized) family.removeLast();
            if (sized && (size < 4 || size > 72))
                error = QStringLiteral("a font size from 4 to 72 points");
            else if (!sized && family.isEmpty())
                error = QStringLiteral("\"#font\" takes a family and a size");
            else {
                if (!family.isEmpty()) page.fontFamily = family.join(QLatin1Char(' '));
                if (sized) page.fontSize = size;
            }
        } else if (word == QLatin1String("margins")) {
            // The template lists top, right, bottom, left, but QMarginsF takes left, top, right,
            // bottom: "10 20 30 40" becomes QMarginsF(40, 10, 20, 30).
            const QList<double> m = Numbers(args, &ok);
            if (!ok || (m.size() != 1 && m.size() != 4) ||
                std::any_of(m.begin(), m.end(), [](double v) { return v > 100; }))
                error = QStringLiteral("\"#margins\" takes one or four sizes in mm (top right "
                                       "bottom left), up to 100");
            else if (m.size() == 1)
                page.marginsMm = QMarginsF(m[0], m[0], m[0], m[0]);
            else
                page.marginsMm = QMarginsF(m[3], m[0], m[1], m[2]);
        } else if (word == QLatin1String("tabs")) {
            // Sorted order alone would let equal neighbours through, so adjacent_find refuses them
            // too: "10 20 20" is a fault.
            const QList<double> t = Numbers(args, &ok);
            if (!ok || t.isEmpty() || !std::is_sorted(t.begin(), t.end()) ||
                std::adjacent_find(t.begin(), t.end()) != t.end())
                error = QStringLiteral("\"#tabs\" takes rising positions in mm");
            else
                page.tabsMm = t;
        } else if (word == QLatin1String("paper")) {
            static const QStringList papers{QStringLiteral("Letter"), QStringLiteral("Legal"),
                                            QStringLiteral("A4")};
            // Any letter case is accepted, but the spelling from the list is stored, because the
            // renderer compares it exactly; "a4" kept as typed would print on Letter.
            const auto it = std::find_if(papers.begin(), papers.end(), [&](const QString& p) {
                return args.size() == 1 && p.compare(args.first(), Qt::CaseInsensitive) == 0;
            });
            if (it == papers.end())
                error = QStringLiteral("\"#paper\" takes Letter, Legal or A4");
            else
                page.paper = *it;
        }
        // Any other "#" line is a comment.
    }

    // Walks the line once, gathering plain characters in `literal` and turning them into a Text
    // token whenever a mark interrupts them. "Dear {X}, {*}now" becomes Text "Dear ", Field X,
    // Text ", ", Bold, Text "now".
    void BodyLine(const QString& text) {
        ReportTemplate::Line line;
        QString literal;
        bool alone = true; // nothing but blanks and alignment beside an image, rule or break
        // Has to run before any other token is appended, or the text would land behind the mark
        // that follows it.
        auto flush = [&] {
            if (literal.isEmpty()) return;
            if (!literal.trimmed().isEmpty()) alone = false;
            line.tokens.append({ReportTemplate::Token::Kind::Text, literal});
            literal.clear();
        };
        auto mark = [&](ReportTemplate::Token::Kind kind) {
            flush();
            alone = false;
            line.tokens.append({kind, QString()});
        };
        // Counts the page, rule and image commands of the line; two of them are refused just as
        // one beside text is.
        int special = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // A brace that closes a mark never gets here, since the index jumps past it, so a "}"
            // met here must be the first of a doubled pair.
            if (c == QLatin1Char('}')) {
                if (text.mid(i, 2) != QLatin1String("}}")) {
                    error = QStringLiteral("\"}\" without \"{\" (write \"}}\" for a brace)");
                    return;
                }
                literal += c;
                ++i;
                continue;
            }
            if (c != QLatin1Char('{')) {
                literal += c;
                continue;
            }
            if (text.mid(i, 2) == QLatin1String("{{")) {
                literal += c;
                ++i;
                continue;
            }
            qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0) {
                error = QStringLiteral("\"{\" without a closing \"}\" (write \"{{\" for a brace)");
                return;
            }
            QString inner = text.mid(i + 1, end - i - 1).trimmed();
            // "{@image {Name} MM}" holds a field of its own.
            if (inner.startsWith(QLatin1String("@image")) && inner.contains(QLatin1Char('{'))) {
                // The first "}" closed the inner field, leaving "@image {Logo"; the next one
                // closes the command and gives "@image {Logo} 40".
                end = text.indexOf(QLatin1Char('}'), end + 1);
                if (end < 0) {
                    error =
                        QStringLiteral("\"{\" without a closing \"}\" (write \"{{\" for a brace)");
                    return;
                }
                inner = text.mid(i + 1, end - i - 1).trimmed();
            }
            i = end;
            using K = ReportTemplate::Token::Kind;
            if (IsName(inner)) {
                flush();
                alone = false;
                line.tokens.append({K::Field, inner});
                parameters.insert(inner);
                fields.insert(inner);
            } else if (inner == QLatin1String("*")) {
                mark(K::Bold);
            } else if (inner == QLatin1String("/")) {
                mark(K::Italic);
            } else if (inner == QLatin1String("_")) {
                mark(K::Underline);
            } else if (inner == QLatin1String("|")) {
                // A tab is ordinary text, so it joins the characters around it and counts as a
                // blank beside a rule or image.
                literal += QLatin1Char('\t');
            } else if (inner.startsWith(QLatin1Char('@'))) {
                // `alone` is left as it is, so "{@center}" may share a line with an image.
                flush();
                if (!Command(inner.mid(1), line, &special)) return;
            } else {
                error = Quote(QLatin1Char('{') + inner + QLatin1Char('}')) +
                        QStringLiteral(" is neither a parameter nor a format mark");
                return;
            }
        }
        // Must come before the test below: in "{@rule} x" the trailing text clears `alone` only
        // here.
        flush();
        if (special > 1 || (special == 1 && !alone)) {
            error = QStringLiteral(
                "\"{@page}\", \"{@rule}\" and \"{@image}\" stand on a line of their own");
            return;
        }
        // Nothing but blank text can be left at this point, and these lines are output without
        // text.
        if (special == 1) line.tokens.clear();
        lines.append(line);
    }

    // Handles the inside of "{@...}". Alignment and size apply to the whole line wherever they
    // stand in it, and the last one wins. On false, `error` is set and the caller drops the line.
    bool Command(const QString& text, ReportTemplate::Line& line, int* special) {
        const QStringList args = Words(text);
        // value(0) gives an empty string for "{@}", which then falls through to the unknown
        // command message.
        const QString word = args.value(0);
        bool ok = true;
        if (word == QLatin1String("left") && args.size() == 1) {
            line.alignment = ReportAlignment::Left;
        } else if (word == QLatin1String("center") && args.size() == 1) {
            line.alignment = ReportAlignment::Center;
        } else if (word == QLatin1String("right") && args.size() == 1) {
            line.alignment = ReportAlignment::Right;
        } else if (word == QLatin1String("size") && args.size() == 2) {
            const double size = args[1].toDouble(&ok);
            if (!ok || size < 4 || size > 72) {
                error = QStringLiteral("\"{@size}\" takes a size from 4 to 72 points");
                return false;
            }
            line.pointSize = size;
        } else if (word == QLatin1String("page") && args.size() == 1) {
            line.kind = ReportLine::Kind::PageBreak;
            ++*special;
        } else if (word == QLatin1String("rule") && args.size() == 1) {
            line.kind = ReportLine::Kind::Rule;
            ++*special;
        } else if (word == QLatin1String("image") && (args.size() == 2 || args.size() == 3)) {
            const double width = args.size() == 3 ? args[2].toDouble(&ok) : 0;
            if (!ok || width <= 0 || width > 300) {
                error = QStringLiteral("\"{@image FILE WIDTH}\" takes a width in mm, up to 300");
                return false;
            }
            line.kind = ReportLine::Kind::Image;
            const QString file = args[1];
            // The command was split at blanks, so the braces must enclose the name tightly:
            // "{Logo}" is one word, while "{ Logo }" makes three and the command is not
            // recognised.
            if (file.startsWith(QLatin1Char('{')) && file.endsWith(QLatin1Char('}'))) {
                const QString param = file.mid(1, file.size() - 2).trimmed();
                if (!IsName(param)) {
                    error = Quote(param) + QStringLiteral(" is not a parameter name");
                    return false;
                }
                line.imageParam = param;
                parameters.insert(param);
                fields.insert(param);
            } else {
                // A relative path is taken from the template's folder; an absolute one stays as it
                // is.
                line.imageFile = QDir::cleanPath(QDir(m_folder).absoluteFilePath(file));
            }
            line.imageWidthMm = width;
            ++*special;
        } else {
            error = Quote(QStringLiteral("{@") + text + QLatin1Char('}')) +
                    QStringLiteral(" is not a format command");
            return false;
        }
        return true;
    }
};

// Text in the same style as the last span is joined to it, so spans split only where the style
// changes. Empty text adds nothing, not even a span for its style.
void Append(QList<ReportSpan>& spans, const QString& text, const ReportSpan& style) {
    if (text.isEmpty()) return;
    if (!spans.isEmpty() && spans.last().bold == style.bold &&
        spans.last().italic == style.italic && spans.last().underline == style.underline) {
        spans.last().text += text;
        return;
    }
    ReportSpan s = style;
    s.text = text;
    spans.append(s);
}

} // namespace

QString ReportLine::Text() const {
    QString s;
    for (const ReportSpan& span : spans)
        s += span.text;
    return s;
}

// Page breaks, rules and images give an empty string, so the indexes match those of `lines`.
QStringList ReportDocument::TextLines() const {
    QStringList out;
    for (const ReportLine& line : lines)
        out << line.Text();
    return out;
}

ReportTemplate ReportTemplate::Parse(const QString& text, const QString& folder) {
    Parser p(folder);
    p.Run(text);
    ReportTemplate t;
    if (!p.error.isEmpty()) {
        t.m_error = p.error;
        return t;
    }
    t.m_name = p.name;
    t.m_title = p.title;
    t.m_page = p.page;
    t.m_lines = p.lines;
    t.m_parameters = p.parameters;
    // Fields used in the body or as an image file, less the optional ones.
    t.m_required = p.fields - p.optional;
    return t;
}

// Builds the output lines from the template's, where one template line can yield none, one or
// several. Faults are not reported from here.
ReportDocument Fill(const ReportTemplate& report, const ReportParams& params) {
    ReportDocument doc;
    doc.reportName = report.ReportName();
    doc.title = report.Title();
    doc.page = report.Page();
    for (const ReportTemplate::Line& line : report.Lines()) {
        ReportLine first;
        first.kind = line.kind;
        first.alignment = line.alignment;
        first.pointSize = line.pointSize;
        first.imageFile = line.imageFile;
        first.imageWidthMm = line.imageWidthMm;
        if (!line.imageParam.isEmpty()) {
            const QString file = params.value(line.imageParam);
            // Without a file name the whole image line is left out, so it takes no space on the
            // page.
            if (file.isEmpty()) continue;
            // Unlike a path written in the template, a relative one from a parameter is taken from
            // the current directory.
            first.imageFile = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        }
        if (line.kind != ReportLine::Kind::Text) {
            doc.lines.append(first);
            continue;
        }
        QList<ReportLine> out{first};
        // Starts plain for each template line, so an unclosed "{*}" ends with its line, yet it
        // carries over the breaks inside a value.
        ReportSpan style;
        bool fields = false, filled = false, ownText = false;
        for (const ReportTemplate::Token& token : line.tokens) {
            using K = ReportTemplate::Token::Kind;
            switch (token.kind) {
            case K::Text:
                ownText = ownText || HasLetterOrDigit(token.text);
                Append(out.last().spans, token.text, style);
                break;
            case K::Field: {
                fields = true;
                const QString value = params.value(token.text);
                filled = filled || !value.isEmpty();
                // Each break in a value starts a new output line with the same alignment and size,
                // and later tokens go on in the last one. "To: {Addr}." with "A\nB" gives "To: A"
                // and "B.".
                const QStringList parts = SplitLines(value);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    if (i > 0) {
                        ReportLine next = first;
                        out.append(next);
                    }
                    Append(out.last().spans, parts[i], style);
                }
                break;
            }
            case K::Bold:
                style.bold = !style.bold;
                break;
            case K::Italic:
                style.italic = !style.italic;
                break;
            case K::Underline:
                style.underline = !style.underline;
                break;
            }
        }
        // A line whose fields are all empty vanishes unless it has wording of its own: "{City},
        // {State}" goes, "Phone: {Phone}" stays. A blank template line has no fields and is kept
        // as spacing.
        if (fields && !filled && !ownText) continue;
        doc.lines.append(out);
    }
    return doc;
}

// Returns the first fault found, or an empty string when the run can go ahead. The template's own
// error comes first, as a failed template has no name or parameters to compare.
QString ReportRunError(const ReportTemplate& report, const QString& file, const QString& name,
                       const ReportParams& params) {
    if (!report.Error().isEmpty()) return report.Error();
    if (report.ReportName() != name)
        return QStringLiteral("The report file %1 holds no report %2 (it holds report %3).")
            .arg(Quote(file), Quote(name), Quote(report.ReportName()));
    auto names = [](QStringList list) {
        // Sorted so that the message does not depend on the order in which a set yields its names.
        list.sort();
        for (QString& n : list)
            n = Quote(n);
        return (list.size() == 1 ? QStringLiteral("parameter ") : QStringLiteral("parameters ")) +
               list.join(QStringLiteral(", "));
    };
    QStringList unknown, missing;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (!report.Parameters().contains(it.key())) unknown << it.key();
    // A parameter set to an empty value counts as set; just its absence is a fault.
    for (const QString& p : report.Required())
        if (!params.contains(p)) missing << p;
    if (!unknown.isEmpty())
        return QStringLiteral("Report %1 in %2 has no %3.")
            .arg(Quote(name), Quote(file), names(unknown));
    if (!missing.isEmpty())
        return QStringLiteral("Report %1 in %2 needs %3, which the letter did not set.")
            .arg(Quote(name), Quote(file), names(missing));
    return {};
}

// Writes `error` for binary data alone and otherwise leaves it untouched, so the caller must pass
// in an empty string. UTF-16 text is refused as well, since its Latin letters carry zero bytes.
QString DecodeReportFile(const QByteArray& bytes, QString* error) {
    if (bytes.contains('\0')) {
        *error = QStringLiteral("it holds binary data, not the text of a letter template");
        return {};
    }
    static const QByteArray bom("\xEF\xBB\xBF");
    // Cut off before either decoding: read as cp1252, the mark would stand in front of the first
    // "#" and turn that line into body text.
    const QByteArray body = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    // Stateless makes a sequence cut short at the end of the file an error instead of keeping it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    // One invalid sequence is enough to have the whole file read again this way, for instance a
    // lone 0xE9 byte for "é".
    return FromCp1252(body);
}

// `why` holds the rest of a sentence that begins with the quoted path, and an empty `why` means
// the text was read. The checks run from the cheapest on, so the file is opened only once it is
// known to exist and to be small enough.
ReportTemplate ReportTemplate::Load(const QString& path) {
    const QFileInfo info(path);
    QString why, text;
    if (path.isEmpty()) {
        why = QStringLiteral("is not named");
    } else if (!info.exists()) {
        why = QStringLiteral("was not found");
    } else if (!info.isFile()) {
        why = QStringLiteral("is not a file");
    } else if (info.size() > kMaxTemplateBytes) {
        why = QStringLiteral("is larger than a letter template can be (1 MB)");
    } else {
        QFile file(path);
        QString bad;
        if (!file.open(QIODevice::ReadOnly))
            why = QStringLiteral("could not be read: ") + file.errorString();
        else if (text = DecodeReportFile(file.readAll(), &bad); !bad.isEmpty())
            why = QStringLiteral("is not a letter template: ") + bad;
    }
    ReportTemplate t;
    if (!why.isEmpty()) {
        // Both values go in with one arg call, so a "%2" within the path stays as it is.
        t.m_error = QStringLiteral("The report file %1 %2.").arg(Quote(path), why);
        return t;
    }
    // The template's own folder goes along as the base for its relative image paths.
    t = Parse(text, info.absolutePath());
    if (!t.m_error.isEmpty())
        t.m_error =
            QStringLiteral("The report file %1 cannot be used: %2.").arg(Quote(path), t.m_error);
    return t;
}
