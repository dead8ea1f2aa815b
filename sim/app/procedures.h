#pragma once

namespace sim {

// Registers every procedure of the anticoagulation application ("QVZT...", "QVW...",
// "DXN ...") in the process-wide table. Safe to call more than once.
void RegisterApplicationProcedures();

} // namespace sim
