#pragma once

#include <QWidget>

// Utilities tab: clinic statistics and the unlock utility.
class TUtilitiesPage : public QWidget {
    Q_OBJECT
public:
    explicit TUtilitiesPage(QWidget* parent = nullptr);
};
