#pragma once

#include <QFile>
#include <QHash>
#include <QString>

// Reads a file once, front to back, in blocks of 16 383 bytes, for the CRC-32 of its bytes and
// the version strings found on the way. Holds one block and the version strings, never the
// whole file; the file stays open until the end has been read.
class TFileScan {
public:
    explicit TFileScan(const QString& fileName);
    TFileScan(const TFileScan&) = delete;
    TFileScan& operator=(const TFileScan&) = delete;

    // One of the version strings of our own program files ("CompanyName", "FileDescription",
    // "FileVersion", "InternalName", "LegalCopyright", "OriginalFilename", "ProductName",
    // "Comments"); any other file, or an unknown key, gives the empty text. Reads on only until
    // the version strings have passed.
    QString VersionValue(const QString& key);
    // Standard CRC-32 of the file's bytes; 0 when the file cannot be opened. Reads on to the end.
    quint32 Crc32();
    // Bytes read from the file so far.
    qint64 BytesRead() const { return m_read; }

    static constexpr qint64 kBlockSize = 16383;
    // Version strings longer than this are not ours: the search gives up.
    static constexpr qsizetype kMaxVersionBlock = 65536;

private:
    // Reads and takes in the next block; false once the end has been read.
    bool ReadBlock();
    void TakeIn(const QByteArray& block);
    bool VersionDone() const { return m_versionDone || m_atEnd; }

    QFile m_file;
    bool m_atEnd = false;
    qint64 m_read = 0;
    quint32 m_crc = 0xFFFFFFFFu;
    bool m_versionDone = false;
    bool m_inVersion = false;
    QByteArray m_pending; // the end of the last block (a marker may straddle two), or the strings
    QHash<QString, QString> m_version;
};

// Standard CRC-32 of a file's bytes; 0 when the file cannot be opened.
quint32 FileCRC32(const QString& fileName);

// One of the version strings of a file (see TFileScan::VersionValue).
QString FileVersionValue(const QString& fileName, const QString& key);

// The scan of a file that the program reads more than once in a run (its own program file,
// for the splash window and the about box): made on first use and kept for the run.
TFileScan& SharedFileScan(const QString& fileName);

// Asks the accessibility bus whether a screen reader is running; false without a bus.
bool SystemScreenReaderActive();
