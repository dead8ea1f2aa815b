#include "fileinfo.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(FileCRC32("/nonexistent/file"), 0u);
}

TEST(FileVersionValue, OwnProgramCarriesItsStringsOthersDoNot) {
    // The test program links the utilities, so it carries the block.
    const QString self = QStringLiteral("/proc/self/exe");
    EXPECT_EQ(FileVersionValue(self, "ProductName"), "Kalvera");
    EXPECT_FALSE(FileVersionValue(self, "FileVersion").isEmpty());
    EXPECT_EQ(FileVersionValue(self, "NoSuchKey"), "");
    QTemporaryFile other;
    EXPECT_EQ(FileVersionValue(TempFileWith("plain", other), "ProductName"), "");
}

TEST(SystemScreenReaderActive, FalseWithoutABus) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    EXPECT_FALSE(SystemScreenReaderActive());
}
