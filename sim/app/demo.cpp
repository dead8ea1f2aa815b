// The demonstration site of the training server. Dates are relative to the day it is created.

#include "demo.h"

#include "appcommon.h"
#include "settings.h"
#include "store.h"
#include "users.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace sim {
namespace {

using app::DateText;
using app::Iso;

// Clinic identifiers have the form "key;name". The clinics and patients tables store the whole
// text, while records and entries store only the key that ClinicKey cuts out, here "1". The
// appointment insert in AddAnderson writes that key as a literal, so a changed key must be changed
// there too.
const QString kClinic1 = "1;COUMADIN CLINIC";
const QString kClinic2 = "2;WARFARIN CLINIC NORTH";
// AddVisit compares a visit's location with this text to decide whether to file a lab result. The
// prepared entry insert in AddScalePatients repeats it as an SQL literal.
const QString kKovan = "KovanMC";
const QString kOutsideLab = "Valley Lab|(555) 555-0300|(555) 555-0301";

// Negative offsets lie in the past: Day(-180) is 180 days before today.
QDate Day(int offset) {
    return app::Today().addDays(offset);
}

void AddClinics(Store& s) {
    // Each list becomes one "^" text, so the place of an item in its list is its piece number.
    // Empty strings hold places open, and inserting an item would shift all later pieces. The
    // first item of l1 also fills the name column, so l1 must not be empty.
    auto add = [&](const QString& id, int seq, const QStringList& l1, const QStringList& l2,
                   const QStringList& l3) {
        s.Exec("INSERT INTO clinics(id, name, line1, line2, line3, seq) VALUES (?, ?, ?, ?, ?, ?)",
               {id, l1.at(0), l1.join('^'), l2.join('^'), l3.join('^'), seq});
    };
    // Appointment times on, encounters filed, consult linkage on.
    add(kClinic1, 1,
        {"COUMADIN CLINIC", "", "", "1001", "1002", "1003", "99441", "99212", "99442", "99078",
         "99201", "1", "1", "99444", "", "Kovan Medical Center", "1200 Harbor Road",
         "Kovan, WA 98001"},
        {"Dana Carter, PharmD", "Clinical Pharmacist Practitioner", "Kovan Anticoagulation Clinic",
         "(555) 555-0100|(555) 555-0101", "KOVAN MEDICAL CENTER ANTICOAGULATION CLINIC", "5", "1",
         "1-800-555-0199"},
        {"32|33|34", "5001|5002", "", "", "ANTICOAG-ENC", "ANTICOAGULATION", "", "", "", ""});
    // Encounters not filed, an automatic primary indication, no CBC order item, letters say
    // "in the morning".
    add(kClinic2, 2,
        {"WARFARIN CLINIC NORTH", "", "", "2001", "2002", "2003", "99441", "99212", "99442",
         "99078", "99201", "0", "0", "99444", "", "Kovan North Clinic", "88 Ridge Avenue",
         "Kovan, WA 98005"},
        {"Ellen Baker, RN", "Anticoagulation Nurse", "Kovan North Warfarin Clinic",
         "(555) 555-0200|(555) 555-0201", "KOVAN NORTH WARFARIN CLINIC", "2.5", "2",
         "1-800-555-0299"},
        {"42|43|44", "5001|0", "", "", "", "", "", "", "V58.83",
         "Encounter for Therapeutic Drug Monitoring (V58.83)"});

    // Record headers store an indication as "text=code", for example "DVT=453.40", so the headers
    // built in AddPatients have to agree with these pairs. The last pair is the one the second
    // clinic names in its third line. The numbering from 1 follows the order written here.
    const QList<QPair<QString, QString>> indications = {
        {"A Fib", "427.31"},
        {"A Flutter", "427.32"},
        {"CVA", "434.91"},
        {"DVT", "453.40"},
        {"Hypercoag state", "289.81"},
        {"PE", "415.19"},
        {"TIA", "435.9"},
        {"Valve-tissue", "V42.2"},
        {"Valve-Mech", "V43.3"},
        {"Encounter for Therapeutic Drug Monitoring (V58.83)", "V58.83"}};
    int seq = 1;
    for (const auto& [text, code] : indications)
        s.Exec("INSERT INTO indications(seq, text, code) VALUES (?, ?, ?)", {seq++, text, code});
    // These two item numbers are the ones the clinics name in the second piece of their third
    // line, "5001|5002" and "5001|0".
    s.Exec("INSERT INTO order_items(item, name) VALUES ('5001', 'PROTIME/INR')");
    s.Exec("INSERT INTO order_items(item, name) VALUES ('5002', 'CBC')");
    // The title numbers are pieces 4 to 6 of each clinic's first line: 1001 to 1003 for the first
    // clinic and 2001 to 2003 for the second. Renumbering a title means changing the clinic line
    // as well.
    const QList<QPair<QString, QString>> titles = {
        {"1001", "ANTICOAGULATION INTAKE NOTE"},    {"1002", "ANTICOAGULATION INTERIM NOTE"},
        {"1003", "ANTICOAGULATION DISCHARGE NOTE"}, {"2001", "WARFARIN CLINIC INTAKE"},
        {"2002", "WARFARIN CLINIC VISIT"},          {"2003", "WARFARIN CLINIC DISCHARGE"}};
    for (const auto& [ien, name] : titles)
        s.Exec("INSERT INTO note_titles(ien, name, cosign) VALUES (?, ?, 1)", {ien, name});
}

// AddPatients fills this by position with braces, so the order of the fields is part of the
// contract. Most of them are QString, and two swapped values would still compile.
struct PatientSpec {
    QString dfn, name, sex;
    QDate dob;
    QString ssn, clinic;
    QStringList address; // street 1..3, city, state, zip
    QString bad = "0", type;
    QString home, work;
};

// value() yields an empty string for an address entry that is not there, so a short address list
// is accepted. The last two columns get the same neutral text for everybody; AddAnderson replaces
// them for its own patient.
void AddPatient(Store& s, const PatientSpec& p) {
    s.Exec("INSERT INTO patients(dfn, name, sex, dob, ssn, clinic_id, street1, street2, street3, "
           "city, state, zip, bad_address, address_type, home_phone, work_phone, sc_summary, "
           "sc_questions) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {p.dfn, p.name, p.sex, Iso(p.dob), p.ssn, p.clinic, p.address.value(0),
            p.address.value(1), p.address.value(2), p.address.value(3), p.address.value(4),
            p.address.value(5), p.bad, p.type, p.home, p.work,
            "Service Connected: NO\nRated Disabilities: NONE STATED",
            "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"});
}

// The 20 header pieces of a record.
struct Header {
    // The defaults describe an ordinary open-ended record, so callers set only what differs. The
    // next date, start, orientation, fee expiry, order expiry and reminder date start out empty.
    QString goal = "2.0-3.0", indication = "A Fib=427.31", next, start, stop = "Indefinite",
            duration = "indefinite", agreement = "Y", orientation, complexity = "0", machine = "2",
            amMeds = "0", fee = "0", feeExpiry, provider = "10", orderExpiry, reminderDate;
    // The order of this list is the stored format: dfn is piece 1, next is piece 4, provider is
    // piece 16. Piece 13 is left empty and the last two are fixed at "0". The result has 20
    // pieces, and HeaderPieces adds an empty one when it reads them back.
    QString Line(const QString& dfn) const {
        return QStringList{dfn,      goal,        indication,   next,        start,
                           stop,     duration,    agreement,    orientation, complexity,
                           machine,  amMeds,      "",           fee,         feeExpiry,
                           provider, orderExpiry, reminderDate, "0",         "0"}
            .join('^');
    }
};

void AddRecord(Store& s, const QString& dfn, const Header& h, const QString& clinic,
               const QStringList& special = {}, const QStringList& risks = {},
               const QStringList& people = {}, const QStringList& reminder = {},
               const QString& bridging = "0", const QStringList& bridgingComments = {},
               const QString& noDraw = {}) {
    // Each list is stored as one "^" text in its own column, so an omitted list becomes an empty
    // string. The creation date is today, even for records whose header carries a start date far
    // in the past.
    s.Exec("INSERT INTO records(dfn, header, special, risks, people, reminder, bridging, "
           "bridging_comments, clinic, no_draw, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {dfn, h.Line(dfn), special.join('^'), risks.join('^'), people.join('^'),
            reminder.join('^'), bridging, bridgingComments.join('^'), app::ClinicKey(clinic),
            noDraw, Iso(app::Today())});
}

// The defaults are one consistent dose plan: six days of 5 and one of 2.5 add up to the twd of
// 32.5. Code that changes daily must change twd with it, as the callers do with seven times 5 and
// 35.
struct Visit {
    QDate date;
    QString inr, location = kKovan, ps = "5", twd = "32.5", daily = "5|5|5|5|5|5|2.5", notice,
                 author = "10", indication = "A Fib", goal = "2.0-3.0", kind = "0", state = "SAVE";
    QStringList comments, complications;
    int complex = 0, code = 0;
};

// Writes one visit as an entries row, its numbered text lines and, where it applies, a matching
// lab result, then returns the id of the entry. The filing time is 10:00 on the day of the visit.
qint64 AddVisit(Store& s, const QString& dfn, const QString& clinic, const Visit& v) {
    s.Exec(
        "INSERT INTO entries(dfn, entry_date, inr, location, pill_strength, twd, daily, "
        "notice, author, indication, goal, visit_kind, state, complex, clinic, "
        "complication_code, filed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {dfn, Iso(v.date), v.inr, v.location, v.ps, v.twd, v.daily, v.notice, v.author,
         v.indication, v.goal, v.kind, v.state, v.complex, app::ClinicKey(clinic), v.code,
         QDateTime(v.date, QTime(10, 0)).toString(Qt::ISODate)});
    // Must be read before the text lines are inserted, because each further insert on this
    // connection replaces the last row id.
    qint64 id = s.Scalar("SELECT last_insert_rowid()").toLongLong();
    // Numbering starts at 1 for each kind, so comments (C) and complications (K) of the same entry
    // are counted separately.
    auto lines = [&](const QString& kind, const QStringList& texts) {
        for (int i = 0; i < texts.size(); ++i)
            s.Exec("INSERT INTO entry_lines(entry_id, kind, seq, text) VALUES (?, ?, ?, ?)",
                   {id, kind, i + 1, texts.at(i)});
    };
    lines("C", v.comments);
    lines("K", v.complications);
    // A visit without an INR and a visit drawn at the outside laboratory both leave the labs table
    // alone, so for those the entry is the only trace.
    if (v.location == kKovan && !v.inr.isEmpty())
        s.Exec("INSERT INTO labs(dfn, test, value, taken, test_name) VALUES (?, 'INR', ?, ?, "
               "'PT/INR')",
               {dfn, v.inr, Iso(v.date)});
    return id;
}

// For results that do not come from AddVisit. The value is text, which is how a reading such as
// "<1.0" can be stored.
void AddLab(Store& s, const QString& dfn, const QString& test, const QString& value, const QDate& d,
            const QString& name) {
    s.Exec("INSERT INTO labs(dfn, test, value, taken, test_name) VALUES (?, ?, ?, ?, ?)",
           {dfn, test, value, Iso(d), name});
}

// Two years of visits for the established patient.
void AddAnderson(Store& s) {
    const QString dfn = "100";
    // The 18 values are reused in turn over the 40 visits, so visit 18 starts again at 2.4.
    const QStringList inrs = {"2.4", "2.8", "3.4", "2.2", "1.8", "2.5", "2.9", "2.6", "3.1",
                              "2.3", "2.7", "4.2", "2.0", "2.5", "2.6", "1.6", "2.4", "2.8"};
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        Visit v;
        // Visits are 18 days apart, from 730 days ago to 28 days ago (-730 + 39 * 18). The next
        // draw date written in the comments is therefore the date of the following visit.
        v.date = Day(-730 + i * 18);
        v.inr = inrs.at(i % inrs.size());
        v.notice = i % 3 == 0 ? "phone" : "in person";
        // Every fourth visit, starting with the one at index 3, belongs to user 11. The stamp
        // below has to match the initials AddUsers gives to users 10 and 11.
        v.author = i % 4 == 3 ? "11" : "10";
        QDate next = v.date.addDays(18);
        QString stamp = v.author == "10" ? "DC" : "EB";
        v.comments = {"INR " + v.inr + ", no missed doses, no bleeding.",
                      "Next draw: " + DateText(next) + "@10:30 -" + stamp};
        v.kind = QString::number(i % 5 == 4 ? 1 : 0);
        // The missed visit, 604 days ago. It comes after the general assignments because it
        // overrides them, and clearing the INR also keeps AddVisit from filing a lab result for
        // that day.
        if (i == 7) {
            v.inr = "";
            v.kind = "3";
            v.comments = {"Patient did not come for the scheduled draw.",
                          "Missed Appt; return: " + DateText(next) + "@10:30 -DC"};
        }
        // Complication lines come in a fixed shape: a line with the date, the name of the event,
        // then free text marked "C:". The event is dated two days before the visit that reports
        // it.
        if (i == 12) {
            v.code = 10;
            v.complications = {"Date of complication: " + DateText(v.date.addDays(-2)),
                               "Minor Bleed", "C:Gum bleeding after dental cleaning"};
        }
        // The second complication visit, 280 days ago, with the event five days earlier. It also
        // sets the complex flag and puts the matching line in front of the comments.
        if (i == 25) {
            v.code = 100;
            v.complications = {"Date of complication: " + DateText(v.date.addDays(-5)),
                               "Thrombotic event", "C:Calf pain, DVT ruled out by ultrasound"};
            v.complex = 1;
            v.comments.prepend("COMPLEX PATIENT");
        }
        if (i == 30) {
            // The stamp is inserted at index 1 and then swapped with the line after it. The
            // comments end up as the INR line, the next draw line and the edit stamp, in that
            // order.
            v.comments.insert(1, "Edited by: DC - " + DateText(v.date.addDays(1)) + " 9:12:00 AM");
            std::swap(v.comments[1], v.comments[2]);
        }
        // Index 36, 82 days ago. Because the location is not kKovan, AddVisit files no lab result
        // for this draw.
        if (i == count - 4) {
            v.location = kOutsideLab;
            v.comments.prepend("Drawn at Valley Lab while visiting family.");
        }
        // The comma operators put all three assignments under the one condition, so the pill
        // strength, the daily doses and their sum of 35 change together.
        if (i == 20) v.ps = "2.5", v.daily = "5|5|5|5|5|5|5", v.twd = "35";
        AddVisit(s, dfn, kClinic1, v);
    }
    // Today's result has no visit yet, as the last entry is 28 days old. The "<1.0" result lies 30
    // days before the first visit and gives the history a value that is not a plain number.
    AddLab(s, dfn, "INR", "3.4", Day(0), "PT/INR");
    AddLab(s, dfn, "INR", "<1.0", Day(-760), "PT/INR");
    AddLab(s, dfn, "HCT", "38.5", Day(-40), "HCT");
    AddLab(s, dfn, "HCT", "39.1", Day(-10), "HCT");

    Header h;
    // Agrees with the appointment row inserted below, which is also for today at 10:30.
    h.next = DateText(Day(0)) + "@10:30";
    h.start = DateText(Day(-735));
    h.orientation = DateText(Day(-733));
    h.amMeds = "1";
    h.fee = "1";
    h.feeExpiry = DateText(Day(180));
    h.orderExpiry = DateText(Day(90));
    // The arguments after the clinic are positional: special notes, risks, people, an empty
    // reminder list, the bridging flag "1", its comments and the no_draw value "35".
    AddRecord(s, dfn, h, kClinic1, {"Takes warfarin at 5 PM", "Call daughter if no answer"},
              {"History of GI bleed 2019", "Age over 75"},
              {"Robert Anderson (husband)", "Linda Anderson (daughter)"}, {}, "1",
              {"Hold warfarin 5 days before colonoscopy.",
               "Enoxaparin 1 mg/kg twice a day, last dose 24 hours before the procedure."},
              "35");
    // The '1' is the key part of kClinic1, which is what AppointmentMatch compares with. With this
    // row it returns today's date at 10:30 and location 32 for the patient.
    s.Exec("INSERT INTO appointments(dfn, clinic, at, location) VALUES (?, '1', ?, '32')",
           {dfn, QDateTime(Day(0), QTime(10, 30)).toString(Qt::ISODate)});
    // An update rather than an insert, so AddPatient must already have written the row; otherwise
    // this would change nothing. It keeps the form of eight ";" parts and sets the first, fifth
    // and seventh to "1^0".
    s.Exec("UPDATE patients SET sc_summary = ?, sc_questions = ? WHERE dfn = ?",
           {"Service Connected: 30%\nRated Disabilities:\n  Knee condition (20%)\n"
            "  Tinnitus (10%)",
            "1^0;0^0;0^0;0^0;1^0;0^0;1^0;0^0", dfn});
}

// The visits carry the record's indication and goal; by default the clinic's usual ones.
void AddShortHistory(Store& s, const QString& dfn, const QString& clinic, int firstDay, int n,
                     int step, const QString& author, const QString& indication = {},
                     const QString& goal = "2.0-3.0") {
    // Six values used in turn; a history of eight visits returns to 2.1 and 2.6 for its last two.
    const QStringList inrs = {"2.1", "2.6", "3.2", "2.4", "1.9", "2.7"};
    for (int i = 0; i < n; ++i) {
        Visit v;
        v.date = Day(firstDay + i * step);
        v.inr = inrs.at(i % inrs.size());
        v.author = author;
        // An indication passed in wins. Without one the second clinic gets "DVT" and any other
        // clinic "A Fib", which has to suit the indication in the patient's record header.
        v.indication = !indication.isEmpty() ? indication : clinic == kClinic2 ? "DVT" : "A Fib";
        v.goal = goal;
        v.comments = {"Stable, no changes in medications.",
                      "Next draw: " + DateText(v.date.addDays(step)) + " -" +
                          (author == "11" ? "EB" : "DC")};
        AddVisit(s, dfn, clinic, v);
    }
}

// Each patient sets up a different situation for the workstation to show. The patient row comes
// first, then the visits and the record that carry its dfn. The braces around the later parts give
// each patient its own h, so no header value leaks from one to the next.
void AddPatients(Store& s) {
    AddPatient(s, {"100",
                   "ANDERSON,MARY ELLEN",
                   "F",
                   QDate(1948, 3, 14),
                   "666123456",
                   kClinic1,
                   {"1421 Alder Street", "Apt 3B", "", "Kovan", "WA", "98001"},
                   "0",
                   "",
                   "(555) 555-0142",
                   "(555) 555-0143"});
    AddAnderson(s);

    // This patient has lab results and two consults but no visits and no record, so RecordExists
    // is false until something such as EnsureRecord creates the record.
    AddPatient(s, {"101",
                   "BROWN,THOMAS",
                   "M",
                   QDate(1955, 7, 2),
                   "666234567",
                   kClinic1,
                   {"77 Birch Lane", "", "", "Kovan", "WA", "98002"},
                   "0",
                   "",
                   "(555) 555-0177",
                   ""});
    AddLab(s, "101", "INR", "1.1", Day(-3), "PT/INR");
    AddLab(s, "101", "HGB", "13.2", Day(-3), "HEMOGLOBIN");
    s.Exec("INSERT INTO consults(id, dfn, requested, service, text) VALUES ('7001', '101', ?, "
           "'ANTICOAGULATION', 'New atrial fibrillation, start warfarin')",
           {Iso(Day(-5))});
    s.Exec("INSERT INTO consults(id, dfn, requested, service, text) VALUES ('7002', '101', ?, "
           "'ANTICOAGULATION', 'INR monitoring after discharge')",
           {Iso(Day(-2))});

    AddPatient(s, {"102",
                   "CLARK,SUSAN",
                   "F",
                   QDate(1962, 11, 23),
                   "666345678",
                   kClinic2,
                   {"5 Cedar Court", "", "", "Kovan", "WA", "98005"},
                   "0",
                   "",
                   "(555) 555-0155",
                   "(555) 555-0156"});
    // Eight visits 21 days apart, the last one 33 days ago (-180 + 7 * 21). Today's entry is added
    // separately below.
    AddShortHistory(s, "102", kClinic2, -180, 8, 21, "11");
    {
        // An entry begun today and not finished: the state is TEMPSAVE instead of the default
        // SAVE, and the closing comment line says so with the author's initials. The seven doses
        // of 5 match the twd of 35.
        Visit v;
        v.date = Day(0);
        v.inr = "2.8";
        v.author = "11";
        v.indication = "DVT";
        v.ps = "2.5";
        v.daily = "5|5|5|5|5|5|5";
        v.twd = "35";
        v.notice = "in person";
        v.state = "TEMPSAVE";
        v.comments = {"Patient reports a new antibiotic, recheck in one week.",
                      "ENTRY IN PROGRESS - eb"};
        AddVisit(s, "102", kClinic2, v);
        Header h;
        h.indication = "DVT=453.40";
        h.next = DateText(Day(0));
        h.start = DateText(Day(-200));
        h.orientation = DateText(Day(-199));
        // The limited duration replaces the default "indefinite", so the default stop text
        // "Indefinite" has to be cleared as well.
        h.duration = "180";
        h.stop = "";
        h.provider = "11";
        AddRecord(s, "102", h, kClinic2, {"Hard of hearing, speak slowly"});
        AddLab(s, "102", "INR", "2.8", Day(0), "PT/INR");
    }

    AddPatient(s, {"103",
                   "DAVIS,ROBERT",
                   "M",
                   QDate(1940, 1, 9),
                   "666456789",
                   kClinic1,
                   {"310 Dogwood Drive", "", "", "Kovan", "WA", "98003"},
                   "0",
                   "",
                   "(555) 555-0110",
                   ""});
    // Ten visits 28 days apart, ending 148 days ago. The header below marks the record "Inactive"
    // and leaves the next date empty, so this is a history with nothing due.
    AddShortHistory(s, "103", kClinic1, -400, 10, 28, "10");
    {
        Header h;
        h.complexity = "2";
        h.stop = "Inactive";
        h.start = DateText(Day(-420));
        h.orientation = DateText(Day(-419));
        h.duration = "365";
        AddRecord(s, "103", h, kClinic1);
    }

    AddPatient(s, {"104",
                   "EVANS,LINDA",
                   "F",
                   QDate(1958, 5, 30),
                   "666567890",
                   kClinic1,
                   {"9 Elm Street", "", "", "Kovan", "WA", "98001"},
                   "0",
                   "",
                   "(555) 555-0104",
                   ""});
    // The indication is passed because the clinic default would be "A Fib", while the record
    // header below says "PE=415.19".
    AddShortHistory(s, "104", kClinic1, -120, 6, 21, "10", "PE");
    {
        Header h;
        h.next = DateText(Day(12)) + "@14:00";
        h.start = DateText(Day(-125));
        h.orientation = DateText(Day(-124));
        h.indication = "PE=415.19";
        AddRecord(s, "104", h, kClinic1);
    }
    // The record is held by user 11 since 08:05 today, so opening it as another user meets an
    // existing lock. AddUsers creates that user only afterwards, in the same transaction.
    s.Exec("INSERT INTO locks(dfn, duz, since) VALUES ('104', '11', ?)",
           {QDateTime(Day(0), QTime(8, 5)).toString(Qt::ISODate)});

    // The patient with a flagged address: bad is "1" and a type is given, where the others have
    // "0" and an empty type.
    AddPatient(s, {"105",
                   "FOSTER,JAMES",
                   "M",
                   QDate(1950, 9, 17),
                   "666678901",
                   kClinic2,
                   {"c/o Sunrise Motel", "Room 12", "400 Highway 9", "Kovan", "WA", "98007"},
                   "1",
                   ".121",
                   "(555) 555-0105",
                   ""});
    AddShortHistory(s, "105", kClinic2, -200, 6, 28, "11");
    {
        Header h;
        // The next date has already passed. The last visit was 60 days ago (-200 + 5 * 28) and the
        // draw was due five days later, with no visit since.
        h.next = DateText(Day(-55));
        h.start = DateText(Day(-210));
        h.orientation = DateText(Day(-209));
        h.indication = "DVT=453.40";
        h.machine = "1";
        h.agreement = "N";
        h.complexity = "1";
        h.provider = "11";
        AddRecord(s, "105", h, kClinic2, {}, {"Unstable housing"});
    }

    AddPatient(s, {"106",
                   "GARCIA,MARIA",
                   "F",
                   QDate(1966, 2, 11),
                   "666789012",
                   kClinic1,
                   {"62 Fir Road", "", "", "Kovan", "WA", "98004"},
                   "0",
                   "",
                   "(555) 555-0106",
                   "(555) 555-0107"});
    // Goal and indication both differ from the defaults and are given twice, here for the visits
    // and below for the header; the two places must stay equal. The last visit was 6 days ago, so
    // the 21-day step leads to the next date, 15 days ahead.
    AddShortHistory(s, "106", kClinic1, -90, 5, 21, "10", "Valve-Mech", "2.5-3.5");
    {
        Header h;
        h.next = DateText(Day(15)) + "@09:00";
        h.start = DateText(Day(-95));
        h.orientation = DateText(Day(-94));
        h.indication = "Valve-Mech=V43.3";
        h.goal = "2.5-3.5";
        // Yesterday's date, so the reminder is already past when the site is created. Its text is
        // the last list passed to AddRecord.
        h.reminderDate = DateText(Day(-1));
        AddRecord(s, "106", h, kClinic1, {}, {}, {},
                  {"Check CBC results from hematology", "Ask about upcoming dental work"});
    }
}

Division Kovan(bool isDefault = true) {
    return {"500", "KOVAN MEDICAL CENTER", "500", isDefault};
}

void AddUsers(Store& s) {
    const QStringList ctx = {kAnticoagContext};
    // Takes the spec by value so that the default division can be filled in without changing the
    // caller's copy. A user who names divisions keeps exactly those.
    auto user = [&](UserSpec u) {
        if (u.divisions.isEmpty()) u.divisions = {Kovan()};
        users::Add(s, u);
    };
    // User 10 is the default author of Visit and the default provider of Header, and the initials
    // are the "DC" written in the visit comments. Changing either here would leave those texts
    // pointing elsewhere.
    UserSpec pharm;
    pharm.duz = "10";
    pharm.name = "CARTER,DANA";
    pharm.initials = "DC";
    pharm.title = "PHARMACIST";
    pharm.accessCode = "PHARM1";
    pharm.verifyCode = "COUMADIN1";
    pharm.esigCode = "SIGN1";
    pharm.isProvider = true;
    pharm.selectedPatient = "100";
    pharm.keys = {"KLPROGMODE", "QVES", "PROVIDER"};
    pharm.contexts = ctx;
    user(pharm);

    // Neither marked as provider nor given the PROVIDER key. The default cosigner is user 20, the
    // first entry of the provider list below.
    UserSpec nurse;
    nurse.duz = "11";
    nurse.name = "BAKER,ELLEN";
    nurse.initials = "EB";
    nurse.title = "NURSE";
    nurse.accessCode = "NURSE1";
    nurse.verifyCode = "HEPARIN1";
    nurse.esigCode = "SIGN2";
    nurse.defaultCosigner = "20";
    nurse.selectedPatient = "102";
    nurse.keys = {"QVELSE"};
    nurse.contexts = ctx;
    user(nurse);

    // Each row holds, in order, the duz, name, initials, access code and verify code that the loop
    // reads by index.
    const QList<QStringList> providers = {{"20", "ADAMS,JOHN", "JA", "ADAMS1", "PROVIDER1"},
                                          {"21", "NGUYEN,LINH", "LN", "NGUYEN1", "PROVIDER2"},
                                          {"22", "SMITH,ROBERT", "RS", "SMITH1", "PROVIDER3"}};
    for (const QStringList& p : providers) {
        UserSpec u;
        u.duz = p.at(0);
        u.name = p.at(1);
        u.initials = p.at(2);
        u.title = "PHYSICIAN";
        u.accessCode = p.at(3);
        u.verifyCode = p.at(4);
        u.esigCode = "SIGN" + p.at(0);
        u.isProvider = true;
        u.keys = {"PROVIDER"};
        u.contexts = ctx;
        u.selectedPatient = "106";
        user(u);
    }

    UserSpec multi;
    multi.duz = "30";
    multi.name = "MORGAN,PAT";
    multi.initials = "PM";
    multi.title = "PHARMACIST";
    multi.accessCode = "MULTI1";
    multi.verifyCode = "DIVISION1";
    multi.esigCode = "SIGN30";
    multi.keys = {"QVES"};
    multi.contexts = ctx;
    multi.selectedPatient = "105";
    // The only user with more than one division. One of the three is marked as the default.
    multi.divisions = {Kovan(true),
                       {"501", "KOVAN NORTH CBOC", "501", false},
                       {"502", "KOVAN EAST CBOC", "502", false}};
    user(multi);

    UserSpec expired;
    expired.duz = "31";
    expired.name = "OLSEN,CHRIS";
    expired.initials = "CO";
    expired.title = "PHARMACIST";
    expired.accessCode = "EXPIRED1";
    expired.verifyCode = "OLDCODE1";
    // Apart from this flag the user is set up with keys and a context like the others, so the
    // expired verify code is the one thing that stands out at sign-on.
    expired.verifyExpired = true;
    expired.keys = {"QVES"};
    expired.contexts = ctx;
    expired.selectedPatient = "101";
    user(expired);

    // The server refuses this user's sign-on.
    UserSpec refused;
    refused.duz = "32";
    refused.name = "REED,JORDAN";
    refused.initials = "JR";
    refused.title = "CLERK";
    refused.accessCode = "REFUSED1";
    refused.verifyCode = "REFUSED1";
    refused.signonRefused = true;
    refused.contexts = ctx;
    refused.selectedPatient = "100";
    user(refused);

    // Signs on, but may not open the anticoagulation context.
    UserSpec noContext;
    // The contexts list is left unset for this user, which is the difference from the refused user
    // above, who has the context but also the refusal flag.
    noContext.duz = "33";
    noContext.name = "PRICE,AVERY";
    noContext.initials = "AP";
    noContext.title = "CLERK";
    noContext.accessCode = "NOCONTEXT1";
    noContext.verifyCode = "NOCONTEXT1";
    noContext.selectedPatient = "100";
    user(noContext);
}

} // namespace

// Builds the whole site in one Transaction call. The dfn and duz values are fixed, so it expects a
// store that does not hold them yet. Visits, records and the lock name users by number before
// AddUsers runs, so those numbers must match the ones given there.
void CreateDemoSite(Store& store) {
    store.Transaction([&] {
        AddClinics(store);
        AddPatients(store);
        AddUsers(store);
    });
}

// Adds n users for load runs, all with the same keys, context and division. Zero or a negative n
// does nothing.
void AddScaleUsers(Store& store, int n) {
    if (n <= 0) return;
    store.Transaction([&] {
        // The setting is lowered to 1 while the users are added and put back at the end. Saving,
        // changing and restoring it all happen inside the same transaction as the inserts.
        const QString cost = settings::Get(store, "signon.hash-cost");
        settings::Set(store, "signon.hash-cost", "1");
        // Generated users are numbered from 1000 upwards, out of reach of the demo users'
        // two-digit numbers. With none present the coalesce gives 999 + 1 = 1000; a later run
        // continues after the highest number, so names and codes built from it do not repeat.
        const int first = store
                              .Scalar("SELECT coalesce(max(CAST(duz AS INTEGER)), 999) + 1 FROM "
                                      "users WHERE CAST(duz AS INTEGER) >= 1000")
                              .toInt();
        for (int i = 0; i < n; ++i) {
            const QString number = QString::number(first + i);
            UserSpec u;
            u.duz = number;
            u.name = QStringLiteral("LOAD,USER %1").arg(number);
            u.initials = "LU";
            u.title = "PHARMACIST";
            u.accessCode = "LOAD" + number;
            u.verifyCode = "LOAD" + number + "VC";
            u.isProvider = true;
            u.keys = {"KLPROGMODE", "QVES", "PROVIDER"};
            u.contexts = {kAnticoagContext};
            u.divisions = {Kovan()};
            users::Add(store, u);
        }
        // An empty value read earlier is taken as a setting that was not there, so the key is
        // removed rather than stored as an empty text.
        if (cost.isEmpty())
            settings::Remove(store, "signon.hash-cost");
        else
            settings::Set(store, "signon.hash-cost", cost);
    });
}

// Adds n patients, each with a record, 500 visits per unit of history, two comment lines per visit
// and four INR results per visit. A history below 1 counts as 1, and an n of zero or less does
// nothing.
void AddScalePatients(Store& store, int n, int history) {
    if (n <= 0) return;
    history = qMax(1, history);
    store.Transaction([&] {
        QSqlDatabase& db = store.Db();
        // The five statements are prepared once and run again for each row, which saves parsing
        // the SQL for every one of the many inserts. Values are bound by position, so the
        // addBindValue calls must follow the order of the question marks; each exec starts the
        // count again.
        QSqlQuery patient(db), record(db), entry(db), line(db), lab(db);
        patient.prepare("INSERT INTO patients(dfn, name, sex, dob, ssn, clinic_id, street1, city, "
                        "state, zip, home_phone) VALUES (?, ?, ?, ?, ?, ?, ?, 'Kovan', 'WA', "
                        "'98001', '(555) 555-0000')");
        record.prepare("INSERT INTO records(dfn, header, clinic, created) VALUES (?, ?, ?, ?)");
        entry.prepare("INSERT INTO entries(dfn, entry_date, inr, location, pill_strength, twd, "
                      "daily, notice, author, indication, goal, visit_kind, clinic, filed_at) "
                      "VALUES (?, ?, ?, 'KovanMC', '5', '35', '5|5|5|5|5|5|5', 'phone', '10', "
                      "'A Fib', '2.0-3.0', ?, ?, ?)");
        line.prepare("INSERT INTO entry_lines(entry_id, kind, seq, text) VALUES (?, 'C', ?, ?)");
        lab.prepare("INSERT INTO labs(dfn, test, value, taken, test_name) VALUES (?, 'INR', ?, ?, "
                    "'PT/INR')");
        // exec only returns false on an error. Throwing StoreError instead carries the failure out
        // of the loops, so the work does not go on with rows missing.
        auto run = [](QSqlQuery& q) {
            if (!q.exec()) throw StoreError(q.lastError().text().toStdString());
        };
        // The same numbering as for the users: 1000 for the first generated patient, then on from
        // the highest, which leaves the demo patients 100 to 106 alone.
        int first = store
                        .Scalar("SELECT coalesce(max(CAST(dfn AS INTEGER)), 999) + 1 FROM "
                                "patients WHERE CAST(dfn AS INTEGER) >= 1000")
                        .toInt();
        // Weekly visits for the ten years; more history comes closer together, so that it
        // never spans more than 41 years and every two-digit year stays unambiguous.
        const int visits = 500 * history, inrsPerVisit = 4;
        // A history of 1 gives 500 visits over 3500 days, a step of 7. A history of 10 gives 5000
        // visits, but the span stops at 15000 days, so the step falls to 3.
        const int span = qMin(3500 * history, 15000);
        const double step = double(span) / visits;
        // The days over which one visit's four results are spread, at most four and never more
        // than the step, so that they do not reach back past the previous visit.
        const int inrSpread = int(qMin(step, double(inrsPerVisit)));
        const QDate today = app::Today();
        // The extra 150 days shift the whole history back. With weekly visits the last one lies
        // 157 days before today, since visit 499 comes 3493 days after the first.
        const QDate firstVisit = today.addDays(-span - 150);
        for (int p = 0; p < n; ++p) {
            const QString dfn = QString::number(first + p);
            const QString clinic = p % 2 ? kClinic2 : kClinic1;
            patient.addBindValue(dfn);
            patient.addBindValue(QString("SCALE,PATIENT %1").arg(first + p, 5, 10, QChar('0')));
            patient.addBindValue(p % 2 ? "M" : "F");
            // The month stays in 1 to 12 and the day in 1 to 28, so every combination is a real
            // date, in the years 1940 to 1979.
            patient.addBindValue(Iso(QDate(1940 + p % 40, 1 + p % 12, 1 + p % 28)));
            patient.addBindValue(QString("777%1").arg(first + p, 6, 10, QChar('0')));
            patient.addBindValue(clinic);
            patient.addBindValue(QString("%1 Scale Street").arg(p + 1));
            run(patient);
            Header h;
            // Next dates run from tomorrow to 44 days ahead and repeat after 44 patients, so they
            // are spread out instead of falling on one day.
            h.next = DateText(today.addDays(1 + p % 44));
            h.start = DateText(firstVisit.addDays(-10));
            h.orientation = h.start;
            record.addBindValue(dfn);
            record.addBindValue(h.Line(dfn));
            record.addBindValue(app::ClinicKey(clinic));
            record.addBindValue(Iso(today));
            run(record);
            for (int v = 0; v < visits; ++v) {
                // The step may be a fraction, so the offset is computed from v each time and then
                // cut to whole days. Adding up a rounded step would drift away from the span.
                const QDate d = firstVisit.addDays(qint64(v * step));
                // Gives values from 1.6 to 3.4. For the first patient the visits read 1.6, 2.3,
                // 3.0, 1.8; as 7 and 19 share no factor, all 19 values occur before the sequence
                // repeats, and p shifts the starting point.
                const QString inr = QString::number(1.6 + ((v * 7 + p) % 19) / 10.0, 'f', 1);
                entry.addBindValue(dfn);
                entry.addBindValue(Iso(d));
                entry.addBindValue(inr);
                entry.addBindValue(QString::number(v % 7 == 6 ? 1 : 0));
                entry.addBindValue(app::ClinicKey(clinic));
                entry.addBindValue(QDateTime(d, QTime(10, 0)).toString(Qt::ISODate));
                run(entry);
                // Taken right after the entry is run; both comment lines below need it to refer to
                // this visit.
                const qint64 id = entry.lastInsertId().toLongLong();
                const QStringList comments = {"INR " + inr + ", no changes.",
                                              "Next draw: " + DateText(d.addDays(7)) + " -DC"};
                for (int c = 0; c < comments.size(); ++c) {
                    line.addBindValue(id);
                    line.addBindValue(c + 1);
                    line.addBindValue(comments.at(c));
                    run(line);
                }
                for (int k = 0; k < inrsPerVisit; ++k) {
                    lab.addBindValue(dfn);
                    // The first result repeats the INR of the visit on the same day. The other
                    // three are fixed at 2.1, 2.2 and 2.3.
                    lab.addBindValue(k == 0 ? inr : QString::number(2.0 + k / 10.0, 'f', 1));
                    // With a spread of 4 the results fall 0, 1, 2 and 3 days before the visit.
                    // With a spread of 3 the integer division gives 0, 0, 1 and 2, so two share
                    // the day of the visit.
                    lab.addBindValue(Iso(d.addDays(-(k * inrSpread) / inrsPerVisit)));
                    run(lab);
                }
            }
        }
    });
}

} // namespace sim
