#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The window shown while the program starts.
class TfrmSplashKalvera : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplashKalvera(QWidget* parent = nullptr);

    QLabel* imgLogo;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblLegal;
    QPlainTextEdit* memAccessibility;

protected:
    void showEvent(QShowEvent* event) override;
};

// Creates the splash window, shows it and paints it at once.
void ShowSplash();
// Releases the splash window when it exists; otherwise does nothing.
void HideSplash();
// The splash window of this run, or nullptr.
TfrmSplashKalvera* SplashWindow();

// A small picture drawn for the splash window and the about box.
class QPixmap;
QPixmap KalveraLogo(int size);

// The program file whose version strings and checksum the windows show (read through
// SharedFileScan, once in a run).
QString ProgramFileName();
