#pragma once

#include "signon.h"

#include <QDialog>
#include <exception>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// "Change NORVANE Verify Code".
class TfrmVCEdit : public QDialog {
    Q_OBJECT
public:
    TfrmVCEdit(TDUVUrizod& broker, const QString& oldCode, QWidget* parent = nullptr);
    ~TfrmVCEdit() override;
    bool Changed() const;
    TVerifyCodeChange& Rules() { return *m_rules; }
    // An error raised while the dialog ran (it closed then); rethrown by TVCEdit.
    std::exception_ptr Error() const { return m_error; }

    QLabel* lblOldVC;
    QLabel* lblNewVC;
    QLabel* lblConfirmVC;
    QLineEdit* edtOldVC;
    QLineEdit* edtNewVC;
    QLineEdit* edtConfirmVC;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

public slots:
    void btnOKClick();
    void btnHelpClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateDefault();
    std::unique_ptr<TVerifyCodeChange> m_rules;
    bool m_newEdited = false;
    std::exception_ptr m_error;
};

// The component that opens the dialog for its broker.
class TVCEdit {
public:
    explicit TVCEdit(TDUVUrizod* broker = nullptr) : DUVUrizod(broker) {}
    TDUVUrizod* DUVUrizod;
    // Shows the dialog modally; true after a change.
    bool ChangeVCKnowOldVC(const QString& oldCode);
};
