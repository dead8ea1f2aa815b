// Fuzz target for the statistics of the start-up and the Utilities tab: percent in goal
// ("QVZT1 PCGOAL"), show rate ("QVZT2 SHOWRATE"), the clinic's percent in goal ("QVZT2 ALLGOAL")
// and the patients lost to follow-up ("QVZT2 NOACT"), all read from the input. None throws;
// every patient line received is shown.
#include "recordfuzz.h"
#include "statistics.h"

#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_record_statistics";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = recordfuzz::ReplyLines(data, size);
    const QString first = lines.value(0);

    const PercentInGoalTexts percent = PercentInGoal(first);
    (void)PercentInGoalSpeech(QString::fromLatin1(kPercentInGoalStable), percent);
    const ShowRateTexts rate = ShowRate(first);
    if (rate.RSR.isEmpty()) Finding(kTarget, "an empty show rate");

    const ClinicPercentTexts clinic =
        ClinicPercentInGoal(QStringLiteral("WARFARIN CLINIC"), QStringLiteral("90"), lines);
    if (clinic.HasResult == lines.isEmpty()) Finding(kTarget, "a result without lines");
    if (clinic.HasResult && clinic.Patients != lines.mid(1))
        Finding(kTarget, "a clinic's patient line is lost");
    const QStringList lost = LostToFollowUpLines(lines);
    if (lost.isEmpty() || (!lines.isEmpty() && lost != lines))
        Finding(kTarget, "a patient lost to follow-up is not shown");
    return 0;
}
