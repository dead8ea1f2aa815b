/*
 * Builds the start-up window and draws its logo in code, without an image file. One pointer holds
 * the window: ShowSplash() fills it, HideSplash() empties it, and SplashWindow() lends it out
 * without giving up ownership. The QApplication must exist before any of this runs.
 */
#include "splash.h"

#include "fileinfo.h"
#include "uikit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace {
// A QPointer turns null when its widget is destroyed elsewhere, so the null tests below stay
// valid.
QPointer<TfrmSplashKalvera> g_splash;
}

QString ProgramFileName() {
    return QCoreApplication::applicationFilePath();
}

QPixmap KalveraLogo(int size) {
    QPixmap pm(size, size);
    // A new pixmap has undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(128, 0, 0));
    p.setPen(Qt::NoPen);
    // A drop, for blood.
    QPainterPath drop;
    // Every coordinate is a fraction of the size, so the picture scales as a whole; the upper tip
    // at 128 pixels lies at (64, 7.68).
    const qreal s = size;
    drop.moveTo(s / 2, s * 0.06);
    drop.cubicTo(s * 0.78, s * 0.42, s * 0.86, s * 0.56, s * 0.86, s * 0.66);
    // Starts at the right end of the ellipse and, as the sweep is negative, runs clockwise through
    // the bottom to the left end. The lowest point is at 0.30 + 0.66 = 0.96 of the size.
    drop.arcTo(QRectF(s * 0.14, s * 0.30, s * 0.72, s * 0.66), 0, -180);
    drop.cubicTo(s * 0.14, s * 0.56, s * 0.22, s * 0.42, s / 2, s * 0.06);
    p.drawPath(drop);
    p.setPen(QPen(Qt::white, s * 0.06));
    p.drawLine(QPointF(s * 0.5, s * 0.50), QPointF(s * 0.5, s * 0.82));
    p.drawLine(QPointF(s * 0.34, s * 0.66), QPointF(s * 0.66, s * 0.66));
    return pm;
}

TfrmSplashKalvera::TfrmSplashKalvera(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplashKalvera");
    setFixedSize(386, 412);
    // Closing the window only hides it; HideSplash() is what deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);

    imgLogo = UiKit::Named(new QLabel(this), "imgLogo", 129, 20, 128, 128);
    imgLogo->setPixmap(KalveraLogo(128));
    TFileScan& program = SharedFileScan(ProgramFileName());
    const QString version = program.VersionValue("FileVersion");
    lblTitle = UiKit::Label(this, "lblTitle", "Kalvera Flow Sheet", 10, 160, 366, 24);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPixelSize(15);
    lblTitle->setFont(title);
    lblTitle->setStyleSheet("color: grey;");
    // Lets the label take part in keyboard focus, so that showEvent() can put the focus here and a
    // screen reader finds the accessible name with the version.
    lblTitle->setFocusPolicy(Qt::StrongFocus);
    lblTitle->setAccessibleName(lblTitle->text() + " version " + version);
    lblVersion = UiKit::Label(this, "lblVersion", "version " + version, 10, 188, 366, 18);
    lblVersion->setAlignment(Qt::AlignCenter);
    lblLegal =
        UiKit::Label(this, "lblLegal", program.VersionValue("LegalCopyright"), 10, 214, 366, 18);
    lblLegal->setAlignment(Qt::AlignCenter);
    memAccessibility = UiKit::Memo(this, "memAccessibility", 20, 246, 346, 146);
    memAccessibility->setReadOnly(true);
    memAccessibility->setPlainText(
        "Kalvera can be used with a screen reader. Every control of the main window can be "
        "reached with the Tab key, and the header texts and the chart are read aloud when a "
        "screen reader is running.");
}

void TfrmSplashKalvera::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    lblTitle->setFocus();
}

void ShowSplash() {
    // A second call while the window exists changes nothing.
    if (g_splash) return;
    g_splash = new TfrmSplashKalvera;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        g_splash->move(screen->availableGeometry().center() - g_splash->rect().center());
    g_splash->show();
    // Paints without waiting for the event loop. The call after it handles pending window events
    // but leaves key presses and clicks queued for later.
    g_splash->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HideSplash() {
    if (!g_splash) return;
    TfrmSplashKalvera* splash = g_splash;
    // Cleared before the window goes, so SplashWindow() already gives nullptr while it is being
    // hidden and deleted.
    g_splash = nullptr;
    splash->hide();
    delete splash;
}

TfrmSplashKalvera* SplashWindow() {
    return g_splash;
}
