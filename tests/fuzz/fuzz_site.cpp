// Fuzz target for the site's set-up results: the parameters ("QVZTSET GET"), the clinics
// ("QVZTSET GETCLINS") and the indications ("QVZTSET INDICS"), all read from the input. None
// throws; the site is configured unless the first line is "0" or empty; the indications are
// missing when the first line is "0" or every line is empty, never hold the automatic primary
// one and end with "Other".
#include "recordfuzz.h"
#include "siteparameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_site";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = recordfuzz::ReplyLines(data, size);
    const bool noClinics = lines.value(0) == QLatin1String("0");
    const bool notConfigured = noClinics || lines.value(0).trimmed().isEmpty();
    const bool noIndications =
        noClinics || std::all_of(lines.cbegin(), lines.cend(),
                                 [](const QString& line) { return line.trimmed().isEmpty(); });

    const SiteParameters site = SiteParameters::FromLines(lines);
    if (site.Configured() == notConfigured) Finding(kTarget, "configured against the first line");
    if (!std::isfinite(site.DefaultPillStrength) || site.DefaultPillStrengthText.isEmpty())
        Finding(kTarget, "a default pill strength that is not a number");
    if (site.ConsultService.size() && !site.ConsultLinkageOn())
        Finding(kTarget, "a consult service without consult linkage");
    (void)site.IndicationCaption();
    (void)StatisticsClinic(site.ClinicLocation);

    const ClinicList clinics = ParseClinics(lines);
    if (clinics.configured == noClinics) Finding(kTarget, "clinics against the first line");
    if (clinics.configured && clinics.items.size() != std::max<qsizetype>(lines.size() - 1, 0))
        Finding(kTarget, "a clinic is lost");

    const std::optional<QStringList> indications =
        BuildIndications(lines, site.AutoPrimaryIndicationCode);
    if (indications.has_value() == noIndications)
        Finding(kTarget, "indications against the first line");
    if (indications) {
        if (indications->isEmpty() || indications->last() != QLatin1String("Other"))
            Finding(kTarget, "the indications do not end with Other");
        if (site.HasAutoPrimaryIndication())
            for (const QString& item : indications->mid(0, indications->size() - 1))
                if (GetPiece(item, '^', 2) == site.AutoPrimaryIndicationCode)
                    Finding(kTarget, "the automatic primary indication is offered");
    }
    return 0;
}
