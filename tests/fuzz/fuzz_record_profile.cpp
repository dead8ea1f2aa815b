// Fuzz target for the clinic profile of the start-up ("QVZT1 ACDATA", six lines). Only a
// conversion error may stop it; what was applied agrees with the profile kept, the lock holder
// read alone agrees with the one applied, and the no-draw label names the days ticked.
#include "exceptions.h"
#include "profile.h"
#include "recordfuzz.h"

#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_record_profile";

// Keeps what the window would be told.
class Recorder : public ProfileSink {
public:
    QString goal, lockedBy;
    bool locked = false;
    int feeBasisCalls = 0;
    void ApplyGoal(const QString& g) override { goal = g; }
    void ApplyLockedBy(const QString& user) override {
        locked = true;
        lockedBy = user;
    }
    void ApplyFeeBasis(int) override { ++feeBasisCalls; }
    void ApplyNoDrawDays(const QString&, const std::array<bool, 5>& ticked,
                         const QString& label) override {
        int count = 0;
        for (bool t : ticked)
            count += t;
        if (label.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() != count)
            Finding(kTarget, "the no-draw label does not name the days ticked");
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    recordfuzz::FixClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = recordfuzz::ReplyLines(data, size);
    Profile profile;
    Recorder sink;
    bool complete = true;
    try {
        LoadProfile(lines, QStringLiteral("ANDERSON,MARY ELLEN"), profile, sink);
    } catch (const EConvertError&) {
        complete = false;
    }
    if (sink.goal != profile.Goal) Finding(kTarget, "the goal applied is not the one kept");
    if (sink.feeBasisCalls > 1) Finding(kTarget, "the fee basis was applied twice");
    if (sink.locked != profile.Locked || sink.lockedBy != profile.LockHolder)
        Finding(kTarget, "the lock applied is not the one kept");
    if (!complete) return 0;
    if (sink.feeBasisCalls != 1) Finding(kTarget, "the fee basis was not applied");
    if (LockHolderOf(lines) != profile.LockHolder)
        Finding(kTarget, "the lock holder read alone differs");
    if (profile.Reminder == ReminderState::NoticePending && profile.ReminderNotice.isEmpty())
        Finding(kTarget, "a due reminder without its notice");
    return 0;
}
