#include "fileinfo.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <array>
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

// Slicing by eight: table[k][b] is the CRC of byte b followed by k zero bytes, so eight bytes
// are taken in at once.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

const CrcTables& CrcTable() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (quint32 n = 0; n < 256; ++n)
            t[0][n] = CrcTableEntry(n);
        for (quint32 n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k)
                t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
        return t;
    }();
    return tables;
}

quint32 CrcUpdate(quint32 crc, const unsigned char* p, size_t size) {
    const CrcTables& t = CrcTable();
    for (; size >= 8; p += 8, size -= 8) {
        const quint32 lo =
            crc ^ (quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; size > 0; ++p, --size)
        crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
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
    m_crc = CrcUpdate(m_crc, reinterpret_cast<const unsigned char*>(block.constData()),
                      size_t(block.size()));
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
