// Fuzz target for kalvera-call's command line and its list parameters. The first byte chooses
// the form: the rest as a whole command line (arguments separated by 0x00), as the body of
// "list:", or as the file of "list@FILE". A list either fails with a message or holds every
// entry's last value under its subscript; the parameters then go on the wire or fail with a
// message.
#include "callargs.h"
#include "exceptions.h"
#include "wire.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "fuzz_callargs: %s\n", what);
    std::abort();
}

// The entries as the list should hold them: each split at its first "=", the last value kept.
QList<QPair<QString, QString>> Expected(const QStringList& entries) {
    QList<QPair<QString, QString>> out;
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString sub = entry.left(eq), value = entry.mid(eq + 1);
        bool replaced = false;
        for (auto& pair : out)
            if (pair.first.compare(sub, Qt::CaseInsensitive) == 0) {
                pair.second = value;
                replaced = true;
            }
        if (!replaced) out.append({sub, value});
    }
    return out;
}

void CheckCommand(const QByteArray& bytes) {
    QStringList arguments;
    for (const QByteArray& a : bytes.split('\0'))
        arguments << QString::fromUtf8(a);
    const TCallCommand command = ParseCallCommand(arguments);
    if (command.help || command.version || !command.error.isEmpty()) return;
    // The procedure and its parameters end the line, as typed.
    const qsizetype at = arguments.size() - command.params.size() - 1;
    if (at < 0 || arguments[at] != command.procedure || arguments.mid(at + 1) != command.params)
        Finding("the procedure or its parameters were changed");
    TParams params;
    for (int i = 0; i < command.params.size(); ++i) {
        try {
            ApplyCallParam(params, i, command.params[i]);
        } catch (const Exception&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] % 3 == 0) {
        CheckCommand(rest);
        return 0;
    }

    QStringList entries;
    QString word;
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.txt"));
    if (data[0] % 3 == 1) {
        const QString body = QString::fromUtf8(rest);
        word = "list:" + body;
        if (!body.isEmpty()) entries = body.split(QLatin1Char(','));
    } else {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        out.write(rest);
        out.close();
        word = "list@" + file;
        // Lines end at LF; carriage returns before it are line ends too, others are text.
        for (QString line : QString::fromUtf8(rest).split(QLatin1Char('\n'))) {
            while (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (!line.trimmed().isEmpty()) entries << line;
        }
    }

    TParams params;
    bool failed = false;
    try {
        ApplyCallParam(params, 0, word);
    } catch (const Exception& e) {
        if (e.Message().isEmpty()) Finding("a failure without a message");
        failed = true;
    }
    bool malformed = false;
    for (const QString& entry : entries)
        malformed |= entry.indexOf(QLatin1Char('=')) <= 0;
    malformed |= !malformed && Expected(entries).size() > TMult::kMaxCount;
    if (failed != malformed) Finding("a list failed without a malformed entry, or the reverse");
    if (failed) return 0;
    if (params.Param(0).Kind != list) Finding("not a list parameter");
    if (params.Param(0).Mult.Items() != Expected(entries)) Finding("the entries differ");

    try {
        Wire::CallRequest(QStringLiteral("0"), QStringLiteral("QVZT1 COMPTEST"), params, true);
    } catch (const Exception& e) {
        if (e.Message().isEmpty()) Finding("a wire failure without a message");
    }
    return 0;
}
