#pragma once

#include <QWidget>

// Flowsheet tab: the grid of earlier visits, comments and editing.
class TFlowsheetPage : public QWidget {
    Q_OBJECT
public:
    explicit TFlowsheetPage(QWidget* parent = nullptr);
};
