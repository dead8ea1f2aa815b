#include "tsDem.h"

TDemographicsPage::TDemographicsPage(QWidget* parent) : QWidget(parent) { setObjectName("tsDem"); }
