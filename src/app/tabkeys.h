#pragma once

class QTabWidget;

// Ctrl+Tab and Ctrl+Shift+Tab anywhere in the window of the tabs show the next or the previous
// tab, wrapping around and passing over hidden and disabled tabs. The keys are taken before the
// focused control sees them, so a grid or an inner tab widget cannot keep them. The handler
// lives as long as the tabs.
void InstallTabSwitchKeys(QTabWidget* tabs);
