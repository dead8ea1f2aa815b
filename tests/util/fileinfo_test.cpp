/*
 * Checks file checksums, the version strings embedded in a program file, and the detection of a
 * screen reader. The tests write known bytes to temporary files and compare against fixed values.
 * TFileScan serves both the version strings and the checksum from one pass over the file, and its
 * BytesRead count shows how far that pass has gone.
 */
#include "fileinfo.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {
// The caller owns the temporary file, because it is deleted with its object. It must outlive each
// use of the returned name.
QString TempFileWith(const QByteArray& bytes, QTemporaryFile& f) {
    f.open();
    f.write(bytes);
    f.close();
    return f.fileName();
}
} // namespace

TEST(FileCRC32, KnownValues) {
    QTemporaryFile empty, abc, big;
    EXPECT_EQ(FileCRC32(TempFileWith({}, empty)), 0u);
    EXPECT_EQ(FileCRC32(TempFileWith("abc", abc)), 0x352441C2u);
    // Spans several 16383-byte blocks, one of them exactly full.
    EXPECT_EQ(FileCRC32(TempFileWith(QByteArray(16383 * 2, 'a'), big)), 0xAEF2CB78u);
    // A file that cannot be read gives 0, the same as an empty one, so the result alone does not
    // tell them apart.
    EXPECT_EQ(FileCRC32("/nonexistent/file"), 0u);
}

TEST(FileCRC32, KnownValuesOfVariedBytes) {
    // Eight bytes are taken in at a time: lengths around that and every byte value in use.
    QByteArray varied;
    // The 64-bit counter is needed: at the last step i * i * 31 is about 310 thousand million, far
    // beyond 32 bits.
    for (qint64 i = 0; i < 100003; ++i)
        varied.append(char(((i * i * 31 + i * 7 + 3) >> 3) & 0xFF));
    const struct {
        QByteArray bytes;
        quint32 crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {varied, 0xC527D143u},
    };
    for (const auto& c : cases) {
        QTemporaryFile f;
        EXPECT_EQ(FileCRC32(TempFileWith(c.bytes, f)), c.crc) << c.bytes.size();
    }
}

TEST(FileVersionValue, OwnProgramCarriesItsStringsOthersDoNot) {
    // The test program links the utilities, so it carries the block.
    const QString self = QStringLiteral("/proc/self/exe");
    EXPECT_EQ(FileVersionValue(self, "ProductName"), "Kalvera");
    EXPECT_FALSE(FileVersionValue(self, "FileVersion").isEmpty());
    // An unknown key gives the same empty text as a file without version strings.
    EXPECT_EQ(FileVersionValue(self, "NoSuchKey"), "");
    QTemporaryFile other;
    EXPECT_EQ(FileVersionValue(TempFileWith("plain", other), "ProductName"), "");
}

// A marker of the version strings, made at run time so that this program does not carry it.
QByteArray Marker(const char* word) {
    return QByteArray(1, '\x01') + word + '\x01';
}

TEST(FileScan, ReadsOnceInBlocksAndOnlyAsFarAsItMust) {
    // Version strings whose start marker straddles the first two blocks, in a file of five.
    const QByteArray strings = Marker("KVERINFO") +
                               "FileVersion\x02"
                               "2.1.0.0\x03" +
                               "ProductName\x02"
                               "Kalvera\x03" +
                               Marker("KVEND");
    // The start marker is ten bytes long, a \x01 on each side of eight letters. Beginning four
    // bytes before the block ends, it has four bytes in the first block and six in the second, so
    // a search within single blocks would miss it.
    QByteArray bytes(TFileScan::kBlockSize - 4, 'x');
    bytes += strings;
    bytes += QByteArray(TFileScan::kBlockSize * 4 - bytes.size() + 100, 'y');
    QTemporaryFile f;
    const QString name = TempFileWith(bytes, f);

    TFileScan scan(name);
    EXPECT_EQ(scan.VersionValue("FileVersion"), "2.1.0.0");
    // The end marker lies in the second block, so the search stops there. The later lookups, even
    // of the absent "Comments", read nothing more.
    EXPECT_EQ(scan.BytesRead(), 2 * TFileScan::kBlockSize);
    EXPECT_EQ(scan.VersionValue("ProductName"), "Kalvera");
    EXPECT_EQ(scan.VersionValue("Comments"), "");
    EXPECT_EQ(scan.BytesRead(), 2 * TFileScan::kBlockSize);
    // The checksum needs the whole file, so the scan now goes on to its end.
    const quint32 crc = scan.Crc32();
    EXPECT_EQ(scan.BytesRead(), bytes.size());
    EXPECT_EQ(scan.Crc32(), crc);
    EXPECT_EQ(scan.BytesRead(), bytes.size()); // read once
    EXPECT_EQ(crc, FileCRC32(name));
    EXPECT_EQ(FileVersionValue(name, "FileVersion"), "2.1.0.0");
    // Compares addresses: the same name must give the same scan object, not an equal one.
    EXPECT_EQ(&SharedFileScan(name), &SharedFileScan(name));
}

// A start marker counts only if an end marker follows within kMaxVersionBlock. A later start
// replaces an earlier one, so junk before the real strings does no harm. The values here have no
// closing \x03 and are ended by the end marker instead.
TEST(FileScan, AStartWithoutItsEndIsNotTheVersionStrings) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* version;
    } cases[] = {
        {"start and end too far apart",
         Marker("KVERINFO") +
             "FileVersion\x02"
             "9" +
             QByteArray(TFileScan::kMaxVersionBlock + 10, 'z') + Marker("KVEND"),
         ""},
        {"a stray start, then the strings",
         Marker("KVERINFO") + "junk" + Marker("KVERINFO") +
             "FileVersion\x02"
             "3" +
             Marker("KVEND"),
         "3"},
        {"a far start, then the strings",
         Marker("KVERINFO") + QByteArray(TFileScan::kMaxVersionBlock + 10, 'z') +
             Marker("KVERINFO") +
             "FileVersion\x02"
             "4" +
             Marker("KVEND"),
         "4"},
        {"no end at all",
         Marker("KVERINFO") + "FileVersion\x02"
                              "5",
         ""},
    };
    for (const Case& c : cases) {
        QTemporaryFile f;
        TFileScan scan(TempFileWith(c.bytes, f));
        EXPECT_EQ(scan.VersionValue("FileVersion"), c.version) << c.what;
    }
}

TEST(SystemScreenReaderActive, FalseWithoutABus) {
    // The address leads to no bus, so the connection cannot succeed whatever desktop runs the
    // test. The variable stays set for the rest of the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_FALSE(SystemScreenReaderActive());
}
