/*
 * Runs the whole sign-on against a simulated server, with a TModalDriver playing the user. Steps
 * are registered first, because the call that opens the session blocks in modal windows until they
 * are answered; the checks follow once it returns. Actions copy what they see into local
 * variables, as the windows may be gone by then. Most tests share one server, while those that
 * change its accounts start their own. The dialog tests at the end build their windows directly
 * and need no server.
 */
#include "frmerrmsg.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "krprichedit.h"
#include "pieces.h"
#include "seldiv.h"
#include "serverselect.h"
#include "settings.h"
#include "signon.h"
#include "signondelegate.h"
#include "uifixture.h"
#include "vcedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// This is the definition of the fixture's static server, which the fixture's tests in other source
// files use too.
std::unique_ptr<testsupport::SimServer> SignonUiTest::s_sim;

namespace {

// Types the codes as a user would (lower case; the fields upper-case them) and presses "&OK".
TModalDriver::Action TypeCodes(const QString& access, const QString& verify,
                               bool changeVerify = false) {
    // The codes are captured by value, because the action runs long after this function and its
    // arguments are gone. A failed assertion in the action leaves only the action, not the test.
    return [=](QWidget* w) {
        auto* form = qobject_cast<TfrmSignon*>(w);
        ASSERT_TRUE(form);
        QTest::keyClicks(form->accessCode, access.toLower());
        QTest::keyClicks(form->verifyCode, verify.toLower());
        // The box has to be set before the click, which starts the sign-on with the state of the
        // form at that moment.
        form->chkChangeVerify->setChecked(changeVerify);
        form->btnOk->click();
    };
}

// Only the pointer is copied, so the caller's string must outlive the driver's steps.
TModalDriver::Action ReadErrorWindow(QString* text) {
    return [=](QWidget* w) {
        auto* window = qobject_cast<TfrmErrMsg*>(w);
        ASSERT_TRUE(window);
        *text = window->memMessage->toPlainText();
        // The text is read first, since this click closes the window.
        window->btnOK->click();
    };
}

// Gives the first parameter of the latest call, or an empty string if the procedure was not
// called. A check that something is absent therefore needs a separate check that there was a call.
QString LastValue(const testsupport::SimServer& sim, const QString& procedure) {
    const auto calls = sim.calls(procedure);
    return calls.isEmpty() ? QString() : calls.last().Value(0);
}

} // namespace

TEST_F(SignonUiTest, TypedCodesAreUpperCasedAndSignOn) {
    QString server, intro;
    bool masked = false;
    TModalDriver driver;
    driver.On("frmSignon", [&](QWidget* w) {
        auto* form = qobject_cast<TfrmSignon*>(w);
        server = form->lblServer->text();
        intro = form->IntroText->toHtml();
        masked = form->accessCode->echoMode() == QLineEdit::Password &&
                 form->verifyCode->echoMode() == QLineEdit::Password;
        // The action is built and run on the spot, after the form has been read, because its OK
        // click ends the window.
        TypeCodes("PHARM1", "COUMADIN1")(w);
    });
    EXPECT_TRUE(Open());
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(server, "NORVANE TRAINING");
    EXPECT_TRUE(masked);
    EXPECT_TRUE(intro.contains("href=\"https://training.norvane.example/kalvera\""));

    // Typed in lower case, accepted: the server decoded the upper-cased codes. The journal
    // keeps no codes.
    EXPECT_TRUE(EnsureBroker().Connected());
    // Without a recorded call LastValue would return an empty string, and the next check would
    // pass for nothing.
    ASSERT_FALSE(s_sim->calls("KLS AV CODE").isEmpty());
    EXPECT_FALSE(LastValue(*s_sim, "KLS AV CODE").contains("PHARM1"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << Texts().join("|").toStdString();
}

TEST_F(SignonUiTest, DebugSwitchShowsTheDebuggingInstructionsBeforeTheSignon) {
    // -1 tells a step that did not run from one that ran with no message box shown.
    int boxesBeforeSignon = -1;
    TModalDriver driver;
    driver.On("frmSignon", [&](QWidget* w) {
        boxesBeforeSignon = int(boxes->shown.size());
        TypeCodes("PHARM1", "COUMADIN1")(w);
    });
    EXPECT_TRUE(OpenSession("QVZT ANTICOAGULATION CONTEXT", ServerArgs() << "debug"));
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(boxesBeforeSignon, 1);
    ASSERT_FALSE(boxes->shown.isEmpty());
    EXPECT_TRUE(boxes->shown[0].text.startsWith(
        "Control of debugging has been moved from the client to the server."));
    EXPECT_TRUE(EnsureBroker().DebugMode);
}

TEST_F(SignonUiTest, WrongCodesKeepTheWindowOpenWithTheServersText) {
    // The start value "?" makes sure that the empty string expected at the end was really read
    // from the field.
    QString error, accessAfter = "?";
    TModalDriver driver;
    // The sign-on window appears in two steps: the error window covers it after the wrong codes,
    // and the same window then comes back for another try.
    driver.On("frmSignon", TypeCodes("PHARM1", "WRONG999"))
        .On("frmErrMsg", ReadErrorWindow(&error))
        .On("frmSignon", [&](QWidget* w) {
            auto* form = qobject_cast<TfrmSignon*>(w);
            accessAfter = form->accessCode->text();
            TypeCodes("PHARM1", "COUMADIN1")(w);
        });
    EXPECT_TRUE(Open());
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(error, "Not a valid ACCESS CODE/VERIFY CODE pair.");
    EXPECT_EQ(accessAfter, "");
}

TEST_F(SignonUiTest, RefusedSignonEndsWithTheErrorWindowAndCode20004) {
    // A server of its own whose user REFUSED1 the server refuses (AV CODE line 2 "1").
    testsupport::SimServer sim;
    // The refusal is written into the user table, so a separate server keeps it away from the
    // tests on the shared one.
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    {
        // The block ends the life of the connection and the query before removeDatabase is called;
        // Qt requires that no object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "refuse");
        db.setDatabaseName(sim.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("UPDATE users SET signon_refused = 1 WHERE duz = "
                               "(SELECT duz FROM users WHERE name = 'REED,JORDAN')"));
        db.close();
    }
    QSqlDatabase::removeDatabase("refuse");

    QString error;
    TModalDriver driver;
    driver.On("frmSignon", TypeCodes("REFUSED1", "REFUSED1"))
        .On("frmErrMsg", ReadErrorWindow(&error));
    EXPECT_FALSE(OpenSession("QVZT ANTICOAGULATION CONTEXT",
                             {"S=127.0.0.1", "P=" + QString::number(sim.port())}));
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_TRUE(EnsureBroker().BrokerErrorText.contains("Sign-on was not completed."));
    EXPECT_FALSE(EnsureBroker().Connected());
    // The refusal is reported in the error window alone, not in a message box as well.
    EXPECT_TRUE(boxes->shown.isEmpty()) << Texts().join("|").toStdString();
}

TEST_F(SignonUiTest, CancelGives20004WithoutAMessageBox) {
    TModalDriver driver;
    // The empty fields do not matter here, as Cancel is pressed without typing.
    driver.On("frmSignon", [](QWidget* w) { qobject_cast<TfrmSignon*>(w)->btnCancel->click(); });
    EXPECT_FALSE(Open());
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(EnsureBroker().BrokerErrorText.contains("User Cancelled Login Process"))
        << EnsureBroker().BrokerErrorText.toStdString();
    EXPECT_TRUE(boxes->shown.isEmpty()) << Texts().join("|").toStdString();
}

TEST_F(SignonUiTest, ExpiredVerifyCodeIsChangedInTheDialog) {
    QString oldShown;
    bool oldEnabled = true;
    TModalDriver driver;
    // The verify-code dialog follows the sign-on window without a further choice by the user,
    // because the code of this account has expired.
    driver.On("frmSignon", TypeCodes("EXPIRED1", "OLDCODE1")).On("frmVCEdit", [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmVCEdit*>(w);
        oldShown = dialog->edtOldVC->text();
        oldEnabled = dialog->edtOldVC->isEnabled();
        QTest::keyClicks(dialog->edtNewVC, "NEWCODE22");
        QTest::keyClicks(dialog->edtConfirmVC, "NEWCODE22");
        dialog->btnOK->click();
    });
    EXPECT_TRUE(Open());
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(oldShown, "OLDCODE1");
    // The old code is carried over from the sign-on window and locked, so only the new code and
    // its confirmation are typed.
    EXPECT_FALSE(oldEnabled);
    // The order counts: the demand comes before the dialog, the confirmation after the server has
    // accepted the change.
    EXPECT_EQ(Texts(), QStringList({"You must change your VERIFY CODE at this time.",
                                    "Your VERIFY CODE has been changed"}));
    EXPECT_TRUE(EnsureBroker().Connected());
}

TEST_F(SignonUiTest, ChangeVerifyTickedOffersTheDialogAfterAGoodSignon) {
    QString oldShown, help;
    TModalDriver driver;
    // The third argument ticks the change box; this account's code has not expired, so the dialog
    // comes from that tick.
    driver.On("frmSignon", TypeCodes("PHARM1", "COUMADIN1", true)).On("frmVCEdit", [&](QWidget* w) {
        auto* dialog = qobject_cast<TfrmVCEdit*>(w);
        oldShown = dialog->edtOldVC->text();
        // Help shows its text in a message box and leaves the dialog open, so Cancel can still be
        // pressed.
        dialog->btnHelp->click();
        dialog->btnCancel->click();
    });
    EXPECT_TRUE(Open()) << "a change given up does not undo the sign-on";
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(oldShown, "COUMADIN1");
    // A hard assertion, because the next line reads the first element.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Enter a new verify code and then confirm it.\r\r"
                                                "The VERIFY CODE must be"))
        << boxes->shown[0].text.toStdString();
}

TEST_F(SignonUiTest, DivisionListOpensOnTheDefaultAndSendsTheChosenCode) {
    QStringList items;
    QString selected;
    TModalDriver driver;
    driver.On("frmSignon", TypeCodes("MULTI1", "DIVISION1")).On("SelDivForm", [&](QWidget* w) {
        auto* form = qobject_cast<TSelDivForm*>(w);
        for (int i = 0; i < form->lstDivisions->count(); ++i)
            items << form->lstDivisions->item(i)->text();
        // The selection is read before the test touches the list, so it is the one the window
        // opened with.
        const auto chosen = form->lstDivisions->selectedItems();
        if (!chosen.isEmpty()) selected = chosen.first()->text();
        // Nothing selected: the warning, and the window stays.
        form->lstDivisions->clearSelection();
        // This click must only warn. Were the window to close here, 502 could not be sent by the
        // second click.
        form->btnOK->click();
        // Rows count from 0, so row 2 is the third line, "(502) KOVAN EAST CBOC".
        form->lstDivisions->setCurrentRow(2);
        form->btnOK->click();
    });
    EXPECT_TRUE(Open());
    EXPECT_TRUE(driver.Done());
    EXPECT_EQ(items, QStringList({"(500) KOVAN MEDICAL CENTER", "(501) KOVAN NORTH CBOC",
                                  "(502) KOVAN EAST CBOC"}));
    EXPECT_EQ(selected, "(500) KOVAN MEDICAL CENTER");
    EXPECT_EQ(Texts(), QStringList{"A Division was not selected!"});
    // The server receives the bare code, without the brackets and name shown in the list.
    EXPECT_EQ(LastValue(*s_sim, "KLS DIVISION SET"), "502");
    // The user's division keeps the code in its third piece, counted from 1 and separated by
    // carets.
    EXPECT_EQ(GetPiece(EnsureBroker().User().Division, '^', 3), "502");
}

TEST_F(SignonUiTest, ServerMessageLinesAreShownAfterSignon) {
    // The bar separates the lines of the message, and {name} is filled in before it is shown, so
    // the checks below look only at the fixed text around the name.
    ASSERT_EQ(s_sim->admin({"--set", "signon.message=Hello {name}|Second line"}), 0);
    QString shown;
    bool aboveTheSignonWindow = false;
    TModalDriver driver;
    driver.On("frmSignon", TypeCodes("NURSE1", "HEPARIN1")).On("frmSignonMsg", [&](QWidget* w) {
        auto* window = qobject_cast<TfrmSignonMsg*>(w);
        shown = window->memMessage->toPlainText();
        // The sign-on window, which stays on top, is still open under it.
        const TfrmSignon* signon = SignonWindowDelegate().SignonWindow();
        // Both windows matter: the sign-on window has to be visible still, and the message needs
        // the stay-on-top flag too so as not to be hidden behind it.
        aboveTheSignonWindow =
            signon && signon->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint);
        window->btnClose->click();
    });
    // The result is kept so that the message can be cleared before anything is checked. The server
    // is shared, and a message left there would open an extra window in later tests.
    const bool opened = Open();
    s_sim->admin({"--set", "signon.message="});
    EXPECT_TRUE(opened);
    EXPECT_TRUE(driver.Done());
    EXPECT_TRUE(aboveTheSignonWindow);
    EXPECT_TRUE(shown.startsWith("Hello ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\nSecond line")) << shown.toStdString();
}

TEST_F(SignonUiTest, WithoutServerAndPortTheConnectToWindowChoosesTheServer) {
    const QString entry = "127.0.0.1," + QString::number(s_sim->port());
    // A second entry that cannot be reached makes the choice matter: the session opens only if the
    // window's selection is really used.
    Registry::WriteString(Registry::LocalMachine, Registry::kServersKey, "elsewhere.invalid,1", "");
    Registry::WriteString(Registry::CurrentUser, Registry::kServersKey, entry, "");
    TModalDriver driver;
    driver
        .On("frmServerSelect",
            [&](QWidget* w) {
                auto* window = qobject_cast<TfrmServerSelect*>(w);
                // The entry is looked up by its text, so the test does not depend on which scope
                // is listed first.
                window->cboServer->setCurrentIndex(window->cboServer->findText(entry));
                window->cboServerClick();
                window->btnOK->click();
            })
        .On("frmSignon", TypeCodes("PHARM1", "COUMADIN1"));
    EXPECT_TRUE(OpenSession("QVZT ANTICOAGULATION CONTEXT", {}));
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(EnsureBroker().Server(), "127.0.0.1");
    EXPECT_EQ(EnsureBroker().ListenerPort, s_sim->port());
}

TEST_F(SignonUiTest, CancelledServerChoiceOpensNothing) {
    for (const char* name : {"a.invalid,1", "b.invalid,2"})
        Registry::WriteString(Registry::LocalMachine, Registry::kServersKey, name, "");
    TModalDriver driver;
    driver.On("frmServerSelect",
              [](QWidget* w) { qobject_cast<TfrmServerSelect*>(w)->btnCancel->click(); });
    // A server without a port is not enough to connect, so the selection window still opens.
    EXPECT_FALSE(OpenSession("QVZT ANTICOAGULATION CONTEXT", {"S=127.0.0.1"}));
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(EnsureBroker().Connected());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(SignonUiTest, KnownWorkstationAccountSignsOnWithoutTheWindow) {
    // A separate server, because an account known to the shared one would let the other tests sign
    // on without the window they wait for.
    testsupport::SimServer sim;
    ASSERT_TRUE(sim.ok()) << sim.error().toStdString();
    ASSERT_EQ(sim.admin({"--known-account", AccountSecurityId(), "PHARM1"}), 0);
    TModalDriver driver(20000);
    // This step is a way out and is expected to stay unused: if the window did open, it would be
    // cancelled at once and the sign-on would fail without waiting for the time-out.
    driver.On("frmSignon", [](QWidget* w) { qobject_cast<TfrmSignon*>(w)->btnCancel->click(); });
    EXPECT_TRUE(OpenSession("QVZT ANTICOAGULATION CONTEXT",
                            {"S=127.0.0.1", "P=" + QString::number(sim.port())}));
    // Done() would be false here, since success means that the step was not needed.
    EXPECT_TRUE(driver.Handled().isEmpty());
    EXPECT_FALSE(EnsureBroker().User().DUZ.isEmpty());
    // No codes were sent: the server found the user by the workstation account alone.
    EXPECT_TRUE(sim.calls("KLS AV CODE").isEmpty());
}

// The mismatch rules of the verify-code dialog need no server until the codes agree.
TEST(VerifyCodeDialog, FourthMismatchEmptiesBothFieldsAndLeavingTheNewFieldResetsTheCount) {
    ScriptedMessageBox boxes;
    TDUVUrizod broker;
    TfrmVCEdit dialog(broker, "OLDCODE1");
    dialog.show();
    // OK becomes the default button only when a confirmation has been typed, which the mismatch
    // helper checks each time.
    EXPECT_FALSE(dialog.btnOK->isDefault());
    QTest::keyClicks(dialog.edtNewVC, "NEWCODE22");
    // Only the confirmation is typed here. The new code has to be in its field already, as it
    // stays there for the first three mismatches.
    auto mismatch = [&] {
        QTest::keyClicks(dialog.edtConfirmVC, "OTHER33");
        EXPECT_TRUE(dialog.btnOK->isDefault());
        dialog.btnOK->click();
    };
    // Mismatches one to three empty the confirmation and keep the new code for another try.
    for (int i = 0; i < 3; ++i) {
        mismatch();
        EXPECT_EQ(dialog.edtNewVC->text(), "NEWCODE22");
        EXPECT_EQ(dialog.edtConfirmVC->text(), "");
    }
    mismatch();
    EXPECT_EQ(dialog.edtNewVC->text(), "");
    EXPECT_EQ(dialog.edtConfirmVC->text(), "");
    ASSERT_EQ(boxes.shown.size(), 4);
    // The first text invites another try; the fourth, shown as both fields are emptied, leaves
    // that sentence out.
    EXPECT_EQ(boxes.shown[0].text, "Your VERIFY code was not changed.\r"
                                   "The confirmation code does not match.  Try again.\r");
    EXPECT_EQ(boxes.shown[3].text, "Your VERIFY code was not changed.\r"
                                   "The confirmation code does not match.\r");

    // Still past the limit: a fifth mismatch empties both again...
    QTest::keyClicks(dialog.edtNewVC, "NEWCODE22");
    mismatch();
    EXPECT_EQ(dialog.edtNewVC->text(), "");
    // ...until a new code is typed and the field is left: the count starts again.
    QTest::keyClicks(dialog.edtNewVC, "NEWCODE22");
    // QTest sends keys straight to a widget without moving the focus, so leaving the field has to
    // be sent as an event. The Tab reason marks it as a move made by the user.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.edtNewVC, &leave);
    // Now counted as the first mismatch, so the new code stays in its field.
    mismatch();
    EXPECT_EQ(dialog.edtNewVC->text(), "NEWCODE22");
    EXPECT_EQ(dialog.edtConfirmVC->text(), "");
}

// Another window taking the activation is no leaving of the field: the count goes on.
TEST(VerifyCodeDialog, SwitchingToAnotherWindowKeepsTheMismatchCount) {
    ScriptedMessageBox boxes;
    TDUVUrizod broker;
    TfrmVCEdit dialog(broker, "OLDCODE1");
    dialog.show();
    QTest::keyClicks(dialog.edtNewVC, "NEWCODE22");
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(dialog.edtConfirmVC, "OTHER33");
        dialog.btnOK->click();
    }
    // Changes the new code after three mismatches. Leaving the field by Tab would now reset the
    // count, so the two events below differ from that case only in their reason.
    QTest::keyClicks(dialog.edtNewVC, "3");
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QApplication::sendEvent(dialog.edtNewVC, &away);
    }
    EXPECT_EQ(dialog.Rules().Mismatches(), 3);
    // As the count is still 3, this is the fourth mismatch and empties the new code; after a reset
    // it would have been the first and kept it.
    QTest::keyClicks(dialog.edtConfirmVC, "OTHER33");
    dialog.btnOK->click();
    EXPECT_EQ(dialog.edtNewVC->text(), "");
}

TEST(DivisionWindow, ListIsSortedWithoutRegardToCase) {
    // The codes mix capitals and small letters on purpose: a comparison by character value would
    // put "B1" before "a3".
    const QList<TDivision> divisions = {
        {"NORTH", "b2", false, ""}, {"EAST", "B1", true, ""}, {"WEST", "a3", false, ""}};
    TSelDivForm form;
    // The 1 is an index into the list as passed in, which is EAST, and not a row of the sorted
    // display. EAST happens to be in row 1 as well.
    form.SetDivisions(divisions, 1);
    QStringList items;
    for (int i = 0; i < form.lstDivisions->count(); ++i)
        items << form.lstDivisions->item(i)->text();
    EXPECT_EQ(items, QStringList({"(a3) WEST", "(B1) EAST", "(b2) NORTH"}));
    EXPECT_EQ(form.lstDivisions->currentItem()->text(), "(B1) EAST");
    // Row 2 shows "(b2) NORTH", which came first in the list passed in. ChosenIndex must therefore
    // map the row back and give 0.
    form.lstDivisions->setCurrentRow(2);
    form.btnOK->click();
    EXPECT_EQ(form.ChosenIndex(), 0);
}
