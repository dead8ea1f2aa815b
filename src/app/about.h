#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "About Kalvera": the version strings and the checksum of the program file.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const QString& programFile, QWidget* parent = nullptr);

    QLabel* imgLogo;
    QLabel* lblProductName;
    QLabel* lblFileVersion;
    QLabel* lblCompanyName;
    QLabel* lblComments;
    QLabel* lblFileDescription;
    QLabel* lblInternalName;
    QLabel* lblOriginalFilename;
    QPlainTextEdit* memLegalCopyright;
    QLabel* lblCRC;
    QPlainTextEdit* memAccessibility;
    QPushButton* btnOK;
};

// "CRC: " and the checksum as eight hexadecimal digits.
QString CrcCaption(quint32 crc);

// Shows the about box modally and releases it.
void ShowAbout(QWidget* parent);
