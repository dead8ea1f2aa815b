#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPushButton;
class TQVListBox;

// The Exit tab's consult panel: the pending consults and the two buttons that complete one
// with the signed note or leave them. Hidden until pending consults are to be linked.
class TConsultPanel : public QFrame {
    Q_OBJECT
public:
    explicit TConsultPanel(QWidget* parent = nullptr);

    QLabel* lblConsult;
    TQVListBox* lbxConsult;
    QPushButton* btnConsult;
    QPushButton* btnCanCon;

    // The consults as received ("date^id^service^text").
    void ShowConsults(const QStringList& lines);
    QStringList Consults() const { return m_lines; }
    // The highlighted consult; -1 when none is.
    int Highlighted() const;

signals:
    void OkClicked();
    void CancelClicked();

private:
    QStringList m_lines;
};
