// Stand-ins for the application side when norvane-sim is built without sim/app: the demo users
// only, so that sign-on works; no application procedures.

#include "procedure.h"
#include "store.h"
#include "users.h"

#include <QTextStream>

namespace sim {

// Has the same signature as the function in procedures.cpp, so a program can link only one of the
// two.
void RegisterApplicationProcedures() {}

void AddScalePatients(Store&, int, int) {}

void PrintNotes(Store&, const QString&, QTextStream&) {}
void PrintOrders(Store&, const QString&, QTextStream&) {}

// Adds six users who cover different sign-on cases: signature codes and keys, a provider, several
// divisions, an expired verify code and a refused sign-on.
void CreateDemoSite(Store& store) {
    const QStringList context{kAnticoagContext};
    const QList<Division> main{{"1", "KALVERA CLINIC", "500", true}};
    // Fills in what the users share, the application context and a single division. Callers change
    // the returned spec before passing it to users::Add.
    auto user = [&](QString duz, QString name, QString access, QString verify) {
        UserSpec u;
        u.duz = duz;
        u.name = name;
        u.accessCode = access;
        u.verifyCode = verify;
        u.contexts = context;
        u.divisions = main;
        return u;
    };
    UserSpec pharmacist = user("10", "CARTER,DANA", "PHARM1", "COUMADIN1");
    pharmacist.esigCode = "SIGN1";
    pharmacist.keys = {"KLPROGMODE", "QVES", "PROVIDER"};
    pharmacist.title = "PHARMACIST";
    users::Add(store, pharmacist);
    UserSpec nurse = user("11", "BAKER,ELLEN", "NURSE1", "HEPARIN1");
    nurse.esigCode = "SIGN2";
    nurse.keys = {"QVELSE"};
    users::Add(store, nurse);
    UserSpec adams = user("20", "ADAMS,JOHN", "ADAMS1", "PROVIDER1");
    adams.isProvider = true;
    adams.keys = {"PROVIDER"};
    users::Add(store, adams);
    UserSpec multi = user("15", "MORGAN,PAT", "MULTI1", "DIVISION1");
    // Replaces the single division from the lambda with three, and the true flag is on the second
    // instead of the first.
    multi.divisions = {{"1", "KALVERA CLINIC", "500", false},
                       {"2", "NORTH CLINIC", "501", true},
                       {"3", "SOUTH CLINIC", "502", false}};
    users::Add(store, multi);
    UserSpec expired = user("16", "TURNER,SAM", "EXPIRED1", "OLDCODE1");
    expired.verifyExpired = true;
    users::Add(store, expired);
    UserSpec refused = user("17", "HILL,CHRIS", "REFUSED1", "REFUSED1");
    refused.signonRefused = true;
    // The lambda has already given this user the application context, so it is taken away again in
    // addition to the refused sign-on.
    refused.contexts.clear();
    users::Add(store, refused);
}

} // namespace sim
