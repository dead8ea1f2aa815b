/*
 * Supplies the accessibility data of the dialogs and the splash window, one function for each
 * window. Each builds a fresh table that ties a control's object name to a fixed text or to the
 * label whose caption is spoken. The names are plain strings that the compiler can't check, so
 * renaming a control or label means changing its entry too.
 */
#include "windowaccess.h"

#include "accessentries.h"

TAccessData SignonAccess() {
    return {{
                Text("frmSignon", "Sign-on"),
                Text("IntroText", "Introductory text"),
                Label("accessCode", "lblAccessCode"),
                Label("verifyCode", "lblVerifyCode"),
            },
            {}};
}

// Every control of the countdown speaks its own caption.
TAccessData TimeoutAccess() {
    // An empty table: no control gets an entry.
    return {};
}

TAccessData CallHistoryAccess() {
    return {{
                Label("txtMaxCalls", "lblMaxCalls"),
                Text("memData", "Call details"),
            },
            {}};
}

TAccessData BridgeCommentAccess() {
    return {{Label("memBridgeComments", "lblEnterComments")}, {}};
}

TAccessData EncounterAccess() {
    return {{Text("memSvcConn", "Service connection summary")}, {}};
}

TAccessData CosignerAccess() {
    return {{
                Text("edtCoSign", "Enter the co-signer's name"),
                Text("lbCoSign", "Select the co-signer"),
            },
            {}};
}

TAccessData SignonMessageAccess() {
    return {{Text("memMessage", "Signon Message")}, {}};
}

// memMessage is also a control name in SignonMessageAccess; separate tables let the same name have
// a different text in each window.
TAccessData ErrorMessageAccess() {
    return {{Text("memMessage", "Error message")}, {}};
}

TAccessData DivisionAccess() {
    return {{Label("lstDivisions", "lblMessage")}, {}};
}

TAccessData TunnelPromptAccess() {
    return {{Label("edtUsername", "lblLine1"), Label("edtPassword", "lblLine1")}, {}};
}

// The splash window has no caption of its own.
TAccessData SplashAccess() {
    return {{
                Text("frmSplashKalvera", "Kalvera Flow Sheet"),
                Text("imgLogo", "Kalvera logo"),
                Text("memAccessibility", "Accessibility statement"),
            },
            {}};
}

TAccessData AboutAccess() {
    return {{
                Text("imgLogo", "Kalvera logo"),
                Text("memLegalCopyright", "Legal copyright"),
                Text("memAccessibility", "Accessibility statement"),
            },
            {}};
}
