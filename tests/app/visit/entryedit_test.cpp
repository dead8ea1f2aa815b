// Editing a filed flowsheet entry: the status line set aside when it opens, the stamps "&OK"
// adds, the log call's list and the entry as it then stands.

#include "dates.h"
#include "entryedit.h"

#include <gtest/gtest.h>

namespace {

class EntryEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("MM/dd/yy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        // A fixed clock makes the stamps predictable: the edit stamp carries the time to the
        // second, 9:05:07 AM. TearDown replaces it with an invalid QDateTime so the fixed time
        // isn't left for other tests.
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(9, 5, 7)));
    }
    void TearDown() override {
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }

    // A visit whose only entry (grid row 1) has these comments.
    static VisitDraft WithEntry(const QStringList& comments) {
        VisitDraft v;
        v.Session.PatientDFN = "100";
        v.Session.ProviderDUZ = "10";
        FlowsheetEntry e;
        e.Id = "42";
        e.InrDate = "12/01/26";
        e.Inr = "2.4";
        e.WeeklyMg = "32.5";
        e.Comments = comments;
        e.Complications = {"Date of complication: 11/29/26", "Minor bleeding"};
        v.Flow.Entries = {e};
        return v;
    }
};

// The comments as filed, the lines the edit window should show, and the status line that should be
// set aside in v.Edit.Trailer.
struct OpenCase {
    const char* name;
    QStringList comments;
    QStringList shown;
    QString trailer;
};

class OpenEntryTest : public EntryEditTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenEntryTest, SetsTheStatusLineAside) {
    VisitDraft v = WithEntry(GetParam().comments);
    // A leftover from an earlier entry. The cases that expect an empty trailer pass only if
    // opening overwrites it even when no status line is found.
    v.Edit.Trailer = "Next draw: of an entry opened before";
    // Row numbers start at 1 while Entries starts at 0, so row 1 is Entries[0].
    EXPECT_EQ(OpenEntryForEdit(v, 1), GetParam().shown);
    EXPECT_EQ(v.Edit.Trailer, GetParam().trailer);
    EXPECT_EQ(v.Edit.EntryId, "42");
    EXPECT_EQ(v.Edit.RowDate, "12/01/26");
    // The entry itself is untouched until "&OK".
    EXPECT_EQ(v.Flow.Entries[0].Comments, GetParam().comments);
}

// The last comment line is normally taken as the status line. If it is an "Edited by:" stamp, the
// line before it is examined instead, and the stamp stays visible. A last line without a known
// beginning gets "Next draw: " put in front when set aside. An entry without comments shows one
// empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenEntryTest,
    ::testing::Values(
        OpenCase{"NextLast",
                 {"Doing well", "Next draw: 12/15/26 -DC"},
                 {"Doing well"},
                 "Next draw: 12/15/26 -DC"},
        OpenCase{"MissedLast",
                 {"Missed Appt; return: 12/08/26 -DC"},
                 {},
                 "Missed Appt; return: 12/08/26 -DC"},
        OpenCase{"EditedAfterNext",
                 {"Doing well", "Next draw: 12/15/26 -DC", "Edited by: DC - 12/02/26 9:00:00 AM"},
                 {"Doing well", "Edited by: DC - 12/02/26 9:00:00 AM"},
                 "Next draw: 12/15/26 -DC"},
        OpenCase{"EditedWithoutStatus",
                 {"Doing well", "Edited by: DC - 12/02/26 9:00:00 AM"},
                 {"Doing well", "Edited by: DC - 12/02/26 9:00:00 AM"},
                 ""},
        OpenCase{"OtherLast", {"Doing well", "12/15/26"}, {"Doing well"}, "Next draw: 12/15/26"},
        OpenCase{"NoComments", {}, {""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryEditTest, OkStampsTheEditAndKeepsTheStatusLineLast) {
    VisitDraft v = WithEntry({"Doing well", "Next draw: 12/15/26 -DC"});
    EntryEditForm form;
    // Opening has to come first, because it fills v.Edit.Trailer, which EditedComments receives
    // below. The lines returned no longer contain the status line, so text added by the user can't
    // end up after it.
    form.Comments = OpenEntryForEdit(v, 1);
    form.Comments << "Called about diet";
    // The stamp goes below the user's lines, and the status line that was set aside goes back
    // last, where the next opening looks for it.
    const QStringList first = EditedComments(form, "DC", Dates::Now(), v.Edit.Trailer);
    EXPECT_EQ(first,
              (QStringList{"Doing well", "Called about diet", "Edited by: DC - 12/22/26 9:05:07 AM",
                           "Next draw: 12/15/26 -DC"}));
    // ApplyEntryEdit takes the entry's date from the form, so the form needs the entry's own date
    // when only the comments change.
    form.Date = QDate(2026, 12, 1);
    ApplyEntryEdit(v, form, first);

    // A second edit finds its own stamp last and keeps the status line.
    form.Comments = OpenEntryForEdit(v, 1);
    // Stamps accumulate: the first one came back as an ordinary comment line, and the new one
    // follows it. The status line appears once, since opening removed it before it was added
    // again.
    const QStringList second = EditedComments(form, "EB", Dates::Now(), v.Edit.Trailer);
    EXPECT_EQ(second,
              (QStringList{"Doing well", "Called about diet", "Edited by: DC - 12/22/26 9:05:07 AM",
                           "Edited by: EB - 12/22/26 9:05:07 AM", "Next draw: 12/15/26 -DC"}));
}

TEST_F(EntryEditTest, RemovingComplicationsAndDeletingStampBothInOrder) {
    VisitDraft v = WithEntry({"Next draw: 12/15/26 -DC"});
    OpenEntryForEdit(v, 1);
    EntryEditForm form;
    form.Date = QDate(2026, 12, 1);
    form.RemoveComplications = true;
    form.DeleteEntry = true;
    // Removal and deletion each write their own stamp, with the date but no time, in this order.
    // Neither an "Edited by:" stamp nor the old status line is added, although opening had set
    // that line aside.
    const QStringList comments = EditedComments(form, "DC", Dates::Now(), v.Edit.Trailer);
    EXPECT_EQ(comments, (QStringList{"Complication entry deleted by: DC on 12/22/26",
                                     "Entry deleted by: DC on 12/22/26"}));
    EXPECT_EQ(EntryLogOption(form), "0");

    // Items 0 to 2 are the patient, the entry and its date, and item 6 is the provider. Item 7
    // counts the comment lines, which follow from item 8 on, so the receiver knows how many to
    // read. The form's fields were left blank, and items 3 to 5 are empty.
    const ListParameter list = EntryLogList(v, form, comments);
    const ListParameter expected = {{"0", "100"},
                                    {"1", "42"},
                                    {"2", "12/01/26"},
                                    {"3", ""},
                                    {"4", ""},
                                    {"5", ""},
                                    {"6", "10"},
                                    {"7", "2"},
                                    {"8", "Complication entry deleted by: DC on 12/22/26"},
                                    {"9", "Entry deleted by: DC on 12/22/26"}};
    EXPECT_EQ(list, expected);

    // Applying writes the form back to the draft's own entry, so the grid shows the result. The
    // INR cell is blank because the form has none, and the complications cell because their
    // removal was ticked.
    ApplyEntryEdit(v, form, comments);
    const GridRow row = v.Flow.Entries[0].Cells();
    EXPECT_EQ(row.Date, "12/01/26");
    EXPECT_TRUE(row.Inr.isEmpty());
    EXPECT_TRUE(row.Comp.isEmpty());
}

TEST_F(EntryEditTest, EditedOutsideInrChangesTheOutsideQuery) {
    VisitDraft v = WithEntry({"Next draw: 12/15/26 -DC"});
    v.Flow.Entries[0].Location = "QUEST LAB";
    // The third and fourth pieces repeat the INR and date of the outside result. They must change
    // together with the entry, or the query would keep describing the old values.
    v.Flow.OutsideINRQuery = "^^2.4^12/01/26";
    OpenEntryForEdit(v, 1);
    EntryEditForm form;
    form.Date = QDate(2026, 12, 2);
    form.Inr = "3.1";
    ApplyEntryEdit(v, form, {"x"});
    EXPECT_EQ(v.Flow.OutsideINRQuery, "^^3.1^12/02/26");
    // The complications survive an ordinary edit; they go only when the form asks for their
    // removal.
    EXPECT_EQ(v.Flow.Entries[0].Complications.size(), 2);
}

} // namespace
