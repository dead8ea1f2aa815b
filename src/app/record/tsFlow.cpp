#include "tsFlow.h"

TFlowsheetPage::TFlowsheetPage(QWidget* parent) : QWidget(parent) { setObjectName("tsFlow"); }
