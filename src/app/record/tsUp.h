#pragma once

#include <QWidget>

// Pt Preferences tab: the patient's profile.
class TPreferencesPage : public QWidget {
    Q_OBJECT
public:
    explicit TPreferencesPage(QWidget* parent = nullptr);
};
