/*
 * Builds the modal about box from the version strings and the checksum of the program file.
 * ShowAbout creates the dialog, centres it, runs it and deletes it; the constructor gets the
 * shared scan of the file and places each control at fixed pixel positions in a window of fixed
 * size. Text that grows has to fit the width and height given for its control.
 */
#include "about.h"

#include "fileinfo.h"
#include "splash.h"
#include "uikit.h"

#include <QGuiApplication>
#include <QScreen>

// Pads with zeros on the left, so 0x1A2B gives "CRC: 00001A2B" and 0 gives eight zeros.
QString CrcCaption(quint32 crc) {
    return "CRC: " + QString::number(crc, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

TfrmAbout::TfrmAbout(const QString& programFile, QWidget* parent) : QDialog(parent) {
    using namespace UiKit;
    setObjectName("frmAbout");
    setWindowTitle("About Kalvera");
    // CustomizeWindowHint drops the default title bar buttons, so only the title, the system menu
    // and the close button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(337, 493);
    setModal(true);

    // The program file is read once in a run, for the splash window and this box together.
    TFileScan& program = SharedFileScan(programFile);
    auto value = [&](const char* key) { return program.VersionValue(key); };
    imgLogo = Named(new QLabel(this), "imgLogo", 8, 8, 64, 64);
    imgLogo->setPixmap(KalveraLogo(64));
    lblProductName = Label(this, "lblProductName", value("ProductName"), 84, 10, 240, 20);
    QFont bold = lblProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    lblProductName->setFont(bold);
    lblFileVersion = Label(this, "lblFileVersion", value("FileVersion"), 84, 34, 240);
    lblCompanyName =
        Label(this, "lblCompanyName", "Developed by the " + value("CompanyName"), 84, 52, 240);
    lblComments = Label(this, "lblComments", value("Comments"), 12, 84, 313, 32);
    lblComments->setWordWrap(true);
    lblFileDescription =
        Label(this, "lblFileDescription", "Compiled " + value("FileDescription"), 12, 122, 313);
    lblInternalName = Label(this, "lblInternalName", value("InternalName"), 12, 142, 313);
    lblOriginalFilename =
        Label(this, "lblOriginalFilename", value("OriginalFilename"), 12, 162, 313);
    memLegalCopyright = Memo(this, "memLegalCopyright", 12, 186, 313, 60);
    memLegalCopyright->setReadOnly(true);
    memLegalCopyright->setPlainText(value("LegalCopyright"));
    lblCRC = Label(this, "lblCRC", CrcCaption(program.Crc32()), 12, 254, 313);
    memAccessibility = Memo(this, "memAccessibility", 12, 280, 313, 160);
    memAccessibility->setReadOnly(true);
    memAccessibility->setPlainText(
        "Accessibility: Kalvera supports screen readers. All controls can be reached with the "
        "keyboard; press Tab to move between them and F1 for help on the current page.");
    // Puts both cursors at the start, so that keyboard and screen reader users begin at the first
    // line. textCursor() returns a copy, so it must be set back to take effect.
    for (QPlainTextEdit* memo : {memLegalCopyright, memAccessibility}) {
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::Start);
        memo->setTextCursor(c);
    }
    btnOK = Button(this, "btnOK", "OK", 131, 452, 75);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc closes the dialog as well (QDialog's reject), so OK is also the cancel button.
}

void ShowAbout(QWidget* parent) {
    auto* about = new TfrmAbout(ProgramFileName(), parent);
    // Centres on the primary screen's free area, not on the parent. The middle of the 337 by 493
    // box is (168, 246), so a screen centre of (959, 539) puts its corner at (791, 293).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        about->move(screen->availableGeometry().center() - about->rect().center());
    about->exec();
    delete about;
}
