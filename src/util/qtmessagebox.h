#pragma once

#include "messagebox.h"

// The application's message box: QMessageBox, modal and always on top.
class QtMessageBoxHandler : public MessageBoxHandler {
public:
    int Show(const QString& text, const QString& caption, int flags) override;
};
