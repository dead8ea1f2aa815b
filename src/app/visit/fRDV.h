#pragma once

#include "encounter.h"

#include <QDialog>
#include <QGroupBox>

#include <array>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// "Visit Related To": a Yes and a No box per service-connection question; the Yes boxes carry
// the tags 1 to 8, the No boxes 11 to 18, in the question order.
class TfraVisitRelated : public QGroupBox {
    Q_OBJECT
public:
    explicit TfraVisitRelated(QWidget* parent = nullptr);

    // The boxes by question.
    std::array<QCheckBox*, kServiceQuestions> Yes{};
    std::array<QCheckBox*, kServiceQuestions> No{};
    // The box with a tag (1..8, 11..18); nullptr for another.
    QCheckBox* BoxWithTag(int tag) const;

    // The questions that apply and the stored answers, with the rules run once.
    void Load(const ScQuestions& questions, const TRDVData& answers);
    const VisitRelated& State() const { return m_state; }

private:
    void Clicked(ServiceQuestion q, bool yes, bool checked);
    void ShowState();
    VisitRelated m_state;
    bool m_showing = false;
};

// "Service Connection": the patient's summary and the questions; created once for the run.
class TfrmRDV : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRDV(QWidget* parent = nullptr);

    QPlainTextEdit* memSvcConn;
    TfraVisitRelated* fraVisitRelated;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    bool ScreenReader = false;

    // Loads the summary ("QVWRDV SCDIS") and the questions ("QVWRDV SCSEL") with the stored
    // answers. True when any question applies (the window is to be shown).
    bool PrepareEncounter(const QString& patientDFN, const QString& apptMatch,
                          const QString& location, const TRDVData& answers);
    // "&OK": the answers read from the frame; false (with the warning of the first missing
    // answer) while one is missing.
    bool AcceptAnswers(TRDVData& answers);
    // Shows the window until it closes with OK (true: the answers are stored) or Cancel.
    bool Execute(TRDVData& answers);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TRDVData* m_answers = nullptr;
};
