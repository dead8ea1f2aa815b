#pragma once

#include "controltexts.h"

#include <QTableWidgetItem>

// A grid cell that a screen reader reads as "blank" while it is empty.
class TGridCell : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    QVariant data(int role) const override {
        if (role == Qt::AccessibleTextRole) return Access::CellText(text(), false);
        return QTableWidgetItem::data(role);
    }
    QTableWidgetItem* clone() const override { return new TGridCell(*this); }
};
