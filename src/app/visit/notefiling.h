#pragma once

// Filing the progress note on the server: creating it, naming its cosigner, signing it, or
// deleting it; and placing the local lab orders.

#include <QString>
#include <functional>

struct VisitDraft;
class TfrmCosign;

namespace NoteFiling {

// "DXN CREATE RECORD" with the editor's lines; the new note's number (empty when the server
// gave none).
QString CreateNote(const VisitDraft& visit);

// Whether a cosigner (purpose 1, for `title`) or an ordering provider (purpose 2) must be
// chosen; when so ("1") the cosigner window is shown. `placeOrders` runs the orders with the
// provider chosen there.
QString CheckCosigner(VisitDraft& visit, const QString& title, TfrmCosign& window,
                      const std::function<void(const QString& provider)>& placeOrders);

// "DXN UPDATE RECORD" naming the author and the chosen cosigner; false when refused.
bool SetCosigner(const VisitDraft& visit);

// Sets the note's locations and signs it with the code (empty: saved without a signature).
// False (after telling the user) when the locations were refused; the note stays unsigned.
bool FilePendingNote(VisitDraft& visit, const QString& signatureCode);

// "DXN DELETE RECORD"; false with the server's reason when the note was not deleted.
bool DeleteNote(const VisitDraft& visit, QString* reason);

// One local lab order ("INR" or "CBC") with `provider`; a refusal is shown as "Order Failed!".
void OrderLab(const VisitDraft& visit, const QString& test, const QString& provider);

} // namespace NoteFiling
