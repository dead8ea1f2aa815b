#pragma once

namespace sim {

class Store;

// Creates the demonstration site: two clinics with full parameters, indications, order items,
// note titles, the demo patients with their records, and the demo users.
void CreateDemoSite(Store& store);

// Adds n synthetic patients, each with ten years of history (about 500 visits and 2,000 INR
// results) times history, in one transaction.
void AddScalePatients(Store& store, int n, int history = 1);

// Adds n synthetic pharmacists for load runs, numbered from 1000 up (or past the highest such
// number already there): access code "LOAD<number>", verify code "LOAD<number>VC", the demo
// pharmacist's keys and context. Their codes are stored at the lowest cost and hashed at the
// site's at each one's first sign-on, as a right code of a lower cost always is.
void AddScaleUsers(Store& store, int n);

} // namespace sim
