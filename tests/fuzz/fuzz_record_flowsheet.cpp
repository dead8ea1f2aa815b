// Fuzz target for the flowsheet of the start-up ("QVZT1 FLOWTT": rows with their comment and
// complication lines, counted by the rows). Only a conversion error may stop it; every row has
// its cells, the cursor's bookkeeping stays inside the lines received, and selecting any cell
// of the grid, the newest entry and a resumed temporary save read only what exists.
#include "exceptions.h"
#include "flowsheet.h"
#include "recordfuzz.h"

#include <cstddef>
#include <cstdint>

using recordfuzz::Finding;

namespace {

const char* const kTarget = "fuzz_record_flowsheet";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    recordfuzz::FixClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = recordfuzz::ReplyLines(data, size);
    Flowsheet flow;
    try {
        flow = ParseFlowsheet(lines);
    } catch (const EConvertError&) {
        return 0;
    }
    const int n = int(lines.size());
    if (flow.EntryCount() > n) Finding(kTarget, "more rows than lines");
    if (flow.GridRowCount < flow.EntryCount() + 1) Finding(kTarget, "the newest row is not shown");
    if (flow.LatestRowIndex < 0 || (n > 0 && flow.LatestRowIndex >= flow.EntryCount()))
        Finding(kTarget, "the latest row is outside the rows");
    qsizetype held = flow.EntryCount();
    for (const FlowsheetEntry& entry : flow.Entries) {
        // A row's comment "none" is not a line received.
        if (entry.Comments != QStringList{QStringLiteral("none")}) held += entry.Comments.size();
        held += entry.Complications.size();
        (void)entry.Cells();
        (void)entry.StatusLine();
    }
    if (held > n) Finding(kTarget, "lines were read twice");
    if (!flow.CommentsOf(flow.EntryCount()).isEmpty() || !flow.ComplicationsOf(-1).isEmpty())
        Finding(kTarget, "lines of a row that does not exist");

    for (int row = 0; row <= flow.GridRowCount; ++row)
        for (int column = 0; column < 6; ++column)
            (void)SelectCell(flow, column, row);
    if (const FlowsheetEntry* last = flow.Last()) {
        (void)last->State();
        try {
            (void)last->VisitKind();
        } catch (const EConvertError&) {
        }
    }
    try {
        (void)ResumeTempSave(flow);
    } catch (const EConvertError&) {
    }
    return 0;
}
