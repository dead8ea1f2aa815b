// The Exit tab's progress note, cosigner, letters and lab orders through the real window
// against the training server; what the server stored is read back.

#include "windowfixture.h"

#include "dates.h"
#include "fCosign.h"
#include "qvlistbox.h"
#include "reportproject.h"
#include "visit/tsExit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Tests using this fixture start the real window, work the Exit tab's controls and then ask the
// server what it stored, so they check the effect and not just the screen. Helpers that answer a
// window must be armed before the action that opens it, since that action does not return until
// the window is dealt with.
class NotesWindowTest : public KalveraWindowTest {
protected:
    void TearDown() override {
        // The cosigner window is one shared instance. It is destroyed before the base class cleans
        // up, so that no state is carried into the next test.
        TfrmCosign::Destroy();
        KalveraWindowTest::TearDown();
    }

    // Looks the page up afresh on every call, so it stays right after a test drops the window and
    // starts another. The window must exist when it is called.
    TExitPage& Exit() { return *window->tsExit; }

    // Starts the run, shows the Exit tab and opens the interim note of an office visit.
    void OpenInterimNote() {
        // The ASSERT checks here leave only this helper; the calling test carries on after a
        // failure.
        Start();
        ASSERT_FALSE(window->Terminated());
        window->show();
        window->pcMain->setCurrentWidget(window->tsExit);
        Exit().rbSoffice->setChecked(true);
        Exit().btnInterimNote->click();
        ASSERT_TRUE(Exit().gbxDC->isVisible());
    }

    // An empty code is allowed and leads to the question about saving unsigned. The click is
    // handled before this returns, so message box answers must be set beforehand.
    void Submit(const QString& code) {
        Exit().edtSigDC->setText(code);
        Exit().btnDCsign->click();
    }

    // The server's notes (or orders) of a patient.
    QList<QJsonObject> ReadBack(const QString& what, const QString& dfn) {
        // The admin command prints one JSON object per line. A line that does not parse becomes an
        // empty object, whose fields read as empty strings.
        QString out;
        EXPECT_EQ(server.admin({"--" + what, dfn}, &out), 0);
        QList<QJsonObject> rows;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            rows << QJsonDocument::fromJson(line.toUtf8()).object();
        return rows;
    }

    // Acts in the cosigner window once it is showing.
    void WhenCosignerShows(std::function<void(TfrmCosign&)> act) {
        // The zero timer fires when the event loop next runs, which is after this function has
        // returned, so the action is copied into the lambda. If the window does not show in time,
        // QTRY_VERIFY records a failure and leaves the lambda without acting.
        QTimer::singleShot(0, [act] {
            TfrmCosign& w = TfrmCosign::Instance();
            QTRY_VERIFY(w.isVisible());
            act(w);
        });
    }
};

// Follows a note from the editor to the server: submitting creates it and closes the editor, and
// filing completes it as signed. The read-back therefore comes after FilePendingNote.
TEST_F(NotesWindowTest, SignedNoteIsFiledWithTheEditorsLines) {
    OpenInterimNote();
    EXPECT_EQ(Exit().gbxDC->title(), "Interim Progress Note");
    EXPECT_FALSE(Exit().gbxRDV->isVisible());
    const QStringList shown = Exit().memDCnote->toPlainText().split('\n');
    EXPECT_EQ(shown.value(0), "Patient continues to be followed in the COUMADIN CLINIC");
    Exit().memDCnote->appendPlainText("Seen today.\tDose unchanged.");

    Submit("SIGN1");
    ASSERT_FALSE(window->Session.NoteIEN.isEmpty());
    EXPECT_FALSE(Exit().gbxDC->isVisible());
    EXPECT_FALSE(Exit().btnInterimNote->isEnabled());
    EXPECT_TRUE(Exit().gbxRDV->isVisible());
    EXPECT_FALSE(Captions().contains("Save Without Signature?"));

    window->FilePendingNote();
    const QList<QJsonObject> notes = ReadBack("notes", "100");
    ASSERT_EQ(notes.size(), 1);
    const QJsonObject note = notes[0];
    EXPECT_EQ(note["ien"].toString(), window->Session.NoteIEN);
    EXPECT_EQ(note["status"].toString(), "SIGNED");
    EXPECT_EQ(note["title"].toString(), window->Site.InterimNoteTitle);
    EXPECT_EQ(note["location1"].toString(), window->Visit.Encounter.Location);
    EXPECT_FALSE(note["location1"].toString().isEmpty());
    const QJsonArray lines = note["lines"].toArray();
    EXPECT_EQ(lines.first().toString(), shown.value(0));
    // The tab is expanded to the next multiple of eight columns: "Seen today." has 11 characters,
    // so five spaces bring the text to column 16.
    EXPECT_EQ(lines.last().toString(), "Seen today.     Dose unchanged.");
    // The code travels scrambled or masked and is never recorded.
    for (const testsupport::JournalEntry& e : server.journal())
        EXPECT_FALSE(QJsonDocument(e.params).toJson().contains("SIGN1"))
            << e.procedure.toStdString();
    // The program's own call log must be free of the code too, not just the server's journal.
    for (const QStringList& entry : CallLog())
        EXPECT_FALSE(entry.join('\n').contains("SIGN1"));
}

// The three cases share one open editor and depend on their order. The first two create nothing
// and leave the editor open for another try; the third creates the note, so it must come last.
TEST_F(NotesWindowTest, SignatureCheckBeforeAnythingIsCreated) {
    struct Case {
        const char* code;
        int answer;
        const char* caption;
        bool created;
    } cases[] = {
        {"WRONG", IDOK, "Invalid Signature Code", false},
        {"", IDNO, "Save Without Signature?", false},
        {"", IDYES, "Save Without Signature?", true},
    };
    OpenInterimNote();
    for (const Case& c : cases) {
        // The captions are compared as a whole list, so those of the previous case have to go.
        boxes.shown.clear();
        boxes.Answer(c.answer);
        Submit(c.code);
        EXPECT_EQ(Captions(), QStringList{c.caption}) << c.code;
        EXPECT_EQ(!window->Session.NoteIEN.isEmpty(), c.created) << c.code;
        if (!c.created) {
            EXPECT_TRUE(Exit().edtSigDC->text().isEmpty());
            EXPECT_TRUE(Exit().gbxDC->isVisible());
        }
    }
    // Only "WRONG" reached the server for checking; the two empty codes were handled by the
    // question alone.
    EXPECT_EQ(server.calls("QVZT SIGCHECK").size(), 1);
    EXPECT_EQ(ReadBack("notes", "100").size(), 1);
}

TEST_F(NotesWindowTest, NurseNamesTheDefaultCosignerOrCancelsTheNote) {
    signon = TCodesSignonDelegate("NURSE1", "HEPARIN1");
    // The accepted note comes first and the cancelled one second, so the patient has exactly one
    // note after either run.
    for (const bool cancel : {false, true}) {
        window.reset();
        OpenInterimNote();
        // Armed before Submit, because the cosigner window opens during the click.
        WhenCosignerShows([cancel](TfrmCosign& w) {
            EXPECT_EQ(w.windowTitle(), "Choose a Co-signer:");
            EXPECT_EQ(w.butXCoSign->text(), "&Cancel Note");
            EXPECT_EQ(w.edtCoSign->text(), "ADAMS,JOHN");
            // The default name is already in the field, but the button stays disabled until an
            // entry is taken from the list.
            EXPECT_FALSE(w.butCoSign->isEnabled());
            if (cancel) {
                w.butXCoSign->click();
                return;
            }
            QTest::keyClick(w.edtCoSign, Qt::Key_Return); // takes the first entry
            EXPECT_TRUE(w.butCoSign->isEnabled());
            w.butCoSign->click();
        });
        Submit("SIGN2");
        const QList<QJsonObject> notes = ReadBack("notes", "102");
        if (cancel) {
            EXPECT_TRUE(window->Session.NoteIEN.isEmpty());
            EXPECT_EQ(notes.size(), 1); // only the first run's note
        } else {
            ASSERT_EQ(notes.size(), 1);
            // 20 is the cosigner taken with Return; 11 is the nurse who signed on.
            EXPECT_EQ(notes[0]["cosigner"].toString(), "20");
            EXPECT_EQ(notes[0]["author"].toString(), "11");
        }
    }
    // Typing asks for the names after the text less its last two characters.
    const QList<testsupport::JournalEntry> searches = server.calls("QVWTPP GETCOS");
    ASSERT_FALSE(searches.isEmpty());
    // The first search uses the whole default name of 10 characters, the second its first 8.
    EXPECT_EQ(searches.first().Value(0), "ADAMS,JOHN");
    EXPECT_EQ(searches.at(1).Value(0), "ADAMS,JO");
}

TEST_F(NotesWindowTest, OrdersWithoutOrWithTheProviderWindow) {
    // The pharmacist holds QVES: no window, he orders himself.
    Start();
    // The return date and time are set before ShowVisit, which brings the visit to the controls.
    // The time comes back as the "@14:30" ending of the draw.
    window->Visit.Return.NextDraw = Dates::Today().addDays(14);
    window->Visit.Return.AppointmentTime = QTime(14, 30);
    window->ShowVisit();
    // Ticking this adds the second order; the INR order comes first in the list.
    Exit().ckbCBC->setChecked(true);
    window->Visit.Encounter.Location = window->Site.ClinicLocation;
    window->PlaceLabOrders();
    QList<QJsonObject> orders = ReadBack("orders", "100");
    ASSERT_EQ(orders.size(), 2);
    EXPECT_EQ(orders[0]["provider"].toString(), "10");
    EXPECT_EQ(orders[0]["item"].toString(), window->Site.InrOrderItem);
    EXPECT_EQ(orders[1]["item"].toString(), window->Site.CbcOrderItem);
    EXPECT_TRUE(orders[0]["draw"].toString().endsWith("@14:30"));

    // The nurse holds only QVELSE: she is asked for a provider.
    window.reset();
    // The broker is reset after the old window is gone and before the next Start, so the second
    // run signs on as the nurse.
    ResetBroker();
    signon = TCodesSignonDelegate("NURSE1", "HEPARIN1");
    Start();
    window->Visit.Return.NextDraw = Dates::Today().addDays(14);
    // Asks for the first order only, directly on the visit this time, so one order is expected
    // below.
    window->Visit.Orders = {true, false};
    window->ShowVisit();
    WhenCosignerShows([](TfrmCosign& w) {
        EXPECT_EQ(w.windowTitle(), "Choose a Provider for the Order(s).");
        w.edtCoSign->setText("NGUYEN");
        w.lbCoSign->setCurrentRow(0);
        // Selecting a row from code does not emit itemClicked, which Qt sends only for a mouse
        // click, so the signal is emitted by hand.
        emit w.lbCoSign->itemClicked(w.lbCoSign->item(0));
        w.butCoSign->click();
    });
    window->PlaceLabOrders();
    orders = ReadBack("orders", "102");
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0]["provider"].toString(), "21");
}

// A timeout must not wait for an answer. The pending note is neither deleted nor signed, the
// question about filing is skipped, and the record is unlocked exactly once.
TEST_F(NotesWindowTest, TimeOutWithAPendingNoteClosesWithoutAskingAndUnlocks) {
    OpenInterimNote();
    // Answers "Save Without Signature?", which leaves an unsigned note pending.
    boxes.Answer(IDYES);
    Submit("");
    ASSERT_FALSE(window->Session.NoteIEN.isEmpty());
    boxes.shown.clear();
    window->TimeOutAction();
    EXPECT_FALSE(Captions().contains("File Progress Note?"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Halted());
    EXPECT_EQ(server.calls("QVZT1 UNLOCK").size(), 1);
    EXPECT_TRUE(server.calls("DXN DELETE RECORD").isEmpty());
    // If no note came back, value(0) gives an empty object and the comparison fails without an
    // index error.
    EXPECT_EQ(ReadBack("notes", "100").value(0)["status"].toString(), "UNSIGNED");
}

TEST_F(NotesWindowTest, RefusedDeletionAtClosingSaysTheNoteRemains) {
    OpenInterimNote();
    Submit("SIGN1");
    window->FilePendingNote(); // signed now: the server refuses to delete it
    // Answering No to "File Progress Note?" makes the window try to delete the note, and the
    // server's refusal brings up the second box.
    boxes.Answer(IDNO);
    window->close();
    // An ASSERT, because the lines below index the second box.
    ASSERT_EQ(Captions(), (QStringList{"File Progress Note?", "Deletion not Permitted"}));
    EXPECT_TRUE(boxes.shown[1].text.startsWith(
        "Unable to delete note: A signed document may not be deleted"));
    EXPECT_TRUE(boxes.shown[1].text.contains("The unsigned note remains"));
}

// The letters go to PDF files that read as the clinic wrote them.
class LetterWindowTest : public NotesWindowTest {
protected:
    void SetUp() override {
        NotesWindowTest::SetUp();
        ASSERT_TRUE(pdfs.isValid());
        // The environment belongs to the whole process, so TearDown removes the variable again;
        // otherwise later tests would inherit a folder that no longer exists.
        qputenv(kReportPdfFolderVariable, pdfs.path().toUtf8());
    }
    void TearDown() override {
        qunsetenv(kReportPdfFolderVariable);
        NotesWindowTest::TearDown();
    }
    // Needs the pdftotext tool on the path; the final "-" sends the text to standard output. If
    // the tool cannot start, the wait fails at once and the text is empty.
    QString PdfText(const QString& name) {
        QProcess p;
        p.start("pdftotext", {"-layout", pdfs.filePath(name), "-"});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Letters are refused unless the return date lies in the future, so the tests that print one
    // start 14 days ahead.
    void StartWithReturnDate() {
        Start();
        window->show();
        window->pcMain->setCurrentWidget(window->tsExit);
        Exit().dtpNextApp->setDate(Dates::Today().addDays(14));
    }
    QTemporaryDir pdfs;
};

// One button serves three steps. With a hold ticked but no days it only complains; with days given
// it prepares the text and becomes "&Preview/Print"; the next click writes the PDF and closes the
// panel.
TEST_F(LetterWindowTest, CompletedVisitLetterWithAHold) {
    StartWithReturnDate();
    Exit().btnCV->click();
    ASSERT_TRUE(Exit().gbxCA->isVisible());
    EXPECT_FALSE(Exit().pnlLettNote->isVisible());
    Exit().rbMC->setChecked(true);
    Exit().ckbHold->setChecked(true);
    Exit().btnCVL->click();
    EXPECT_EQ(Captions(), QStringList{"Hold Interval Needed"});
    Exit().edtHDays->setText("3");
    Exit().btnCVL->click();
    ASSERT_EQ(Exit().btnCVL->text(), "&Preview/Print");
    Exit().memCL->appendPlainText("Bring your pill bottles.");
    window->grab().save(pdfs.filePath("exit-letter.png"));
    Exit().btnCVL->click();
    EXPECT_FALSE(Exit().gbxCA->isVisible());
    EXPECT_TRUE(Exit().pnlLettNote->isVisible());

    const QString text = PdfText("VComp.pdf");
    EXPECT_TRUE(text.contains("Please HOLD (do not take any Warfarin (Coumadin)) as you were"));
    // The hold of 3 days counts today, so the letter speaks of the next 2 days.
    EXPECT_TRUE(text.contains("and for the next 2 days.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bring your pill bottles."));
    EXPECT_TRUE(text.contains("Dear " + window->Session.SalutationName));
    EXPECT_TRUE(text.contains("Please contact us if you have any questions"));
    EXPECT_TRUE(text.contains(Dates::LongDate(Dates::Today().addDays(14))));
    // The prepared text and the typed line are kept together as one entry, with the typed line at
    // its end.
    EXPECT_EQ(window->Visit.Letter.Instructions.size(), 1);
    EXPECT_TRUE(window->Visit.Letter.Instructions[0].endsWith("Bring your pill bottles."));
}

TEST_F(LetterWindowTest, MissedAppointmentLetterMakesTheVisitAMissedAppointment) {
    StartWithReturnDate();
    Exit().btnMA->click();
    ASSERT_TRUE(Exit().gbxMA->isVisible());
    Exit().memMA->setPlainText("Please call us to confirm.");
    Exit().btnMAPreview->click();
    // Previewing the letter is what changes the kind of visit; nothing else in the test sets it.
    EXPECT_EQ(window->Visit.VisitKind, 3);
    EXPECT_FALSE(Exit().gbxMA->isVisible());
    const QString text = PdfText("rptNoShow.pdf");
    // The match stops before the "fi" of "confirm", which a PDF font may draw as a single ligature
    // character. The full sentence is checked in the stored instructions below.
    EXPECT_TRUE(text.contains("Please call us to con")) << text.toStdString();
    EXPECT_TRUE(text.contains("You missed your INR blood test scheduled for " +
                              Dates::LongDate(window->Visit.Letter.MissedDate)));
    EXPECT_EQ(window->Visit.Letter.Instructions, QStringList{"Please call us to confirm."});
}

// Today does not count as a future date. Each of the two letter buttons refuses with the same
// message, so the caption is expected twice.
TEST_F(LetterWindowTest, NoLetterWithoutAFutureReturnDate) {
    Start();
    window->show();
    Exit().dtpNextApp->setDate(Dates::Today());
    Exit().btnCV->click();
    Exit().btnMA->click();
    EXPECT_EQ(Captions(),
              (QStringList{"Invalid Return Date for Letter", "Invalid Return Date for Letter"}));
    EXPECT_FALSE(Exit().gbxCA->isVisible());
    EXPECT_FALSE(Exit().gbxMA->isVisible());
}

} // namespace
