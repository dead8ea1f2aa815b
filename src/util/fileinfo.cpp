#include "fileinfo.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QHash>
#include <QVariant>

#include "versioninfo.h"

#ifndef KALVERA_VERSION_BLOCK
#define KALVERA_VERSION_BLOCK ""
#endif

// The version strings of this program, kept in the program file itself between two markers
// so FileVersionValue can read them back from the file. Built by CMake.
extern "C" __attribute__((used)) const char kKalveraVersionBlock[] =
    "\x01" "KV" "ERINFO\x01" KALVERA_VERSION_BLOCK "\x01" "KVEND\x01";

namespace {

quint32 CrcTableEntry(quint32 c) {
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    return c;
}

const quint32* CrcTable() {
    static quint32 table[256];
    static bool ready = [] {
        for (quint32 n = 0; n < 256; ++n)
            table[n] = CrcTableEntry(n);
        return true;
    }();
    (void)ready;
    return table;
}

} // namespace

quint32 FileCRC32(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const quint32* table = CrcTable();
    quint32 crc = 0xFFFFFFFFu;
    constexpr qint64 kBlock = 16383;
    for (;;) {
        const QByteArray block = f.read(kBlock);
        for (char ch : block)
            crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
        if (block.size() < kBlock)
            break;
    }
    return crc ^ 0xFFFFFFFFu;
}

QString FileVersionValue(const QString& fileName, const QString& key) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    // Built at run time so the search text itself does not occur in the program file.
    QByteArray start("\x01");
    start += "KVERINFO";
    start += '\x01';
    QByteArray end("\x01");
    end += "KVEND";
    end += '\x01';
    const qsizetype s = data.indexOf(start);
    if (s < 0)
        return {};
    const qsizetype e = data.indexOf(end, s);
    if (e < 0)
        return {};
    const QByteArray block = data.mid(s + start.size(), e - s - start.size());
    for (const QByteArray& entry : block.split('\x03')) {
        const qsizetype eq = entry.indexOf('\x02');
        if (eq > 0 && QString::fromUtf8(entry.left(eq)) == key)
            return QString::fromUtf8(entry.mid(eq + 1));
    }
    return {};
}

bool SystemScreenReaderActive() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    if (!status.isValid())
        return false;
    status.setTimeout(1000);
    const QDBusReply<QVariant> reply =
        status.call(QStringLiteral("Get"), QStringLiteral("org.a11y.Status"),
                    QStringLiteral("ScreenReaderEnabled"));
    return reply.isValid() && reply.value().toBool();
}
