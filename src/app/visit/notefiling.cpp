/*
 * Makes the remote calls that create, cosign, sign and delete a progress note and place lab
 * orders. Calls with a list parameter go through one helper that fills the shared broker by hand.
 * CreateNote only returns the new number, so the caller has to put it in the session before the
 * other note calls, which read it there.
 */
#include "notefiling.h"

#include "callhistory.h"
#include "calllayer.h"
#include "cosign.h"
#include "encrypt.h"
#include "exceptions.h"
#include "fCosign.h"
#include "letters.h"
#include "messagebox.h"
#include "pieces.h"
#include "progressnote.h"

namespace NoteFiling {
namespace {

// A call whose parameter `listIndex` is a list with the given subscripts; the first line of the
// reply.
QString CallWithList(const QString& name, TRPCArgs literals, int listIndex,
                     const ListParameter& list) {
    // The empty string reserves the slot that becomes the list and shifts later literals up by
    // one. In CreateNote the list takes index 5, and the visit text, sixth among the literals,
    // moves from 5 to 6.
    literals.insert(listIndex, QString());
    SetParam(name, literals);
    DIRAVOVOZerivu& broker = EnsureBroker();
    TParamRecord& param = broker.Param(listIndex);
    param.Kind = ::list;
    param.Value.clear();
    // Cleared first so that subscripts left from an earlier call are not sent along.
    param.Mult.Clear();
    for (const auto& [subscript, value] : list)
        param.Mult.Set(subscript, value);
    EnsureBaseContext();
    CallBroker();
    return broker.Results().value(0);
}

bool UpdateNote(const QString& ien, const ListParameter& fields) {
    const QString answer = CallWithList("DXN UPDATE RECORD", {ien}, 1, fields);
    // An empty or non-numeric answer reads as 0 and counts as a refusal.
    return StrToIntDef(answer.trimmed(), 0) > 0;
}

} // namespace

QString CreateNote(const VisitDraft& visit) {
    return CallWithList("DXN CREATE RECORD",
                        {visit.Session.PatientDFN, visit.Note.Title, QString(), QString(),
                         QString(), NoteVisitText(visit)},
                        5, NoteTextList(visit.Note.Lines));
}

QString CheckCosigner(VisitDraft& visit, const QString& title, TfrmCosign& window,
                      const std::function<void(const QString&)>& placeOrders) {
    // An earlier choice is dropped before asking. If neither purpose applies, or a note has no
    // title, the answer stays empty and no window opens.
    visit.Note.Cosigner.clear();
    QString answer;
    if (visit.Note.CosignPurpose == Cosign::kNote && !title.isEmpty()) {
        answer = CallRemoteValue("DXN REQUIRES COSIGNATURE", {title, 0, visit.Session.ProviderDUZ});
    } else if (visit.Note.CosignPurpose == Cosign::kLabOrder) {
        const bool qves = HasSecurityKey("QVES");
        const bool qvelse = HasSecurityKey("QVELSE");
        const bool provider = HasSecurityKey("PROVIDER");
        answer = Cosign::OrderProviderNeeded(qves, qvelse, provider);
    }
    if (answer == QLatin1String("1")) window.Choose(visit, placeOrders);
    return answer;
}

bool SetCosigner(const VisitDraft& visit) {
    return UpdateNote(visit.Session.NoteIEN,
                      {{"(1202)", visit.Session.ProviderDUZ}, {"(1208)", visit.Note.Cosigner}});
}

bool FilePendingNote(VisitDraft& visit, const QString& signatureCode) {
    // The site's fallback location is written into the draft, so it remains there after filing.
    if (visit.Encounter.Location.isEmpty())
        visit.Encounter.Location = visit.Site.NoEncounterLocation;
    const QString location = visit.Encounter.Location;
    if (!UpdateNote(visit.Session.NoteIEN, {{"(1205)", location}, {"(1211)", location}})) {
        ShowMessageBox("Problem encountered assigning a cosigner.\r\nPlease check in Mendex for "
                       "the status of this note.",
                       "Problem Assigning Cosigner", MB_OK | MB_ICONWARNING);
        return false;
    }
    CallRemote("DXN SIGN RECORD", {visit.Session.NoteIEN,
                                   signatureCode.isEmpty() ? QString() : Encrypt(signatureCode)});
    return true;
}

bool DeleteNote(const VisitDraft& visit, QString* reason) {
    const QString answer = CallRemoteValue("DXN DELETE RECORD", {visit.Session.NoteIEN});
    // No answer at all is a call that failed (the call layer has told the user why).
    if (answer.isEmpty()) {
        if (reason) *reason = QStringLiteral("the server did not answer.");
        return false;
    }
    // A leading "1" means refused: "1^Note is signed" gives false and the reason "Note is signed".
    // Other non-empty answers count as deleted.
    if (GetPiece(answer, '^', 1) != QLatin1String("1")) return true;
    if (reason) *reason = GetPiece(answer, '^', 2);
    return false;
}

void OrderLab(const VisitDraft& visit, const QString& test, const QString& provider) {
    TRPCArgs args;
    for (const QString& p : Orders::OrderParams(visit, test, provider))
        args << p;
    CallRemote("QVZT ORDER", args);
    QString reason;
    // The reply is read from the shared broker, so no other call may come between the order and
    // this line.
    if (Orders::OrderRefused(EnsureBroker().Results().value(0), &reason))
        ShowMessageBox(reason, "Order Failed!", MB_OKCANCEL | MB_ICONSTOP);
}

} // namespace NoteFiling
