// Fuzz target for memo lines: the first byte is the width (0 = the default 80), the rest the
// text. No line is wider than the width, the paragraphs keep their order, and wrapping loses or
// adds nothing but the blanks at a break.
#include "pieces.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_memolines: %s\n", what);
    std::abort();
}

QString WithoutBlanks(QString text) {
    return text.remove(QLatin1Char(' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int width = data[0] == 0 ? kMemoLineWidth : data[0] % 120 + 1;
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QStringList lines = data[0] == 0 ? MemoLines(text) : MemoLines(text, width);
    if (text.isEmpty() != lines.isEmpty()) Finding("an empty text and no lines disagree");

    QStringList paragraphs = SplitResultLines(text);
    if (text.endsWith('\n') || text.endsWith('\r')) paragraphs.append(QString());
    qsizetype at = 0;
    for (const QString& paragraph : paragraphs) {
        // The lines of one paragraph: as many as hold its characters, blanks aside.
        const QString wanted = WithoutBlanks(paragraph);
        QString got;
        do {
            if (at >= lines.size()) Finding("a paragraph has no line");
            if (lines[at].size() > width) Finding("a line is wider than the width");
            if (lines[at].contains('\n') || lines[at].contains('\r'))
                Finding("a line holds a line break");
            got += WithoutBlanks(lines[at++]);
        } while (got.size() < wanted.size());
        if (got != wanted) Finding("a paragraph's characters changed");
    }
    // Lines left over can only be blank ones of the last paragraph.
    for (; at < lines.size(); ++at)
        if (!WithoutBlanks(lines[at]).isEmpty()) Finding("characters appeared");
    return 0;
}
