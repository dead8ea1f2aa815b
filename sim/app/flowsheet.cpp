// Flowsheet entries: reading the flowsheet, filing a visit, editing an entry and filing a
// complication alone.
//
// An entry keeps its comment lines and its complication lines (table entry_lines, kinds "C"
// and "K"). Complication lines are "Date of complication: " + date, then one line per caret
// item of the complication text.

#include "appcommon.h"

#include "dates.h"
#include "exceptions.h"
#include "pieces.h"
#include "users.h"

#include <QDateTime>
#include <QHash>

namespace sim::app {
namespace {

// Keeps a patient's flowsheet in two tables: entries has one row per visit, and entry_lines has
// its numbered text lines. FileVisit, EditEntry and FileComplication check a request and then
// write to these tables, while Flowsheet reads them back as caret-joined text. Entry carries the
// values from request to row, and an id of 0 means there is no row yet. A later filing resumes the
// newest TEMPSAVE entry, and SameAsNewest has to look before that filing writes anything.
struct Entry {
    qint64 id = 0;
    QDate date;
    QString inr, location, pillStrength, twd, daily, notice, extra, author, indication, goal,
        visitKind, state = "SAVE", clinic;
    int complex = 0;
    int complicationCode = 0;
};

// Replaces the whole set of one kind, so an empty list just clears it. To add lines, a caller must
// read the old ones, append and write everything back, as FileComplication does; passing only the
// new lines would drop the rest.
void WriteLines(Store& store, qint64 id, const QString& kind, const QStringList& lines) {
    store.Exec("DELETE FROM entry_lines WHERE entry_id = ? AND kind = ?", {id, kind});
    for (int i = 0; i < lines.size(); ++i)
        store.Exec("INSERT INTO entry_lines(entry_id, kind, seq, text) VALUES (?, ?, ?, ?)",
                   {id, kind, i + 1, lines.at(i)});
}

QStringList ReadLines(Store& store, qint64 id, const QString& kind) {
    QStringList out;
    QSqlQuery q = store.Exec("SELECT text FROM entry_lines WHERE entry_id = ? AND kind = ? "
                             "ORDER BY seq",
                             {id, kind});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Inserts when the id is 0 and otherwise overwrites every listed column, so an Entry for an
// existing row must be filled completely: a field left at its default replaces what was stored.
// The filing time is renewed on updates too.
qint64 SaveEntry(Store& store, const QString& dfn, const Entry& e) {
    // The order here must match the column order of both statements below, since the values are
    // bound by position.
    QVariantList values = {dfn,
                           Iso(e.date),
                           e.inr,
                           e.location,
                           e.pillStrength,
                           e.twd,
                           e.daily,
                           e.notice,
                           e.extra,
                           e.author,
                           e.indication,
                           e.goal,
                           e.visitKind,
                           e.state,
                           e.complex,
                           e.clinic,
                           e.complicationCode,
                           Dates::Now().toString(Qt::ISODate)};
    if (e.id == 0) {
        store.Exec("INSERT INTO entries(dfn, entry_date, inr, location, pill_strength, twd, "
                   "daily, notice, extra, author, indication, goal, visit_kind, state, complex, "
                   "clinic, complication_code, filed_at) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   values);
        // Has to follow the insert directly, because another insert on the same connection would
        // change the number returned.
        return store.Scalar("SELECT last_insert_rowid()").toLongLong();
    }
    // The id goes last because the WHERE clause holds the last placeholder of the UPDATE.
    values << e.id;
    store.Exec("UPDATE entries SET dfn = ?, entry_date = ?, inr = ?, location = ?, "
               "pill_strength = ?, twd = ?, daily = ?, notice = ?, extra = ?, author = ?, "
               "indication = ?, goal = ?, visit_kind = ?, state = ?, complex = ?, clinic = ?, "
               "complication_code = ?, filed_at = ? WHERE id = ?",
               values);
    return e.id;
}

// "code|date^item^item^..." -> the complication lines; empty when there is no complication.
QStringList ComplicationLines(const QDate& date, const QString& text) {
    // The date line is present even when the text has no items, so the callers decide whether
    // there is a complication at all. Blank items are dropped: "Bleeding^^ER visit" gives the date
    // line and two more.
    QStringList lines = {"Date of complication: " + DateText(date)};
    for (const QString& item : text.split('^'))
        if (!item.trimmed().isEmpty()) lines << item;
    return lines;
}

// Falls back to the stored author text when no user name is found, so the column is not left blank
// for such an entry.
QString AuthorName(Store& store, const QString& author) {
    QString name = users::Name(store, author);
    return name.isEmpty() ? author : name;
}

// Each entry becomes one caret-joined row followed by its comment lines and then its complication
// lines. The row starts with both counts, so a reader knows how many lines to take before the next
// row: "2,1|" means two comment lines, then one complication line.
QStringList Flowsheet(CallEnv& env, const Request& req) {
    QString dfn = Arg(req, 0).trimmed();
    // All lines of the patient are fetched in one query and grouped by entry id here, which spares
    // a query per entry in the loop below.
    QHash<qint64, QStringList> comments, complications;
    QSqlQuery l = env.store.Exec("SELECT l.entry_id, l.kind, l.text FROM entry_lines l "
                                 "JOIN entries e ON e.id = l.entry_id "
                                 "WHERE e.dfn = ? AND e.deleted = 0 AND l.kind IN ('C', 'K') "
                                 "ORDER BY l.entry_id, l.seq",
                                 {dfn});
    // The conditional picks one of the two hashes by reference, so the line is appended to the
    // hash itself and not to a copy.
    while (l.next())
        (l.value(1).toString() == "C" ? comments : complications)[l.value(0).toLongLong()]
            << l.value(2).toString();
    QHash<QString, QString> authors;
    QStringList out;
    QSqlQuery q = env.store.Exec("SELECT id, entry_date, inr, location, pill_strength, twd, "
                                 "daily, notice, extra, author, indication, goal, visit_kind "
                                 "FROM entries WHERE dfn = ? AND deleted = 0 "
                                 "ORDER BY entry_date, id",
                                 {dfn});
    while (q.next()) {
        qint64 id = q.value(0).toLongLong();
        // The lookup adds an empty list for an entry without lines. The two references stay valid
        // together because they point into different hashes.
        const QStringList& c = comments[id];
        const QStringList& k = complications[id];
        QString author = q.value(9).toString();
        // Each author is looked up once per call, however many entries they wrote.
        if (!authors.contains(author)) authors.insert(author, AuthorName(env.store, author));
        QStringList row = {QString::number(c.size()) + "," + QString::number(k.size()) + "|" +
                               DateText(FromIso(q.value(1).toString())),
                           QString::number(id)};
        // Columns 2 to 8 run from inr to extra and are copied as stored. Changing the SELECT list
        // shifts these indexes and the ones after them.
        for (int i = 2; i <= 8; ++i)
            row << q.value(i).toString();
        row << authors.value(author) << q.value(10).toString() << q.value(11).toString()
            << q.value(12).toString();
        out << row.join('^');
        out << c << k;
    }
    return out;
}

// The patient's newest entry when it holds exactly what a filing brings: a workstation that
// lost the reply to a filing sends the same list again, and that is the same visit.
qint64 SameAsNewest(Store& store, const QString& dfn, const Entry& e, const QStringList& comments,
                    const QStringList& letters, const QStringList& newComplications) {
    // Newest means the highest id, the last one filed, and not the latest entry date; a visit
    // filed with an earlier date is still recognised when it is sent again.
    QSqlQuery q = store.Exec("SELECT id, entry_date, inr, location, pill_strength, twd, daily, "
                             "notice, extra, author, indication, goal, visit_kind, state, clinic, "
                             "complication_code FROM entries WHERE dfn = ? AND deleted = 0 "
                             "ORDER BY id DESC LIMIT 1",
                             {dfn});
    if (!q.next()) return 0;
    const QStringList stored = {
        q.value(1).toString(),  q.value(2).toString(),  q.value(3).toString(),
        q.value(4).toString(),  q.value(5).toString(),  q.value(6).toString(),
        q.value(7).toString(),  q.value(8).toString(),  q.value(9).toString(),
        q.value(10).toString(), q.value(11).toString(), q.value(12).toString(),
        q.value(13).toString(), q.value(14).toString()};
    const QStringList sent = {Iso(e.date), e.inr,       e.location, e.pillStrength, e.twd,
                              e.daily,     e.notice,    e.extra,    e.author,       e.indication,
                              e.goal,      e.visitKind, e.state,    e.clinic};
    if (stored != sent) return 0;
    const qint64 id = q.value(0).toLongLong();
    // A sent code of 0 is not compared, because FileVisit may have kept the code of a resumed
    // entry in its place.
    if (e.complicationCode > 0 && q.value(15).toInt() != e.complicationCode) return 0;
    const QStringList k = ReadLines(store, id, "K");
    // Only the tail has to match, since a resumed entry keeps its earlier complication lines in
    // front of the new ones. With five lines stored and two sent, the last two are compared; with
    // none sent, the empty tail matches.
    if (k.size() < newComplications.size() ||
        k.mid(k.size() - newComplications.size()) != newComplications)
        return 0;
    if (ReadLines(store, id, "C") != comments || ReadLines(store, id, "L") != letters) return 0;
    return id;
}

// The list is read by position: 0 patient, 1 entry pieces, 2 mode, 3 no-draw, clinic and
// hematocrit, 4 complication block, 5 comment count, then the comments, a letter count and the
// letters. The reply is the entry's id, both for a new filing and for a repeated one.
QStringList FileVisit(CallEnv& env, const Request& req) {
    QMap<QString, QString> items = ListArg(req, 0);
    QString dfn = items.value("0").trimmed();
    EnsureRecord(env.store, dfn);
    QString mode = items.value("2").trimmed().toUpper();
    if (mode.isEmpty()) mode = "SAVE";
    if (mode != "SAVE" && mode != "TEMPSAVE") Fail("Unknown filing mode: " + mode);

    const QStringList rec = items.value("1").split('^');
    // Pieces count from 1, and one past the end reads as empty, so a record with trailing pieces
    // left off is still accepted.
    auto piece = [&](int n) { return n <= rec.size() ? rec.at(n - 1) : QString(); };
    Entry e;
    e.date = RequireDate(piece(1), "entry date");
    e.inr = piece(3);
    e.location = piece(4);
    e.pillStrength = piece(5);
    e.twd = piece(6);
    e.daily = piece(7);
    e.notice = piece(8);
    e.extra = piece(9);
    e.author = piece(10).trimmed().isEmpty() ? Duz(env) : piece(10).trimmed();
    e.indication = piece(11);
    e.goal = piece(12);
    e.visitKind = piece(13);
    e.state = mode;

    const QString item3 = items.value("3");
    const QString noDraw = GetPiece(item3, '^', 1).trimmed();
    e.clinic = ClinicKey(GetPiece(item3, '^', 2));
    const QString hct = GetPiece(item3, '^', 4);
    QStringList header = HeaderPieces(
        env.store.Scalar("SELECT header FROM records WHERE dfn = ?", {dfn}).toString());
    // Taken from the patient's record and not from the request. It relies on HeaderPieces
    // returning at least ten pieces.
    e.complex = header.at(9).trimmed() == "1" ? 1 : 0;

    QStringList newComplications;
    const QString block = items.value("4");
    // The block is "code|date^item^item". With a code of 0 or less the date must still be
    // readable, but no lines are made.
    if (!block.trimmed().isEmpty()) {
        QString head = GetPiece(block, '^', 1);
        bool ok = false;
        e.complicationCode = GetPiece(head, '|', 1).trimmed().toInt(&ok);
        if (!ok) Fail("Invalid complication code: '" + GetPiece(head, '|', 1) + "'");
        QDate when = RequireDate(GetPiece(head, '|', 2), "complication date");
        if (e.complicationCode > 0)
            newComplications = ComplicationLines(when, block.section('^', 1));
    }

    bool ok = false;
    const int n = items.value("5").trimmed().toInt(&ok);
    if (!ok || n < 0) Fail("Invalid comment count: '" + items.value("5") + "'");
    QStringList comments;
    // The comment count moves everything after it. With n = 2 the comments are items 6 and 7, the
    // letter count is item 8 and the letters start at item 9.
    for (int i = 0; i < n; ++i)
        comments << items.value(QString::number(6 + i));
    const int m = StrToIntDef(items.value(QString::number(6 + n)), 0);
    QStringList letters;
    for (int i = 0; i < m; ++i)
        letters << items.value(QString::number(7 + n + i));

    // Must come before the TEMPSAVE lookup and the writes. The first filing may already have
    // turned the temporary entry into a saved one, so a repeat would find nothing to resume and
    // would add a second entry and a second hematocrit.
    if (const qint64 same = SameAsNewest(env.store, dfn, e, comments, letters, newComplications))
        return {QString::number(same)};

    // A temporarily saved entry is the one resumed: it is replaced, keeping its complications.
    QVariant temp = env.store.Scalar("SELECT id, complication_code FROM entries WHERE dfn = ? "
                                     "AND state = 'TEMPSAVE' AND deleted = 0 "
                                     "ORDER BY id DESC LIMIT 1",
                                     {dfn});
    QStringList complications;
    if (temp.isValid()) {
        e.id = temp.toLongLong();
        complications = ReadLines(env.store, e.id, "K");
        // SaveEntry writes the code column in any case, so without this a visit filed with no new
        // complication would reset the stored code to 0 while its lines stayed.
        if (e.complicationCode == 0)
            e.complicationCode =
                env.store.Scalar("SELECT complication_code FROM entries WHERE id = ?", {e.id})
                    .toInt();
    }
    // Old lines go first; SameAsNewest depends on the new ones being at the end.
    complications << newComplications;
    const qint64 id = SaveEntry(env.store, dfn, e);
    WriteLines(env.store, id, "C", comments);
    WriteLines(env.store, id, "K", complications);
    // Letter lines are stored so that a repeated filing can be compared with them; Flowsheet reads
    // only kinds C and K.
    WriteLines(env.store, id, "L", letters);

    if (!hct.trimmed().isEmpty()) {
        QString value = GetPiece(hct, '|', 1).trimmed();
        QDate drawn = ReadDate(GetPiece(hct, '|', 2));
        // A missing or unreadable draw date becomes the visit date. Without a value no result is
        // added.
        if (!drawn.isValid()) drawn = e.date;
        if (!value.isEmpty())
            env.store.Exec("INSERT INTO labs(dfn, test, value, taken, test_name) "
                           "VALUES (?, 'HCT', ?, ?, 'HCT')",
                           {dfn, value, Iso(drawn)});
    }
    // The no-draw text is overwritten on each filing, also with an empty one, while an empty
    // clinic leaves the record's clinic as it is.
    env.store.Exec("UPDATE records SET no_draw = ?, clinic = CASE WHEN ? = '' THEN clinic "
                   "ELSE ? END WHERE dfn = ?",
                   {noDraw, e.clinic, e.clinic, dfn});
    return {QString::number(id)};
}

// Items 0 and 1 name the patient and the entry, 2 to 5 hold date, INR, notice and twd, 7 is the
// comment count and the comments start at 8. The comments sent replace the stored ones, so the
// caller sends the full list.
QStringList EditEntry(CallEnv& env, const Request& req) {
    QMap<QString, QString> items = ListArg(req, 0);
    const QString dfn = items.value("0").trimmed();
    const QString id = items.value("1").trimmed();
    // The id must belong to the named patient and not be deleted already; otherwise the call fails
    // before anything is written.
    QSqlQuery q = env.store.Exec("SELECT id FROM entries WHERE id = ? AND dfn = ? AND deleted = 0",
                                 {id, dfn});
    if (!q.next()) Fail("No flowsheet entry " + id + " for patient " + dfn);
    const qint64 entry = q.value(0).toLongLong();
    bool ok = false;
    const int n = items.value("7").trimmed().toInt(&ok);
    if (!ok || n < 0) Fail("Invalid comment count: '" + items.value("7") + "'");
    QStringList comments;
    for (int i = 0; i < n; ++i)
        comments << items.value(QString::number(8 + i));
    WriteLines(env.store, entry, "C", comments);
    // A second argument of "0" removes the complication, lines and code together, so that neither
    // is left without the other.
    if (Arg(req, 1).trimmed() == "0") {
        WriteLines(env.store, entry, "K", {});
        env.store.Exec("UPDATE entries SET complication_code = 0 WHERE id = ?", {entry});
    }
    // Deletion is signalled by the text of the last comment, so this prefix must match what the
    // caller sends. The row is only flagged and keeps its lines, and the date and value items are
    // not looked at.
    const bool deleting = !comments.isEmpty() && comments.last().startsWith("Entry deleted by: ");
    if (deleting) {
        env.store.Exec("UPDATE entries SET deleted = 1 WHERE id = ?", {entry});
        return {"1"};
    }
    QDate date = RequireDate(items.value("2"), "entry date");
    env.store.Exec("UPDATE entries SET entry_date = ?, inr = ?, notice = ?, twd = ? WHERE id = ?",
                   {Iso(date), items.value("3"), items.value("4"), items.value("5"), entry});
    return {"1"};
}

// A complication filed alone joins today's entry (or the entry in progress); without one it
// becomes an entry of its own, without an INR, keeping the latest dosing so that the next
// start-up still shows the schedule.
QStringList FileComplication(CallEnv& env, const Request& req) {
    const QString dfn = Arg(req, 0).trimmed();
    if (!RecordExists(env.store, dfn))
        Fail("Patient " + dfn + " is not in the anticoagulation file");
    const QString author = Arg(req, 1).trimmed().isEmpty() ? Duz(env) : Arg(req, 1).trimmed();
    bool ok = false;
    const int code = Arg(req, 2).trimmed().toInt(&ok);
    if (!ok) Fail("Invalid complication code: '" + Arg(req, 2) + "'");
    const QDate when = RequireDate(Arg(req, 4), "complication date");
    const QStringList lines = ComplicationLines(when, Arg(req, 3));

    // An entry in progress wins over one dated today, whatever its own date, because the
    // comparison sorts as 1 before 0. Among equals the newest id is taken.
    QVariant target = env.store.Scalar(
        "SELECT id FROM entries WHERE dfn = ? AND deleted = 0 AND (entry_date = ? OR "
        "state = 'TEMPSAVE') ORDER BY state = 'TEMPSAVE' DESC, id DESC LIMIT 1",
        {dfn, Iso(Today())});
    qint64 id = 0;
    if (target.isValid()) {
        id = target.toLongLong();
    } else {
        // State keeps its default of SAVE, so a later visit does not resume this entry.
        Entry e;
        e.date = Today();
        e.author = author;
        QSqlQuery last =
            env.store.Exec("SELECT pill_strength, twd, daily, indication, goal, clinic "
                           "FROM entries WHERE dfn = ? AND deleted = 0 "
                           "ORDER BY entry_date DESC, id DESC LIMIT 1",
                           {dfn});
        if (last.next()) {
            e.pillStrength = last.value(0).toString();
            e.twd = last.value(1).toString();
            e.daily = last.value(2).toString();
            e.indication = last.value(3).toString();
            e.goal = last.value(4).toString();
            e.clinic = last.value(5).toString();
        }
        id = SaveEntry(env.store, dfn, e);
        WriteLines(env.store, id, "C",
                   {"Complication report filed - " + users::Initials(env.store, author)});
    }
    QStringList all = ReadLines(env.store, id, "K");
    all << lines;
    WriteLines(env.store, id, "K", all);
    // Here max is SQLite's two-argument form, which picks the larger value: filing code 2 on an
    // entry with code 5 leaves 5, although the new lines are added.
    env.store.Exec("UPDATE entries SET complication_code = max(complication_code, ?) WHERE id = ?",
                   {code, id});
    return {"1"};
}

} // namespace

// The handlers above are private to the file and reached through these names, which do not follow
// the function names: COMPTEST files a visit and LOG edits an entry.
void RegisterFlowsheetProcedures() {
    RegisterProcedure("QVZT1 FLOWTT", Access::Context, Flowsheet);
    RegisterProcedure("QVZT1 COMPTEST", Access::Context, FileVisit);
    RegisterProcedure("QVZT1 LOG", Access::Context, EditEntry);
    RegisterProcedure("QVZT3 COMPENT", Access::Context, FileComplication);
}

} // namespace sim::app
