/*
 * Runs the six registration functions of the application in turn, and a static flag makes later
 * calls return at once.
 */
#include "procedures.h"

#include "appcommon.h"

namespace sim {

void RegisterApplicationProcedures() {
    static bool done = false;
    if (done) return;
    done = true;
    app::RegisterPatientProcedures();
    app::RegisterRecordProcedures();
    app::RegisterFlowsheetProcedures();
    app::RegisterStatisticsProcedures();
    app::RegisterNoteProcedures();
    app::RegisterSiteProcedures();
}

} // namespace sim
