#include "fileinfo.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <map>
#include <memory>

#include "versioninfo.h"

#ifndef KALVERA_VERSION_BLOCK
#define KALVERA_VERSION_BLOCK ""
#endif

// The version strings of this program, kept in the program file itself between two markers
// so FileVersionValue can read them back from the file. Built by CMake.
extern "C" __attribute__((used)) const char kKalveraVersionBlock[] =
    "\x01"
    "KV"
    "ERINFO\x01" KALVERA_VERSION_BLOCK "\x01"
    "KVEND\x01";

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

// Built at run time so the search texts themselves do not occur in the program file.
QByteArray VersionStart() {
    QByteArray start("\x01");
    start += "KVERINFO";
    start += '\x01';
    return start;
}

QByteArray VersionEnd() {
    QByteArray end("\x01");
    end += "KVEND";
    end += '\x01';
    return end;
}

} // namespace

TFileScan::TFileScan(const QString& fileName) : m_file(fileName) {
    if (!m_file.open(QIODevice::ReadOnly)) m_atEnd = true;
}

bool TFileScan::ReadBlock() {
    if (m_atEnd) return false;
    const QByteArray block = m_file.read(kBlockSize);
    m_read += block.size();
    TakeIn(block);
    if (block.size() < kBlockSize) {
        m_atEnd = true;
        m_file.close();
    }
    return !m_atEnd;
}

void TFileScan::TakeIn(const QByteArray& block) {
    const quint32* table = CrcTable();
    for (char ch : block)
        m_crc = table[(m_crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (m_crc >> 8);
    if (m_versionDone) return;

    // A start marker followed by the end marker, with no other start between them and not too
    // far apart, encloses the version strings.
    static const QByteArray startMarker = VersionStart();
    static const QByteArray endMarker = VersionEnd();
    const qsizetype keep = startMarker.size() - 1;
    m_pending += block;
    for (;;) {
        if (!m_inVersion) {
            const qsizetype s = m_pending.indexOf(startMarker);
            if (s < 0) {
                // Only the end can be the beginning of a marker that the next block completes.
                m_pending = m_pending.right(keep);
                return;
            }
            m_inVersion = true;
            m_pending.remove(0, s + startMarker.size());
        }
        const qsizetype e = m_pending.indexOf(endMarker);
        const qsizetype again = m_pending.indexOf(startMarker);
        if (again >= 0 && (e < 0 || again < e)) {
            m_pending.remove(0, again + startMarker.size());
            continue;
        }
        if ((e < 0 ? m_pending.size() : e) > kMaxVersionBlock) {
            m_inVersion = false;
            m_pending = e < 0 ? m_pending.right(keep) : m_pending.mid(e + endMarker.size());
            continue;
        }
        if (e < 0) return;
        for (const QByteArray& entry : m_pending.left(e).split('\x03')) {
            const qsizetype eq = entry.indexOf('\x02');
            if (eq <= 0) continue;
            const QString key = QString::fromUtf8(entry.left(eq));
            if (!m_version.contains(key))
                m_version.insert(key, QString::fromUtf8(entry.mid(eq + 1)));
        }
        m_versionDone = true;
        m_pending.clear();
        return;
    }
}

QString TFileScan::VersionValue(const QString& key) {
    while (!VersionDone())
        ReadBlock();
    return m_version.value(key);
}

quint32 TFileScan::Crc32() {
    while (ReadBlock()) {
    }
    return m_crc ^ 0xFFFFFFFFu;
}

quint32 FileCRC32(const QString& fileName) {
    return TFileScan(fileName).Crc32();
}

QString FileVersionValue(const QString& fileName, const QString& key) {
    return TFileScan(fileName).VersionValue(key);
}

TFileScan& SharedFileScan(const QString& fileName) {
    static std::map<QString, std::unique_ptr<TFileScan>> scans;
    std::unique_ptr<TFileScan>& scan = scans[fileName];
    if (!scan) scan = std::make_unique<TFileScan>(fileName);
    return *scan;
}

bool SystemScreenReaderActive() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface status(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    if (!status.isValid()) return false;
    status.setTimeout(1000);
    const QDBusReply<QVariant> reply =
        status.call(QStringLiteral("Get"), QStringLiteral("org.a11y.Status"),
                    QStringLiteral("ScreenReaderEnabled"));
    return reply.isValid() && reply.value().toBool();
}
