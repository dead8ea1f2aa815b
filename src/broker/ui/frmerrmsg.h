#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// "Error Encountered": one text in a monospace memo and an "OK" button. Always on top.
class TfrmErrMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrMsg(QWidget* parent = nullptr);
    void SetText(const QString& text);

    QPlainTextEdit* memMessage;
    QPushButton* btnOK;
};

// Shows the error window with the text, modal.
void ShowErrorText(const QString& text);
// The same window with another caption ("About DUVUrizod").
void ShowErrorWindow(const QString& caption, const QString& text);

// A font like the Windows "Fixedsys": "Fixedsys" when installed, else the system's fixed font.
QFont FixedsysFont();
