/*
 * Checks the windows and stored settings that decide which server is used and how the sign-on
 * window looks. Each test of the fixture starts from cleared settings, writes the registry values
 * it needs, and then opens a window or lets a TModalDriver work through the modal ones. Results
 * are read back both from the widgets and from the registry. Windows are created after the values
 * are written, since the stored size, position and font show on a window as soon as it is
 * constructed. The last two tests check plain functions and need neither settings nor a window.
 */
#include "frmsignon.h"
#include "krprichedit.h"
#include "pieces.h"
#include "serverselect.h"
#include "settings.h"
#include "signonconfig.h"
#include "signonvalues.h"
#include "uifixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The tests compare the result with an empty string where a value was not stored or has been
// deleted.
QString SignonValue(const char* name) {
    return Registry::ReadString(Registry::CurrentUser, Registry::kSignonKey, name);
}

class ConfigTest : public ::testing::Test {
protected:
    // Values stored by an earlier test would otherwise change the server list or the look of the
    // window in the next one.
    void SetUp() override { ClearSettings(); }
    ScriptedMessageBox boxes;
};

} // namespace

TEST_F(ConfigTest, EmptyServerListWritesTheDefaultEntryAndTakesItWithoutAWindow) {
    // No step is registered, so a window that did open would be closed after 5 seconds and its
    // name listed in Unexpected().
    TModalDriver driver(5000);
    QString server, port;
    EXPECT_EQ(SelectServerWindow(server, port), 1);
    EXPECT_EQ(server, "localhost");
    EXPECT_EQ(port, "9200");
    EXPECT_EQ(Registry::ValueNames(Registry::LocalMachine, Registry::kServersKey),
              QStringList{"localhost,9200"});
    EXPECT_TRUE(driver.Unexpected().isEmpty());
}

TEST_F(ConfigTest, ServersOfBothScopesAppearOnceAndANewServerIsKeptForTheUser) {
    // One server is in both scopes, spelled with different capitals. The list must show it once,
    // in the spelling of the machine scope, so four entries give three lines.
    for (const char* entry : {"alpha.example,9200", "Shared.Example,9300"})
        Registry::WriteString(Registry::LocalMachine, Registry::kServersKey, entry, "");
    for (const char* entry : {"shared.example,9300", "10.1.2.3,9400"})
        Registry::WriteString(Registry::CurrentUser, Registry::kServersKey, entry, "");

    QStringList listed;
    QString firstPort, firstListed;
    TModalDriver driver;
    // The selection window has two steps because the add dialog opens on top of it: btnNew leads
    // to the dialog, and after its OK the same window is in front again, now with the new address.
    driver
        .On("frmServerSelect",
            [&](QWidget* w) {
                auto* window = qobject_cast<TfrmServerSelect*>(w);
                for (int i = 0; i < window->cboServer->count(); ++i)
                    listed << window->cboServer->itemText(i);
                firstListed = listed.value(0);
                EXPECT_EQ(window->cboServer->currentIndex(), 0);
                firstPort = window->pnlPort->text();
                window->btnNew->click();
            })
        .On("frmAddServer",
            [](QWidget* w) {
                auto* dialog = qobject_cast<TfrmAddServer*>(w);
                QTest::keyClicks(dialog->edtAddress, "127.0.0.1");
                QTest::keyClicks(dialog->edtPort, "9555");
                dialog->btnOK->click();
            })
        .On("frmServerSelect", [](QWidget* w) {
            auto* window = qobject_cast<TfrmServerSelect*>(w);
            EXPECT_EQ(window->pnlAddress->text(), "127.0.0.1");
            window->btnOK->click();
        });
    QString server, port;
    EXPECT_EQ(SelectServerWindow(server, port), 1);
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    // The order of the list is not part of this check. The first entry was copied before the sort,
    // so the port can still be compared with the entry it belongs to.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"10.1.2.3,9400", "Shared.Example,9300", "alpha.example,9200"}));
    // Pieces count from 1, so piece 2 of "alpha.example,9200" is "9200".
    EXPECT_EQ(firstPort, GetPiece(firstListed, ',', 2));
    EXPECT_EQ(server, "127.0.0.1");
    EXPECT_EQ(port, "9555");
    EXPECT_TRUE(Registry::ValueNames(Registry::CurrentUser, Registry::kServersKey)
                    .contains("127.0.0.1,9555"));
}

TEST_F(ConfigTest, AddressPanelShowsTheLookupWithoutBlocking) {
    // One entry for each outcome: a name that resolves, a numeric address, and a name under
    // .invalid, a domain reserved so that it never resolves.
    TfrmServerSelect window({"localhost,9200", "10.0.0.7,9300", "no-such-host.invalid,9400"});
    window.show();
    // The answer arrives later, through the event loop.
    EXPECT_TRUE(WaitFor([&] { return window.pnlAddress->text() == "127.0.0.1"; }));
    // Setting the index in code does not emit the combo box's activated signal, which stands for a
    // choice by the user, so the handler is called by hand.
    window.cboServer->setCurrentIndex(1);
    window.cboServerClick();
    // A numeric address is expected at once, without waiting for the event loop.
    EXPECT_EQ(window.pnlAddress->text(), "10.0.0.7");
    EXPECT_EQ(window.pnlPort->text(), "9300");
    window.cboServer->setCurrentIndex(2);
    window.cboServerClick();
    EXPECT_TRUE(WaitFor([&] { return window.pnlAddress->text() == "Unknown!"; }));
}

TEST_F(ConfigTest, RememberedSizeIsStoredAndFollowsEveryClose) {
    TfrmSignon window;
    window.show();
    TModalDriver driver;
    driver.On("frmSignonProperties", [](QWidget* w) {
        auto* dialog = qobject_cast<TfrmSignonProperties*>(w);
        EXPECT_TRUE(dialog->rbSizeNormal->isChecked());
        EXPECT_TRUE(dialog->rbPosCenter->isChecked());
        dialog->rbSizeRemember->setChecked(true);
        dialog->btnOK->click();
    });
    window.mnuProperties->trigger();
    EXPECT_TRUE(driver.Done());
    // The stored text is the mode, the width and the height; mode 2 is the remembered size.
    EXPECT_EQ(SignonValue("SignonSiz"), "2^779^580");
    // The position was left on centre, so nothing is stored for it.
    EXPECT_EQ(SignonValue("SignonPos"), "");

    window.resize(800, 600);
    // Closing by reject counts as well: the new size replaces 779 by 580 although the properties
    // dialog is not opened again.
    window.reject();
    EXPECT_EQ(SignonValue("SignonSiz"), "2^800^600");

    // A new window opens at the remembered size.
    TfrmSignon again;
    EXPECT_EQ(again.size(), QSize(800, 600));
}

TEST_F(ConfigTest, DefaultFontChosenAgainDeletesTheStoredFont) {
    Registry::WriteString(Registry::CurrentUser, Registry::kSignonKey, "IntroTextFont", "Arial^14");
    TfrmSignon window;
    EXPECT_EQ(window.IntroText->font().pointSize(), 14);
    TModalDriver driver;
    // The font button opens the question on top of the properties dialog. The question is accepted
    // as it stands, and the dialog then needs a second step for its own OK.
    driver
        .On("frmSignonProperties",
            [](QWidget* w) { qobject_cast<TfrmSignonProperties*>(w)->btnChangeFont->click(); })
        .On("ConfigurationQuestion",
            [](QWidget* w) { w->findChild<QPushButton*>("btnOK")->click(); })
        .On("frmSignonProperties",
            [](QWidget* w) { qobject_cast<TfrmSignonProperties*>(w)->btnOK->click(); });
    TSignonConfiguration configuration;
    EXPECT_TRUE(configuration.ShowModal(&window));
    EXPECT_TRUE(driver.Done()) << driver.Handled().join(",").toStdString();
    EXPECT_EQ(SignonValue("IntroTextFont"), "");
    EXPECT_EQ(window.IntroText->font().pointSize(), SignonDefaults().Font.pointSize());
}

TEST_F(ConfigTest, DefaultsButtonDeletesEveryStoredValue) {
    // The same text serves for all six names, because the test only asks whether the names are
    // gone afterwards.
    for (const char* name : {"SignonPos", "SignonSiz", "IntroBackClr", "IntroTextFont",
                             "IntroTextClr", "IntroTextStyle"})
        Registry::WriteString(Registry::CurrentUser, Registry::kSignonKey, name, "1^1^1");
    TfrmSignon window;
    TModalDriver driver;
    driver.On("frmSignonProperties",
              [](QWidget* w) { qobject_cast<TfrmSignonProperties*>(w)->btnDefaults->click(); });
    TSignonConfiguration().ShowModal(&window);
    EXPECT_EQ(boxes.shown.value(0).text,
              "Are you sure you want to reset all settings to their defaults?");
    EXPECT_TRUE(Registry::ValueNames(Registry::CurrentUser, Registry::kSignonKey).isEmpty());
}

TEST_F(ConfigTest, StoredSizeAndPositionApplyAndBadOnesFallBack) {
    // The position is stored as top, then left: "1^30^40" puts the window at x 40, y 30. One bad
    // number discards the whole value, so "2^wide^480" gives 779 by 580 and does not keep the
    // height of 480.
    struct Case {
        const char* size;
        const char* position;
        QSize expectedSize;
        bool centred;
    } cases[] = {
        {"1^640^480", "1^30^40", {640, 480}, false},
        {"2^wide^480", "2^x^40", {779, 580}, true},
        {"0", "0", {779, 580}, true},
    };
    for (const Case& c : cases) {
        Registry::WriteString(Registry::CurrentUser, Registry::kSignonKey, "SignonSiz", c.size);
        Registry::WriteString(Registry::CurrentUser, Registry::kSignonKey, "SignonPos", c.position);
        TfrmSignon window;
        EXPECT_EQ(window.size(), c.expectedSize) << c.size;
        if (c.centred)
            EXPECT_EQ(window.pos(), QPoint(SignonDefaults().Left, SignonDefaults().Top))
                << c.position;
        else
            EXPECT_EQ(window.pos(), QPoint(40, 30)) << c.position;
    }
}

TEST(SignonSizing, SmallScreensOpenMaximisedWithTheFontOfTheWidth) {
    EXPECT_FALSE(SignonOpensMaximised(800));
    EXPECT_TRUE(SignonOpensMaximised(799));
    // The widths are mostly the two ends of each band, so a limit that moves by one pixel is
    // noticed: 699 still gives 9 and 700 gives 10, 1199 gives 16 and 1200 gives 19.
    const QList<QPair<int, int>> table = {{640, 9},   {699, 9},   {700, 10},  {749, 10},
                                          {750, 11},  {899, 11},  {900, 15},  {1024, 15},
                                          {1099, 15}, {1100, 16}, {1199, 16}, {1200, 19}};
    for (const auto& [width, size] : table)
        EXPECT_EQ(SignonIntroFontSize(width), size) << width;
}

TEST(IntroText, WebAddressesBecomeLinksAndTextIsEscaped) {
    const QString html = LinkifiedHtml({"See https://a.example/x?y=1. or www.b.example", "<b>"});
    EXPECT_TRUE(html.contains("<a href=\"https://a.example/x?y=1\">https://a.example/x?y=1</a>."));
    EXPECT_TRUE(html.contains("<a href=\"http://www.b.example\">www.b.example</a>"));
    EXPECT_TRUE(html.contains("&lt;b&gt;"));
}
