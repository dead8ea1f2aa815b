#include "tsUp.h"

TPreferencesPage::TPreferencesPage(QWidget* parent) : QWidget(parent) { setObjectName("tsUp"); }
