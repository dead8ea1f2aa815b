/*
 * Turns the caret-delimited lines of server answers into values the program reads by name. Each
 * function works only on its arguments and keeps no state, so they can be called in whatever order
 * the answers arrive. Piece numbers count from 1, and some pieces are split again at "|" or ";".
 */
#include "siteparameters.h"

#include "exceptions.h"
#include "pieces.h"

#include <algorithm>

namespace {

QString Piece(const QString& line, int n) {
    return GetPiece(line, '^', n);
}

// Only the exact text "0" becomes empty; any other text passes through unchanged, so "0" and an
// empty piece end up the same.
QString OrderItem(const QString& text) {
    return text == QLatin1String("0") ? QString() : text;
}

} // namespace

SiteParameters SiteParameters::FromLines(const QStringList& lines) {
    SiteParameters p;
    // value() gives an empty string past the end of the list, so an answer of fewer than three
    // lines is read without an index fault.
    const QString l1 = lines.value(0), l2 = lines.value(1), l3 = lines.value(2);
    // "0", or no answer at all (a failed call): the clinic has no parameters.
    if (l1 == QLatin1String("0") || l1.trimmed().isEmpty()) return p;
    p.m_configured = true;

    p.ClinicName = Piece(l1, 1);
    p.IntakeNoteTitle = Piece(l1, 4);
    p.InterimNoteTitle = Piece(l1, 5);
    p.DischargeNoteTitle = Piece(l1, 6);
    p.SimplePhoneVisitCode = Piece(l1, 7);
    p.SubsequentOfficeVisitCode = Piece(l1, 8);
    p.ComplexPhoneVisitCode = Piece(l1, 9);
    p.OrientationClassVisitCode = Piece(l1, 10);
    p.InitialOfficeVisitCode = Piece(l1, 11);
    // The fallback equals the field's default, so unreadable text leaves consult linkage off.
    p.ConsultSwitch = StrToIntDef(Piece(l1, 12), 999);
    p.EncounterSwitch = Piece(l1, 13);
    p.LetterVisitCode = Piece(l1, 14);
    p.SiteAddress1 = Piece(l1, 16);
    p.SiteAddress2 = Piece(l1, 17);
    p.SiteAddress3 = Piece(l1, 18);

    p.LetterSignatureName = Piece(l2, 1);
    p.LetterSignatureTitle = Piece(l2, 2);
    p.LetterClinicName = Piece(l2, 3);
    // One caret piece carries both numbers: "111|222" gives the phone 111 and the fax 222.
    const QString phoneFax = Piece(l2, 4);
    p.LetterPhone = GetPiece(phoneFax, '|', 1);
    p.LetterFax = GetPiece(phoneFax, '|', 2);
    p.LetterHeading = Piece(l2, 5);
    double strength = 0;
    // Number and text change together or not at all: "2.5" gives 2.5 and "2.5", while an
    // unreadable piece leaves 5 and "5".
    if (TryStrToFloat(Piece(l2, 6), strength)) {
        p.DefaultPillStrength = strength;
        p.DefaultPillStrengthText = Piece(l2, 6).trimmed();
    }
    p.DrawTimeMode = Piece(l2, 7).isEmpty() ? QStringLiteral("0") : Piece(l2, 7);
    p.TollFreePhone = Piece(l2, 8);

    const QString locations = Piece(l3, 1);
    p.ClinicLocation = GetPiece(locations, '|', 1);
    p.TelephoneLocation = GetPiece(locations, '|', 2);
    p.NoEncounterLocation = GetPiece(locations, '|', 3);
    const QString items = Piece(l3, 2);
    p.InrOrderItem = OrderItem(GetPiece(items, '|', 1));
    p.CbcOrderItem = OrderItem(GetPiece(items, '|', 2));
    p.EncounterParameter = Piece(l3, 5);
    if (p.ConsultSwitch == 1) p.ConsultService = Piece(l3, 6);
    p.ReportFolder = Piece(l3, 8);
    p.AutoPrimaryIndicationCode = Piece(l3, 9);
    p.AutoPrimaryIndicationText = Piece(l3, 10);
    return p;
}

QString SiteParameters::IndicationCaption() const {
    return HasAutoPrimaryIndication() ? QStringLiteral("Add'l Indication:")
                                      : QStringLiteral("Primary Indication:");
}

QString SiteParameters::IcdCaption() const {
    return HasAutoPrimaryIndication() ? QStringLiteral("Add'l Indication:")
                                      : QStringLiteral("Primary ICD-9:");
}

ClinicList ParseClinics(const QStringList& lines) {
    ClinicList list;
    if (lines.value(0) == QLatin1String("0")) return list;
    list.configured = true;
    // The header line goes first, so the count below sees clinics only: "1", "North^12" gives one
    // item and the single id "12".
    list.items = lines.mid(1);
    if (list.items.size() == 1) list.singleClinicId = GetPiece(list.items.first(), '^', 2);
    return list;
}

std::optional<QStringList> BuildIndications(const QStringList& lines,
                                            const QString& autoPrimaryCode) {
    if (lines.value(0) == QLatin1String("0")) return std::nullopt;
    // No indication at all (an empty answer, a failed call) is a missing list too.
    if (std::all_of(lines.cbegin(), lines.cend(),
                    [](const QString& line) { return line.trimmed().isEmpty(); }))
        return std::nullopt;
    QStringList items;
    items.reserve(lines.size() + 1);
    for (const QString& line : lines) {
        // The check for an empty code matters: without it, items that have no code would match and
        // be dropped. With code "1", the lines "A^1" and "B^2" become "B^2" and "Other".
        if (!autoPrimaryCode.isEmpty() && GetPiece(line, '^', 2) == autoPrimaryCode) continue;
        items << line;
    }
    items << QStringLiteral("Other");
    return items;
}

// "12;X" gives "12".
QString StatisticsClinic(const QString& clinicId) {
    return GetPiece(clinicId, ';', 1);
}
