// The training server's answers read by the client's own parsers: every start-up procedure in
// the client's order for each demo patient, and a visit filed the way the client files it.

#include "demo.h"
#include "dispatcher.h"
#include "procedure.h"
#include "procedures.h"
#include "requestreader.h"
#include "settings.h"
#include "store.h"

#include "flowsheet.h"
#include "inrchart.h"
#include "patientrecord.h"
#include "profile.h"
#include "siteparameters.h"
#include "statistics.h"

#include "cp1252.h"
#include "dates.h"
#include "exceptions.h"
#include "pieces.h"
#include "qtprint.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace sim;

namespace {

// The expected dates in the tests are reckoned from this day: today reads "12/22/26" and a draw in
// 14 days falls on 1/5/2027. Moving it means changing the literal dates as well.
const QDateTime kNow(QDate(2026, 12, 22), QTime(9, 0));

Param Lit(const QString& v) {
    return Param{ParamKind::Literal, v, {}};
}

// A list parameter with the decimal subscripts "0", "1", ... as the client's broker sends it.
Param NumberedList(const QStringList& values) {
    // The position in the list becomes the subscript, so a field without a value must still be
    // passed as an empty string. Leaving it out would shift all later fields down by one.
    Param p{ParamKind::List, {}, {}};
    for (int i = 0; i < values.size(); ++i)
        p.list.append({QString::number(i), values.at(i)});
    return p;
}

// Runs the server's procedures inside the test process, with neither a socket nor a sign-on. Each
// test gets a fresh store with the demo site, so what one test files or locks is not seen by
// another. Its members are public because StartUp, a free function, uses them.
class ClientAgreement : public ::testing::Test {
public:
    void SetUp() override {
        // The clock and the formats are global and are fixed before the demo site is created,
        // since the demo dates the tests expect are counted from this moment.
        Dates::SetNow(kNow);
        Dates::SetFormats("M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        RegisterApplicationProcedures();
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<Store>(dir.filePath("sim.db"));
        // Must be in the store before CreateDemoSite makes the demo users with their codes.
        settings::Set(*store, "signon.hash-cost", "1000"); // quick hashes for the tests
        CreateDemoSite(*store);
    }
    void TearDown() override {
        // The store goes first, while its folder still exists. The global clock and formats are
        // then put back so that they do not reach into later tests.
        store.reset();
        Dates::ResetFormats();
        Dates::SetNow(QDateTime());
    }

    // One call as user `duz` in the application context, through the dispatcher, and the reply's
    // data split into result lines as the client's broker splits them. A server-side error
    // fails the test.
    QStringList Call(const QString& duz, const QString& name, const QList<Param>& params = {}) {
        // A new session for each call, with user and context filled in directly. Nothing is
        // remembered in it, so whatever one call leaves for the next, such as a lock, has to come
        // from the store.
        Session session;
        session.duz = duz;
        session.context = kAnticoagContext;
        Request req;
        req.name = name;
        req.params = params;
        const Reply reply = Dispatch(*store, session, req);
        // Text in either segment is how a refusal by the server would show. The check is not
        // fatal, so the data is still looked at.
        EXPECT_TRUE(reply.segmentOne.isEmpty() && reply.segmentTwo.isEmpty());
        // The mark is the first character of the data. mid(1) drops it, so the failure message
        // shows only the server's text. The empty list lets the caller carry on to its own checks.
        if (reply.data.startsWith(kServerErrorMark)) {
            ADD_FAILURE() << name.toStdString() << ": " << reply.data.mid(1).toStdString();
            return {};
        }
        // The reply is in Windows-1252 bytes and is decoded before it is split into lines.
        return SplitResultLines(FromCp1252(reply.data));
    }
    // CallRemoteValue: the first line or empty.
    QString Value(const QString& duz, const QString& name, const QList<Param>& params = {}) {
        const QStringList lines = Call(duz, name, params);
        return lines.value(0);
    }

    // Declared before the store, so that it is destroyed after it and the database file is closed
    // before its folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<Store> store;
};

// What the client shows after start-up, for the spot checks.
struct Shown {
    PatientInfo patient;
    bool isNew = false;
    // Empty when the record is free or the patient is new. When it is set, start-up stopped there
    // and the fields filled later keep their defaults.
    QString lockHolder;
    SiteParameters site;
    QStringList indications;
    HctInfo hct;
    // Starts as the newest lab INR and may be replaced by an outside one; outsideReplaced tells
    // whether that happened.
    LastInr last;
    int chartPoints = 0;
    bool outsideReplaced = false;
    AddressInfo address;
    PhoneInfo phones;
    Profile profile;
    Flowsheet flow;
    // A copy of the newest flowsheet row; stays at its defaults when there is none.
    FlowsheetEntry lastEntry;
    // Set only when the profile says that an entry was saved temporarily.
    std::optional<TempSaveResumption> resumed;
    PercentInGoalTexts percent;
    ShowRateTexts showRate;
};

// Start-up in the client's order for patient `dfn` as user `duz`. Parsers throw EConvertError
// on anything they cannot read; that fails the test.
Shown StartUp(ClientAgreement& t, const QString& duz, const QString& dfn) {
    Shown s;
    s.patient = ParsePatient(t.Value(duz, "QVZT PATIENT", {Lit(dfn)}));
    // From here on the calls use the identifier the server answered with, as the client does, and
    // not the one passed in.
    const QString id = s.patient.PatientDFN;
    // Only an answer of 1 means new. The fallback 999 makes an empty or unreadable answer count as
    // a patient with a record.
    s.isNew = StrToIntDef(t.Value(duz, "QVZT1 PTCHECK", {Lit(id)}), 999) == 1;
    // Of the demo users started up here, 10 holds this key and the others do not.
    EXPECT_EQ(t.Value(duz, "QVWU HASKEY", {Lit("KLPROGMODE")}), duz == "10" ? "1" : "0");
    const QString provider = t.Value(duz, "QVZT PROVIDER");
    EXPECT_EQ(GetPiece(provider, '^', 1), duz);

    const ClinicList clinics = ParseClinics(t.Call(duz, "QVZTSET GETCLINS"));
    EXPECT_TRUE(clinics.configured);
    EXPECT_EQ(clinics.items.size(), 2);
    QString clinicId = s.patient.ClinicId;
    // A site with a single clinic overrides the patient's own. With the two demo clinics, the
    // patient's clinic normally stays.
    if (!clinics.singleClinicId.isEmpty()) clinicId = clinics.singleClinicId;
    s.site = SiteParameters::FromLines(t.Call(duz, "QVZTSET GET", {Lit(clinicId)}));
    EXPECT_TRUE(s.site.Configured());
    // The clinic name selects its item of the clinic box.
    bool listed = false;
    // Both the name from the site parameters and the identifier must match the same item; a name
    // that belongs to the other clinic's identifier does not count.
    for (const QString& item : clinics.items)
        listed = listed || (GetPiece(item, '^', 1) == s.site.ClinicName &&
                            GetPiece(item, '^', 2) == clinicId);
    EXPECT_TRUE(listed) << s.site.ClinicName.toStdString();
    // BuildIndications may return nothing at all, which is shown here as an empty list.
    s.indications =
        BuildIndications(t.Call(duz, "QVZTSET INDICS"), s.site.AutoPrimaryIndicationCode)
            .value_or(QStringList{});

    s.hct = ParseHct(t.Value(duz, "QVZT HCT", {Lit(id)}));
    // Lab and outside INRs go into this one table, and both loaders work on s.last. The lab values
    // are loaded first so that the outside ones can be compared with them.
    InrChartTable chart;
    s.last = LoadLabInrs(t.Call(duz, "QVZT INR", {Lit(id)}), chart);
    s.address = ParseAddress(t.Value(duz, "QVZT3 PTADR", {Lit(id)}));
    s.phones = ParsePhones(t.Value(duz, "QVZT3 PTFONE", {Lit(id)}));

    // The query when there are no outside INRs. A new patient keeps it; otherwise the flowsheet
    // supplies its own.
    QString outsideQuery = "^";
    // A new patient has no record yet, so there is no profile to read, nothing to lock and no
    // flowsheet.
    if (!s.isNew) {
        const QStringList profileLines = t.Call(duz, "QVZT1 ACDATA", {Lit(id)});
        EXPECT_EQ(profileLines.size(), 6);
        s.profile = ParseProfile(profileLines, s.patient.PatientName);
        s.lockHolder = LockHolderOf(profileLines);
        // Returns before LOCK, so a refused start-up leaves the other user's lock alone.
        // Flowsheet, chart count and percentages stay empty, as the case of user 10 with patient
        // 104 expects.
        if (!s.lockHolder.isEmpty()) return s; // "Chart Unavailable": the program ends
        // The parameter is patient and user, such as "100^10". The lock is not released here: a
        // second start-up by the same user gets through, while another user in the same test would
        // be stopped.
        t.Call(duz, "QVZT1 LOCK", {Lit(id + "^" + duz)});
        s.flow = ParseFlowsheet(t.Call(duz, "QVZT1 FLOWTT", {Lit(id)}));
        // Last() gives a null pointer for a flowsheet without rows, hence the test before it is
        // followed.
        if (s.flow.Last()) s.lastEntry = *s.flow.Last();
        if (s.profile.TempSaved()) s.resumed = ResumeTempSave(s.flow);
        outsideQuery = s.flow.OutsideINRQuery;
    }
    // Needs the flowsheet's query and the lab INRs, so it can only run after both. It adds to the
    // chart and replaces s.last when an outside value is to be shown instead.
    s.outsideReplaced =
        LoadOutsideInrs(t.Call(duz, "QVZT1 OUTINR", {Lit(outsideQuery)}), chart, s.last);
    s.chartPoints = chart.Count();
    s.percent = PercentInGoal(t.Value(duz, "QVZT1 PCGOAL", {Lit(id), Lit("1")}));
    s.showRate = ShowRate(t.Value(duz, "QVZT2 SHOWRATE", {Lit(id)}));
    return s;
}

// Turns a conversion error into a failure that names the patient, so one unreadable answer does
// not end a loop over several patients. The caller then gets an empty Shown, and its own checks
// will usually fail too.
Shown CheckedStartUp(ClientAgreement& t, const QString& duz, const QString& dfn) {
    try {
        return StartUp(t, duz, dfn);
    } catch (const Exception& e) {
        ADD_FAILURE() << "patient " << dfn.toStdString()
                      << ": conversion error: " << e.Message().toStdString();
    }
    return {};
}

// One expected start-up, by user and patient. Patient 104 appears twice because the outcome
// depends on the user: for 10 the record is held by someone else, for 11 it opens.
struct PatientCase {
    const char* duz;
    const char* dfn;
    const char* name;
    const char* ssn;
    // Identifier and name, joined by ";". The second part must also equal the clinic name in the
    // site parameters.
    const char* clinic;
    bool isNew;
    // When this is not empty, only the checks up to the profile are made, and the figures further
    // down stay blank.
    const char* lockHolder;
    const char* hctCaption;
    const char* lastInr;     // value ^ date as the header shows them
    const char* addressLine; // Sadr1|Sadr2|Sadr3|CSZ after closing up
    const char* addressCaption;
    bool badAddress;
    const char* goal;
    const char* indication; // text=code
    int entries;
    // Caption and denominator joined with "^", so "71%^of 38 INR values:" checks two texts at
    // once.
    const char* percent;  // lblPCgoal ^ lbldenom
    // Joined in the same way. "None^" is a patient without visits, where the second text is empty.
    const char* showRate; // lblRSR ^ lblPctOfVisits
};

TEST_F(ClientAgreement, EveryDemoPatientLoadsAsTheDemoDataSays) {
    const QList<PatientCase> cases = {
        {"10", "100", "ANDERSON,MARY ELLEN", "666-12-3456", "1;COUMADIN CLINIC", false, "",
         "Last HCT", "3.4^12/22/26", "1421 Alder Street |Apt 3B | |Kovan,  WA  98001 ",
         "Official Contact Information", false, "2.0-3.0", "A Fib=427.31", 40,
         "71%^of 38 INR values:", "98%^of 40 visits:"},
        {"10", "101", "BROWN,THOMAS", "666-23-4567", "1;COUMADIN CLINIC", true, "", "Last Hgb",
         "1.1^12/19/26", "77 Birch Lane |Kovan,  WA  98002 ||", "Official Contact Information",
         false, "", "=", 0, "0%^of 0 INR values:", "None^"},
        {"10", "102", "CLARK,SUSAN", "666-34-5678", "2;WARFARIN CLINIC NORTH", false, "",
         "Last HCT", "2.8^12/22/26", "5 Cedar Court |Kovan,  WA  98005 ||",
         "Official Contact Information", false, "2.0-3.0", "DVT=453.40", 9,
         "75%^of 8 INR values:", "100%^of 8 visits:"},
        {"10", "103", "DAVIS,ROBERT", "666-45-6789", "1;COUMADIN CLINIC", false, "", "Last HCT",
         "2.4^07/27/26", "310 Dogwood Drive |Kovan,  WA  98003 ||", "Official Contact Information",
         false, "2.0-3.0", "A Fib=427.31", 10, "70%^of 10 INR values:", "100%^of 10 visits:"},
        {"10", "104", "EVANS,LINDA", "666-56-7890", "1;COUMADIN CLINIC", false, "BAKER,ELLEN",
         "Last HCT", "", "9 Elm Street |Kovan,  WA  98001 ||", "Official Contact Information",
         false, "2.0-3.0", "PE=415.19", 0, "", ""},
        {"11", "104", "EVANS,LINDA", "666-56-7890", "1;COUMADIN CLINIC", false, "", "Last HCT",
         "2.7^12/07/26", "9 Elm Street |Kovan,  WA  98001 ||", "Official Contact Information",
         false, "2.0-3.0", "PE=415.19", 6, "67%^of 6 INR values:", "100%^of 6 visits:"},
        {"10", "105", "FOSTER,JAMES", "666-67-8901", "2;WARFARIN CLINIC NORTH", false, "",
         "Last HCT", "2.7^10/23/26",
         "c/o Sunrise Motel |Room 12 |400 Highway 9 |Kovan,  WA  98007 ", "TEMPORARY address:",
         true, "2.0-3.0", "DVT=453.40", 6, "67%^of 6 INR values:", "100%^of 6 visits:"},
        {"10", "106", "GARCIA,MARIA", "666-78-9012", "1;COUMADIN CLINIC", false, "", "Last HCT",
         "1.9^12/16/26", "62 Fir Road |Kovan,  WA  98004 ||", "Official Contact Information", false,
         "2.5-3.5", "Valve-Mech=V43.3", 5, "40%^of 5 INR values:", "100%^of 5 visits:"},
    };
    for (const PatientCase& c : cases) {
        // Names patient and user in each failure, which matters since the same checks run for all
        // cases.
        SCOPED_TRACE(std::string("patient ") + c.dfn + " as " + c.duz);
        // All cases share one store, so the locks taken by earlier cases remain. This works
        // because the only patient listed twice is refused to user 10 before a lock is taken.
        const Shown s = CheckedStartUp(*this, c.duz, c.dfn);
        EXPECT_EQ(s.patient.PatientDFN, c.dfn);
        EXPECT_EQ(s.patient.PatientName, c.name);
        EXPECT_EQ(s.patient.SSN, c.ssn);
        EXPECT_EQ(s.patient.ServerToday, "12/22/26");
        // The two-digit year must be read as 2026.
        EXPECT_EQ(Dates::StrToDate(s.patient.ServerToday), kNow.date());
        EXPECT_EQ(s.patient.ClinicId, c.clinic);
        EXPECT_EQ(s.patient.IdleSeconds, 900);
        EXPECT_EQ(s.site.ClinicName, GetPiece(c.clinic, ';', 2));
        EXPECT_EQ(s.isNew, c.isNew);
        EXPECT_EQ(s.lockHolder, c.lockHolder);
        EXPECT_EQ(s.hct.Caption, c.hctCaption);
        // The parts are joined with "|" to show which field each landed in. Unused address lines
        // close up: with one street line, the city moves into the second field and the last two
        // are empty, giving "77 Birch Lane |Kovan,  WA  98002 ||".
        EXPECT_EQ(s.address.Sadr1 + "|" + s.address.Sadr2 + "|" + s.address.Sadr3 + "|" +
                      s.address.CSZ,
                  c.addressLine);
        EXPECT_EQ(s.address.Caption, c.addressCaption);
        EXPECT_EQ(s.address.BadAddress, c.badAddress);
        EXPECT_TRUE(s.phones.Home.startsWith("Home Phone: (555) 555-01"));
        // For a new patient no profile was read, so there is no goal or indication to compare.
        if (!c.isNew) {
            EXPECT_EQ(s.profile.Goal, c.goal);
            EXPECT_EQ(s.profile.IndicationText + "=" + s.profile.IndicationCode, c.indication);
        }
        // The last INR was already loaded by then, but what follows it was not, so the remaining
        // checks do not apply.
        if (!QString(c.lockHolder).isEmpty()) continue;
        EXPECT_EQ(s.last.Value + "^" + s.last.Date, c.lastInr);
        EXPECT_EQ(s.flow.EntryCount(), c.entries);
        EXPECT_EQ(s.percent.PCgoal + "^" + s.percent.Denom, c.percent);
        EXPECT_EQ(s.showRate.RSR + "^" + s.showRate.PctOfVisits, c.showRate);
        if (c.entries > 0) {
            EXPECT_FALSE(s.lastEntry.Id.isEmpty());
            EXPECT_EQ(s.lastEntry.DailyMg().size(), 7);
            EXPECT_FALSE(s.lastEntry.PillStrength.isEmpty());
            // Oldest first: the newest entry has the highest identifier.
            EXPECT_EQ(s.flow.LatestRowIndex, c.entries - 1);
        }
        // Holds for the new patient too, whose points can come only from the lab and not from
        // visits.
        EXPECT_GT(s.chartPoints, 0);
    }
}

TEST_F(ClientAgreement, ProfileDetailsOfTheDemoRecords) {
    // One demo record is checked in full here. The patients below are read only for what differs
    // in theirs: an entry in progress, an inactive record, an unsigned agreement and a pending
    // reminder.
    const Shown anderson = CheckedStartUp(*this, "10", "100");
    const Profile& p = anderson.profile;
    EXPECT_EQ(p.SpecialInstructions,
              QStringList({"Takes warfarin at 5 PM", "Call daughter if no answer"}));
    EXPECT_EQ(p.People, QStringList({"Robert Anderson (husband)", "Linda Anderson (daughter)"}));
    EXPECT_EQ(p.Risks.size(), 2);
    EXPECT_TRUE(p.BridgingEligible);
    EXPECT_EQ(p.BridgingComments.size(), 2);
    EXPECT_EQ(p.StoredNextDraw, QDateTime(kNow.date(), QTime(10, 30)));
    EXPECT_EQ(p.StopKind, StopDateKind::Indefinite);
    EXPECT_EQ(p.SignedAgreement, "Y");
    EXPECT_EQ(p.Complexity, 0);
    EXPECT_EQ(p.AnsweringMachinePermission, 2);
    EXPECT_EQ(p.MorningMeds, 1);
    EXPECT_EQ(p.FeeBasis, 1);
    EXPECT_EQ(p.FeeBasisExpiry, kNow.date().addDays(180));
    EXPECT_EQ(p.NoDrawDays, "35");
    // Each digit stands for a weekday and is written with a blank before it: 3 gives " Wed" and 5
    // gives " Fri".
    EXPECT_EQ(NoDrawLabel(p.NoDrawDays), " Wed Fri");
    EXPECT_EQ(p.Reminder, ReminderState::None);
    EXPECT_FALSE(p.Locked);
    // The outside lab of the last months goes to the chart but is older than today's lab INR.
    EXPECT_NE(anderson.flow.OutsideINRQuery, "^");
    EXPECT_FALSE(anderson.outsideReplaced);
    EXPECT_FALSE(anderson.lastEntry.OutsideLab());
    int complicated = 0;
    // Adds 1 for each row whose complication cell is marked and 0 for the others, so the sum is
    // the number of marked rows.
    for (const FlowsheetEntry& entry : anderson.flow.Entries)
        complicated += entry.Cells().Comp == " *";
    EXPECT_EQ(complicated, 2);

    const Shown clark = CheckedStartUp(*this, "10", "102");
    // Fatal, because the lines below read through the optional.
    ASSERT_TRUE(clark.resumed.has_value());
    EXPECT_EQ(clark.resumed->VisitKind, 0);
    EXPECT_EQ(clark.resumed->Comments,
              QStringList({"Patient reports a new antibiotic, recheck in one week.", ""}));
    EXPECT_EQ(clark.resumed->PatientNotice, "in person");
    EXPECT_FALSE(clark.resumed->OutsideLab);
    // The second clinic: its automatic primary indication is left out of the list.
    EXPECT_EQ(clark.site.AutoPrimaryIndicationCode, "V58.83");
    EXPECT_FALSE(clark.site.EncountersFiled());
    EXPECT_EQ(clark.indications.size(), 10);
    EXPECT_EQ(clark.indications.last(), "Other");

    const Shown davis = CheckedStartUp(*this, "10", "103");
    EXPECT_EQ(davis.profile.StopKind, StopDateKind::Inactive);
    EXPECT_EQ(davis.profile.Complexity, 2);
    // No next draw is stored for the inactive record, which the parser shows as an invalid
    // date-time.
    EXPECT_FALSE(davis.profile.StoredNextDraw.isValid());

    const Shown foster = CheckedStartUp(*this, "10", "105");
    EXPECT_EQ(foster.profile.Complexity, 1);
    EXPECT_EQ(foster.profile.SignedAgreement, "N");
    EXPECT_EQ(SignedAgreementLabel(foster.profile.SignedAgreement), "NO signed agreement.");

    const Shown garcia = CheckedStartUp(*this, "10", "106");
    // The visits carry the record's own indication and goal.
    for (const FlowsheetEntry& entry : garcia.flow.Entries)
        EXPECT_EQ(entry.Indication + " " + entry.Goal, "Valve-Mech 2.5-3.5");
    EXPECT_EQ(garcia.profile.Reminder, ReminderState::NoticePending);
    // Compared whole, line break and blanks included, since the client shows this text as it
    // stands.
    EXPECT_EQ(garcia.profile.ReminderNotice,
              "Anticoagulation Reminder message for GARCIA,MARIA: \r\n"
              " Check CBC results from hematology Ask about upcoming dental work");
}

TEST_F(ClientAgreement, BothClinicsParametersAsTheClientReadsThem) {
    // What one clinic's parameters should give. The two demo clinics differ in nearly every field,
    // so an answer mixed up between them would be noticed.
    struct ClinicCase {
        const char* id;
        bool appointmentTimes, encounters, consults;
        const char* cbcItem;
        const char* autoCode;
        int indications;
        double pillStrength;
        // The last visits of 400 days: the first clinic's four records (the discharged one
        // included) have one below its goal.
        const char* percentHeading;
        QStringList notAtGoal;
    };
    const QList<ClinicCase> cases = {
        {"1;COUMADIN CLINIC",
         true,
         true,
         true,
         "5002",
         "",
         11,
         5,
         "COUMADIN CLINIC: 75% Last 400 days.",
         {"GARCIA,MARIA (9012)  INR 1.9 (goal 2.5-3.5) 12/16/26"}},
        {"2;WARFARIN CLINIC NORTH",
         false,
         false,
         false,
         "",
         "V58.83",
         10,
         2.5,
         "WARFARIN CLINIC NORTH: 100% Last 400 days.",
         {}},
    };
    for (const ClinicCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Read directly, without a start-up, so no patient is involved and no record gets locked.
        const SiteParameters site =
            SiteParameters::FromLines(Call("10", "QVZTSET GET", {Lit(c.id)}));
        ASSERT_TRUE(site.Configured());
        EXPECT_EQ(site.AppointmentTimesOn(), c.appointmentTimes);
        EXPECT_EQ(site.EncountersFiled(), c.encounters);
        EXPECT_EQ(site.ConsultLinkageOn(), c.consults);
        EXPECT_EQ(site.InrOrderItem, "5001");
        EXPECT_EQ(site.CbcOrderItem, c.cbcItem);
        EXPECT_EQ(site.AutoPrimaryIndicationCode, c.autoCode);
        EXPECT_DOUBLE_EQ(site.DefaultPillStrength, c.pillStrength);
        EXPECT_FALSE(site.DischargeNoteTitle.isEmpty());
        EXPECT_FALSE(site.ClinicLocation.isEmpty());
        EXPECT_TRUE(site.ReportFolder.endsWith('/'));
        const auto items =
            BuildIndications(Call("10", "QVZTSET INDICS"), site.AutoPrimaryIndicationCode);
        // Checked before items is read through; the second clinic's list is one shorter because
        // its automatic code is left out.
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(items->size(), c.indications);
        // The statistics take the clinic as its first ";" part.
        const ClinicPercentTexts pc = ClinicPercentInGoal(
            site.ClinicName, "400",
            Call("10", "QVZT2 ALLGOAL", {Lit("400"), Lit(StatisticsClinic(c.id))}));
        EXPECT_TRUE(pc.HasResult);
        EXPECT_EQ(pc.Heading, c.percentHeading);
        EXPECT_EQ(pc.Patients, c.notAtGoal);
    }
    // No visit of the second clinic in the last 30 days (the entry in progress does not count):
    // the empty first line still reaches the client.
    const ClinicPercentTexts none = ClinicPercentInGoal(
        "WARFARIN CLINIC NORTH", "30", Call("10", "QVZT2 ALLGOAL", {Lit("30"), Lit("2")}));
    EXPECT_TRUE(none.HasResult);
    EXPECT_EQ(none.Heading, "WARFARIN CLINIC NORTH: No Activity Last 30 days.");
    EXPECT_TRUE(none.Patients.isEmpty());
}

// The header update and the filing list exactly as the client builds them.
QStringList HeaderUpdateList(const QString& dfn, const QString& header, const QStringList& special,
                             const QStringList& risks, const QStringList& people,
                             const QString& bridging, const QStringList& bridgingComments,
                             const QString& clinic) {
    // Nine fields with fixed positions, 0 to 8. A text list is joined with "^" into a single
    // field, so its length does not move those behind it. Position 5 is sent empty, and the clinic
    // comes last.
    return {dfn, header,   special.join('^'),          risks.join('^'), people.join('^'),
            "",  bridging, bridgingComments.join('^'), clinic};
}

TEST_F(ClientAgreement, FiledVisitComesBackThroughTheParsers) {
    // Kept for comparison at the end: some values must have changed through the filing and others
    // must not.
    const Shown before = CheckedStartUp(*this, "10", "100");
    ASSERT_EQ(before.flow.EntryCount(), 40);
    const QString today = Dates::ShortDate(kNow.date()); // "12/22/2026"
    const QDate nextDraw = kNow.date().addDays(14);
    // Date and time are joined with "@", here "1/5/2027@10:30 AM". The profile parser must turn
    // that back into one date-time.
    const QString nextDrawText = Dates::ShortDate(nextDraw) + "@10:30 AM";

    // Header line: 20 pieces as the header update writes them.
    const QStringList header = {"100",        "2.0-3.0",    "A Fib=427.31",
                                nextDrawText, "12/17/2024", "Indefinite",
                                "indefinite", "Y",          "12/19/2024",
                                "1",          "2",          "1",
                                "",           "1",          "",
                                "10",         "",           "",
                                "0",          "0"};
    // Differs from the stored "5 PM", and the risks and people below are one each instead of two.
    // Old values left in place would therefore be noticed.
    const QStringList special = {"Takes warfarin at 6 PM", "Call daughter if no answer"};
    const QStringList risks = {"History of GI bleed 2019"};
    const QStringList people = {"Linda Anderson (daughter)"};
    const QStringList bridging = {"Hold warfarin 5 days before colonoscopy."};
    Call("10", "QVZT1 ADDTOP",
         {NumberedList(HeaderUpdateList("100", header.join('^'), special, risks, people, "1",
                                        bridging, "1"))});

    // The flowsheet entry record and the filing list.
    const QStringList record = {
        today, "",   "2.6",           "Valley Lab|(555) 555-0300|(555) 555-0301",
        "5",   "35", "5|5|5|5|5|5|5", "phone",
        "",    "10", "A Fib",         "2.0-3.0",
        "1"};
    // The last line repeats the next draw in the wording the client adds when it files a visit.
    // All three must come back unchanged and in this order.
    const QStringList comments = {"INR 2.6, no missed doses.", "COMPLEX PATIENT",
                                  "Next draw: " + nextDrawText + " -DC"};
    // The fourth field carries the no-draw days "24" first and the typed HCT "40.5" with its date
    // last. The fifth is the complication. The sixth is the number of comments, 3, so the comments
    // take positions 6 to 8.
    QStringList filing = {"100",
                          record.join('^'),
                          "SAVE",
                          "24^1^^40.5|" + today + "|Valley Lab",
                          "10|" + Dates::ShortDate(kNow.date().addDays(-1)) + "^Minor Bleed^",
                          QString::number(comments.size())};
    filing << comments;
    // Another counted list follows the comments: its length, 1, and then its only line. The count
    // has to be there even when no line follows, in which case it is "0".
    filing << "1"
           << "Take 5 mg every day.";
    Call("10", "QVZT1 COMPTEST", {NumberedList(filing)});

    // The lock of the first start-up is still set, but it belongs to the same user and does not
    // stop this one.
    const Shown after = CheckedStartUp(*this, "10", "100");
    // The flowsheet: one more row, the newest, with the same pieces 3 to 13 (the author is
    // returned as the user's name).
    ASSERT_EQ(after.flow.EntryCount(), 41);
    // Last() is not null here, since the row count was just asserted to be 41.
    const FlowsheetEntry& row = *after.flow.Last();
    EXPECT_EQ(row.InrDate, "12/22/26");
    EXPECT_EQ(row.InrDateValue(), kNow.date());
    const QStringList pieces = {row.Inr,        row.LabText(),   row.PillStrength,
                                row.WeeklyMg,   row.DailyMgText, row.PatientNotice,
                                row.Indication, row.Goal,        row.VisitKindText};
    // at() counts from 0, so at(2) is piece 3. Pieces 9 and 10 are left out: the ninth was filed
    // empty, and the author in the tenth is checked by name below.
    const QStringList filed = {record.at(2),  record.at(3),  record.at(4),
                               record.at(5),  record.at(6),  record.at(7),
                               record.at(10), record.at(11), record.at(12)};
    EXPECT_EQ(pieces, filed);
    EXPECT_EQ(row.Author, "CARTER,DANA");
    EXPECT_EQ(after.flow.LatestRowIndex, 40);
    EXPECT_EQ(row.Comments, comments);
    // The one field "12/21/2026^Minor Bleed^" comes back as two lines, the first with a caption
    // and a two-digit year.
    EXPECT_EQ(row.Complications, QStringList({"Date of complication: 12/21/26", "Minor Bleed"}));
    EXPECT_EQ(row.Cells().Comp, " *");
    // The newest entry is an outside lab: its lab fields and the outside INR reach the header.
    EXPECT_TRUE(after.lastEntry.OutsideLab());
    EXPECT_EQ(after.lastEntry.Location, "Valley Lab");
    EXPECT_EQ(after.lastEntry.LabPhone, "(555) 555-0300");
    EXPECT_EQ(after.lastEntry.LabFax, "(555) 555-0301");
    // The text "5|5|5|5|5|5|5" must split into seven doses, one for each day.
    EXPECT_EQ(after.lastEntry.DailyMg(), QStringList(7, "5"));
    // Only the end is compared, because the outside INRs the record already had stand in front of
    // the new one.
    EXPECT_TRUE(after.flow.OutsideINRQuery.endsWith("^2.6^12/22/26"))
        << after.flow.OutsideINRQuery.toStdString();
    // The typed HCT is the last HCT now.
    EXPECT_EQ(after.hct.Value, "40.5");
    EXPECT_EQ(Dates::StrToDate(after.hct.Date), kNow.date());

    // The profile: pieces 2 to 14 and 18 where the header update put them.
    const Profile& p = after.profile;
    EXPECT_EQ(p.Goal, "2.0-3.0");
    // "A Fib=427.31" went out as one header piece and is split at the "=" into text and code.
    EXPECT_EQ(p.IndicationText, "A Fib");
    EXPECT_EQ(p.IndicationCode, "427.31");
    EXPECT_EQ(p.StoredNextDraw, QDateTime(nextDraw, QTime(10, 30)));
    EXPECT_EQ(p.StartDate, "12/17/2024");
    EXPECT_EQ(p.StopKind, StopDateKind::Indefinite);
    EXPECT_EQ(p.Duration, "indefinite");
    EXPECT_EQ(p.SignedAgreement, "Y");
    EXPECT_EQ(p.OrientationDate, "12/19/2024");
    // Was 0 before the update, so this shows that the header piece was really stored.
    EXPECT_EQ(p.Complexity, 1);
    EXPECT_EQ(p.AnsweringMachinePermission, 2);
    EXPECT_EQ(p.MorningMeds, 1);
    EXPECT_FALSE(p.TempSaved());
    EXPECT_EQ(p.FeeBasis, 1);
    // Not part of the update: the stored expiry dates stay.
    EXPECT_EQ(p.FeeBasisExpiry, before.profile.FeeBasisExpiry);
    EXPECT_EQ(p.StandingOrderExpiry, before.profile.StandingOrderExpiry);
    EXPECT_EQ(p.Reminder, ReminderState::None);
    // Replaces the earlier "35". It came with the filing and not with the header update.
    EXPECT_EQ(p.NoDrawDays, "24");
    EXPECT_EQ(NoDrawLabel(p.NoDrawDays), " Tues Thur");
    EXPECT_EQ(p.SpecialInstructions, special);
    EXPECT_EQ(p.Risks, risks);
    EXPECT_EQ(p.People, people);
    EXPECT_TRUE(p.BridgingEligible);
    EXPECT_EQ(p.BridgingComments, bridging);
    // The filed visit is complex: the stable figure leaves it out, the show rate counts it.
    EXPECT_EQ(after.percent.Denom, before.percent.Denom);
    // One more than the 40 visits counted before the filing.
    EXPECT_EQ(after.showRate.PctOfVisits, "of 41 visits:");
}

TEST_F(ClientAgreement, NewPatientsFirstVisitMakesTheRecord) {
    const Shown before = CheckedStartUp(*this, "10", "101");
    // Fatal, because with a record already there the test would not show how a first visit creates
    // one.
    ASSERT_TRUE(before.isNew);
    const QString today = Dates::ShortDate(kNow.date());
    const QString nextDraw = Dates::ShortDate(kNow.date().addDays(7));
    // Chosen for the patient: the other clinic, which files no encounters.
    Call("10", "QVZT1 PTENTER", {Lit("101")});
    // The same 20 pieces as in the test above, written as one string. Here there is no stop date
    // but a duration of 90, and the next draw has no time, so only its date is compared later.
    const QString header = "101^2.0-3.0^A Fib=427.31^" + nextDraw + "^" + today + "^^90^N^" +
                           today + "^0^1^0^^0^^10^^^0^0";
    Call("10", "QVZT1 ADDTOP",
         {NumberedList({"101", header, "Home Phone: (555) 555-0177;  Work Phone:", "", "", "", "0",
                        "", "2"})});
    // The visit takes its date and value from the newest lab INR, 1.1 of 12/19/26, as read at
    // start-up. That 1.1 is looked for in the flowsheet afterwards.
    QStringList filing = {"101",
                          before.last.Date + "^^" + before.last.Value +
                              "^KovanMC^5^35^5|5|5|5|5|5|5^phone^^10^A Fib^2.0-3.0^0",
                          "SAVE",
                          "^2^^",
                          "",
                          "2",
                          "Started warfarin 5 mg daily.",
                          "Next draw: " + nextDraw + " -DC",
                          "0"};
    Call("10", "QVZT1 COMPTEST", {NumberedList(filing)});

    const Shown after = CheckedStartUp(*this, "10", "101");
    EXPECT_FALSE(after.isNew);
    // Before the visit this patient was answered with the first clinic, so the choice of the other
    // one has to come from the calls above.
    EXPECT_EQ(after.patient.ClinicId, "2;WARFARIN CLINIC NORTH");
    EXPECT_EQ(after.site.ClinicName, "WARFARIN CLINIC NORTH");
    EXPECT_EQ(after.profile.Goal, "2.0-3.0");
    EXPECT_EQ(after.profile.Complexity, 0);
    EXPECT_EQ(after.profile.SignedAgreement, "N");
    EXPECT_EQ(after.profile.StoredNextDraw.date(), kNow.date().addDays(7));
    EXPECT_EQ(after.profile.SpecialInstructions,
              QStringList{"Home Phone: (555) 555-0177;  Work Phone:"});
    EXPECT_TRUE(after.lockHolder.isEmpty());
    ASSERT_EQ(after.flow.EntryCount(), 1);
    EXPECT_EQ(after.flow.Entries.at(0).Inr, "1.1");
    EXPECT_EQ(after.flow.Entries.at(0).Comments.last(), "Next draw: " + nextDraw + " -DC");
    // The only value, 1.1, lies below the goal 2.0-3.0, so 0 of 1 are in goal, while the show rate
    // below is 100% as the one visit was kept.
    EXPECT_EQ(after.percent.PCgoal + " " + after.percent.Denom, "0% of 1 INR values:");
    EXPECT_EQ(after.showRate.RSR, "100%");
}

TEST_F(ClientAgreement, TemporarySaveIsResumedAndThenReplaced) {
    const QString today = Dates::ShortDate(kNow.date());
    const QString record = today + "^^2.9^KovanMC^2.5^35^5|5|5|5|5|5|5^by phone^^11^DVT^2.0-3.0^2";
    const QStringList comments = {"Restarted after the antibiotic.", "ENTRY IN PROGRESS - eb"};
    // The third field decides between a temporary and a final filing. With the two comments
    // appended, the list is patient, record, action, two fields, "2", the comments at 6 and 7, and
    // "0" at 8.
    QStringList filing = {"102", record, "TEMPSAVE", "^2^^", "", "2"};
    filing << comments << "0";
    Call("11", "QVZT1 COMPTEST", {NumberedList(filing)});

    const Shown resumed = CheckedStartUp(*this, "11", "102");
    EXPECT_TRUE(resumed.profile.TempSaved());
    EXPECT_EQ(resumed.flow.EntryCount(), 9); // the entry in progress was replaced
    ASSERT_TRUE(resumed.resumed.has_value());
    // The last piece of the record filed above.
    EXPECT_EQ(resumed.resumed->VisitKind, 2);
    // The progress note at the end of the comments comes back as an empty line; the patient's
    // comment before it is untouched.
    EXPECT_EQ(resumed.resumed->Comments, QStringList({"Restarted after the antibiotic.", ""}));
    EXPECT_EQ(resumed.resumed->PatientNotice, "by phone");

    // The same list is sent once more with only two fields changed: the action, and at position 7
    // the progress note, which gives way to the next draw line.
    filing[2] = "SAVE";
    filing[7] = "Next draw: 1/5/2027 -EB";
    Call("11", "QVZT1 COMPTEST", {NumberedList(filing)});
    const Shown completed = CheckedStartUp(*this, "11", "102");
    EXPECT_FALSE(completed.profile.TempSaved());
    EXPECT_FALSE(completed.resumed.has_value());
    // Still nine and not ten: the final filing takes the place of the temporary entry. The newest
    // row is therefore at index 8 and must end with the new comment.
    EXPECT_EQ(completed.flow.EntryCount(), 9);
    EXPECT_EQ(completed.flow.Entries.at(8).Comments.last(), "Next draw: 1/5/2027 -EB");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
