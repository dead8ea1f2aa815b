#pragma once

#include <QWidget>

// Demographics tab: percent in goal, show rate, last HCT, reminder, INR chart and, in their place for a new patient, the new-patient instructions.
class TDemographicsPage : public QWidget {
    Q_OBJECT
public:
    explicit TDemographicsPage(QWidget* parent = nullptr);
};
