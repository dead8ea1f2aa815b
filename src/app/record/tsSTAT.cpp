#include "tsSTAT.h"

TUtilitiesPage::TUtilitiesPage(QWidget* parent) : QWidget(parent) { setObjectName("tsSTAT"); }
