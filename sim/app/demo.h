#pragma once

namespace sim {

class Store;

// Creates the demonstration site: two clinics with full parameters, indications, order items,
// note titles, the demo patients with their records, and the demo users.
void CreateDemoSite(Store& store);

// Adds n synthetic patients, each with ten years of history (about 500 visits and 2,000 INR
// results) times history, in one transaction.
void AddScalePatients(Store& store, int n, int history = 1);

} // namespace sim
