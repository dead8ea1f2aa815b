// What a screen reader reads of every window, through the desktop's accessibility bus (AT-SPI),
// as Orca would. Needs a display and the bus: runs when KALVERA_ATSPI is set, which
// scripts/atspi-check.sh does under Xvfb with its own session bus.

#include "access.h"
#include "fileinfo.h"
#include "headerpanel.h"
#include "uiwalk.h"
#include "walkfixture.h"

#include <QAccessible>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One accessible object as the bus shows it.
struct SpiNode {
    QString Window, Path, Role, Name, Description, LabelledBy;
    bool Focusable = false;
    QRect Box;
};

// Roles a screen reader stops on and must be able to name (a label only when it takes the focus;
// an empty one that does not is nothing to read).
bool MustBeNamed(const SpiNode& n) {
    if (n.Role == QLatin1String("label") && !n.Focusable) return false;
    static const QStringList roles = {"push button", "toggle button", "check box",   "radio button",
                                      "text",        "password text", "combo box",   "list",
                                      "table",       "label",         "spin button", "page tab",
                                      "date editor", "static",        "tree",        "table cell"};
    return roles.contains(n.Role);
}

class AtSpiWalkTest : public WindowWalkFixture {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("KALVERA_ATSPI"))
            GTEST_SKIP() << "needs the accessibility bus (scripts/atspi-check.sh)";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        WindowWalkFixture::SetUp();
    }

    // The objects of this program that are showing, read by the reader script while the event
    // loop keeps answering the bus.
    QList<SpiNode> ReadScreen() {
        QProcess reader;
        reader.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(KAL_ATSPI_TREE), QString::number(QCoreApplication::applicationPid())});
        QEventLoop loop;
        QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(reader.state(), QProcess::NotRunning) << "the reader did not finish";
        EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        QList<SpiNode> nodes;
        for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty()) continue;
            SpiNode n;
            n.Window = o["window"].toString();
            n.Path = o["path"].toString();
            n.Role = o["role"].toString();
            n.Name = o["name"].toString();
            n.Description = o["description"].toString();
            n.LabelledBy = o["labelled_by"].toString();
            n.Focusable = o["focusable"].toBool();
            const QJsonArray box = o["box"].toArray();
            if (box.size() == 4)
                n.Box = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
            nodes << n;
        }
        if (!qEnvironmentVariableIsEmpty("KALVERA_ATSPI_DUMP"))
            for (const SpiNode& n : nodes)
                printf("%s|%s|%s|%s|%s|%s%d,%d %dx%d\n", qPrintable(n.Window), qPrintable(n.Role),
                       qPrintable(n.Name), qPrintable(n.Description), qPrintable(n.LabelledBy),
                       n.Focusable ? "focusable " : "", n.Box.x(), n.Box.y(), n.Box.width(),
                       n.Box.height());
        return nodes;
    }

    // In `window` (shown, state `state`): the reader sees the window by its spoken name; every
    // object it must name has a name or a label; each control the window names is there, in its
    // place, under the same name, and what the window's manager says for a control is what the
    // reader hears there; and each of `texts` is read as a name or description.
    void ExpectReadable(QWidget* window, const QString& state, const QStringList& texts = {}) {
        QApplication::processEvents();
        const QString title =
            QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name);
        QList<SpiNode> nodes;
        for (const SpiNode& n : ReadScreen())
            if (n.Window == title) nodes << n;
        ASSERT_FALSE(nodes.isEmpty())
            << state.toStdString() << ": no window \"" << title.toStdString() << "\" on the bus";
        QStringList unnamed;
        for (const SpiNode& n : nodes)
            if (MustBeNamed(n) && n.Name.trimmed().isEmpty() && n.LabelledBy.trimmed().isEmpty())
                unnamed << n.Path + " at " + QString::number(n.Box.x()) + "," +
                               QString::number(n.Box.y());
        EXPECT_TRUE(unnamed.isEmpty()) << state.toStdString() << ": unnamed\n"
                                       << unnamed.join('\n').toStdString();

        QStringList missing;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible() || !uiwalk::IsNamedControl(w)) continue;
            const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
            // A check box or radio button is its indicator and caption, inside the widget.
            const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
            bool found = false;
            for (const SpiNode& n : nodes)
                found = found || (box.contains(n.Box) && box.contains(n.Box.center()) &&
                                  !n.Box.isEmpty() && (n.Name == name || n.LabelledBy == name) &&
                                  n.Role != QLatin1String("filler"));
            if (!found) missing << uiwalk::PathOf(w) + " \"" + name + "\"";
        }
        EXPECT_TRUE(missing.isEmpty()) << state.toStdString() << ": not read as named\n"
                                       << missing.join('\n').toStdString();

        QStringList unheard;
        if (TKovan508AccessibilityManager* manager = TKovan508AccessibilityManager::Of(window)) {
            for (const TAccessEntry& e : manager->Data().Entries) {
                if (e.Status() == TAccessStatus::stsDefault) continue;
                auto* w = window->findChild<QWidget*>(e.Component);
                if (!w || !w->isVisible()) continue;
                const QString spoken = manager->SpokenText(e.Component);
                const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
                bool heard = false;
                for (const SpiNode& n : nodes)
                    heard = heard || (box.contains(n.Box.center()) &&
                                      (n.Name == spoken || n.LabelledBy == spoken));
                if (!heard) unheard << e.Component + " \"" + spoken + "\"";
            }
        }
        for (const QString& text : texts) {
            bool heard = false;
            for (const SpiNode& n : nodes)
                heard = heard || n.Name == text || n.Description.contains(text);
            if (!heard) unheard << "\"" + text + "\"";
        }
        EXPECT_TRUE(unheard.isEmpty()) << state.toStdString() << ": not heard\n"
                                       << unheard.join('\n').toStdString();
    }
};

// The texts the program's windows give for their controls, by window and state.
const QHash<QString, QStringList>& NamedTexts() {
    static const QHash<QString, QStringList> texts = {
        {"Pt Preferences", {"Discharged from Clinic"}},
        {"Exit / Completed Visit Letter",
         {"Click to indicate that Medications have changed with the current visit.",
          "Click to indicate that no Medication changes were initiated during the current visit.",
          "Click to close Completed Visit Letter dialog"}},
        {"Exit / consults",
         {"Select the consult request to which the Anticoagulation activities should be linked.",
          "Accept the selected consult linkage.", "Cancel linkage to consult."}},
        {"Exit / Interim Progress Note",
         {"Progress Note", "Click to discard changes to Progress Note.",
          "Click to submit the changes to the Progress Note."}},
        {"frmCosign",
         {"Enter the co-signer's name", "Select the co-signer",
          "Click to accept the selected cosigner", "Click to cancel co-signer selection"}},
        {"Exit / discharge reasons",
         {"Check to indicate that the patient moved to a different service area.",
          "Enter the name of the clinic to which anticoagulation management is being "
          "transferred.",
          "Check to indicate that the patient is being discharged for violating the terms of the "
          "treatment agreement.",
          "Check to indicate that the patient was discharged by a specific person",
          "Check to indicate any other disposition."}},
    };
    return texts;
}

TEST_F(AtSpiWalkTest, MainWindowOnEveryTab) {
    StartPatient();
    QStringList states;
    ForEachTab([this, &states](const QString& tab) {
        states << tab;
        ExpectReadable(window.get(), tab, NamedTexts().value(tab));
    });
    for (auto it = NamedTexts().cbegin(); it != NamedTexts().cend(); ++it)
        if (!it.key().startsWith("frm")) {
            EXPECT_TRUE(states.contains(it.key())) << it.key().toStdString() << " not walked";
        }
}

// With a screen reader running at start, the header's static texts are Tab stops the reader
// stops on.
TEST_F(AtSpiWalkTest, HeaderTextsTakeTheFocusWithAReader) {
    if (!SystemScreenReaderActive()) GTEST_SKIP() << "the bus says no screen reader runs";
    StartPatient();
    THeaderPanel* header = window->pnlTop;
    const QList<SpiNode> nodes = ReadScreen();
    for (QWidget* w :
         {static_cast<QWidget*>(header->lblPname), static_cast<QWidget*>(header->lblSSN),
          static_cast<QWidget*>(header->lblINRval), static_cast<QWidget*>(header->lblINRdt)}) {
        const QRect box(w->mapToGlobal(QPoint(0, 0)), w->size());
        const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        bool stop = false;
        for (const SpiNode& n : nodes)
            stop = stop || (n.Box == box && n.Focusable && n.Name == name);
        EXPECT_TRUE(stop) << uiwalk::PathOf(w).toStdString() << " \"" << name.toStdString() << "\"";
    }
}

TEST_F(AtSpiWalkTest, EveryOtherWindow) {
    StartPatient();
    for (QWidget* dialog : Dialogs()) {
        dialog->show();
        ExpectReadable(dialog, dialog->objectName(), NamedTexts().value(dialog->objectName()));
        dialog->hide();
    }
}

} // namespace
