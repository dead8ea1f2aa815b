#include "windowaccess.h"

void RegisterWindowAccess() {
    static const bool registered = [] {
        RegisterAccessData(QStringLiteral("frmKalvera"), &MainWindowAccess);
        RegisterAccessData(QStringLiteral("frmSignon"), &SignonAccess);
        RegisterAccessData(QStringLiteral("frmTimeout"), &TimeoutAccess);
        RegisterAccessData(QStringLiteral("frmBroker"), &CallHistoryAccess);
        RegisterAccessData(QStringLiteral("BridgeCommentDlg"), &BridgeCommentAccess);
        RegisterAccessData(QStringLiteral("frmRDV"), &EncounterAccess);
        RegisterAccessData(QStringLiteral("frmCosign"), &CosignerAccess);
        return true;
    }();
    (void)registered;
    InstallAccessibility();
}
