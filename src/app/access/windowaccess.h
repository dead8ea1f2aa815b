#pragma once

#include "access.h"

// What a screen reader says for the controls of each window, by window.
TAccessData MainWindowAccess();    // frmKalvera
TAccessData SignonAccess();        // frmSignon
TAccessData TimeoutAccess();       // frmTimeout
TAccessData CallHistoryAccess();   // frmBroker
TAccessData BridgeCommentAccess(); // BridgeCommentDlg
TAccessData EncounterAccess();     // frmRDV
TAccessData CosignerAccess();      // frmCosign
TAccessData SignonMessageAccess(); // frmSignonMsg
TAccessData ErrorMessageAccess();  // frmErrMsg
TAccessData DivisionAccess();      // SelDivForm
TAccessData TunnelPromptAccess();  // frmSSHUsername, frmPlinkPassword
TAccessData SplashAccess();        // frmSplashKalvera
TAccessData AboutAccess();         // frmAbout

// Registers every window's data and installs the support (once per run).
void RegisterWindowAccess();
