#pragma once

#include <QDialog>

class QPushButton;
class TKRPRichEdit;

// "Signon Message": the server's post-sign-on lines and a centred "&Close".
class TfrmSignonMsg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSignonMsg(QWidget* parent = nullptr);
    void SetLines(const QStringList& lines);

    TKRPRichEdit* memMessage;
    QPushButton* btnClose;
};
