/*
 * Links each window's name to the function that supplies its screen-reader data, then installs the
 * accessibility support.
 */
#include "windowaccess.h"

void RegisterWindowAccess() {
    // The initialiser of a function-local static runs once, so a second call to
    // RegisterWindowAccess does not repeat the registrations.
    static const bool registered = [] {
        RegisterAccessData(QStringLiteral("frmKalvera"), &MainWindowAccess);
        RegisterAccessData(QStringLiteral("frmSignon"), &SignonAccess);
        RegisterAccessData(QStringLiteral("frmTimeout"), &TimeoutAccess);
        RegisterAccessData(QStringLiteral("frmBroker"), &CallHistoryAccess);
        RegisterAccessData(QStringLiteral("BridgeCommentDlg"), &BridgeCommentAccess);
        RegisterAccessData(QStringLiteral("frmRDV"), &EncounterAccess);
        RegisterAccessData(QStringLiteral("frmCosign"), &CosignerAccess);
        RegisterAccessData(QStringLiteral("frmSignonMsg"), &SignonMessageAccess);
        RegisterAccessData(QStringLiteral("frmErrMsg"), &ErrorMessageAccess);
        RegisterAccessData(QStringLiteral("SelDivForm"), &DivisionAccess);
        // Both tunnel prompts share one data function, so a change to TunnelPromptAccess reaches
        // the two windows.
        RegisterAccessData(QStringLiteral("frmSSHUsername"), &TunnelPromptAccess);
        RegisterAccessData(QStringLiteral("frmPlinkPassword"), &TunnelPromptAccess);
        RegisterAccessData(QStringLiteral("frmSplashKalvera"), &SplashAccess);
        RegisterAccessData(QStringLiteral("frmAbout"), &AboutAccess);
        return true;
    }();
    (void)registered;
    // Stands outside the static initialiser, so it is reached on every call, after the
    // registrations are in place.
    InstallAccessibility();
}
