#pragma once

#include <QString>
#include <QStringList>

namespace sim {

class Store;

struct Division {
    QString ien;
    QString name;
    QString code;
    bool isDefault = false;
};

// A user of the training server. Secrets are given in the clear only here, when the user is
// created; the store keeps salted hashes.
struct UserSpec {
    QString duz;
    QString name; // "FAMILY,GIVEN"
    QString initials;
    QString title;   // such as "PHARMACIST"
    QString service; // service/section, such as "PHARMACY"
    QString accessCode;
    QString verifyCode;
    QString esigCode; // electronic signature code; may be empty
    bool verifyExpired = false;
    bool signonRefused = false; // the server refuses this user's sign-on (AV reply line 2 "1")
    bool isProvider = false;
    QString defaultCosigner; // duz
    QString selectedPatient; // the patient chosen in the clinical desktop
    QStringList keys;        // security keys such as "KLPROGMODE", "QVES"
    QStringList contexts;    // application contexts the user may open
    QList<Division> divisions;
};

// Users table (owned by the core):
//   users(duz TEXT PRIMARY KEY, name, initials, title, service, access_hash, verify_hash,
//   esig_hash,
//         salt, verify_expired, signon_refused, is_provider, default_cosigner, selected_patient)
//   user_keys(duz, key), user_contexts(duz, context),
//   user_divisions(duz, ien, name, code, is_default)
namespace users {

void Add(Store& store, const UserSpec& user);
// The duz of the user with these codes (compared in upper case), or empty.
QString FindByCodes(Store& store, const QString& accessCode, const QString& verifyCode);
bool CheckVerify(Store& store, const QString& duz, const QString& verifyCode);
void SetVerify(Store& store, const QString& duz, const QString& verifyCode);
bool CheckEsig(Store& store, const QString& duz, const QString& esigCode);
bool HasKey(Store& store, const QString& duz, const QString& key);
QString Name(Store& store, const QString& duz);
QString Initials(Store& store, const QString& duz);
QString SelectedPatient(Store& store, const QString& duz);
void SetSelectedPatient(Store& store, const QString& duz, const QString& dfn);
// Salted hash of a secret, as stored.
QString HashSecret(const QString& secret, const QString& salt);

// The duz of the user with this access code (upper case), or empty.
QString FindByAccess(Store& store, const QString& accessCode);
bool Exists(Store& store, const QString& duz);
bool VerifyExpired(Store& store, const QString& duz);
bool SignonRefused(Store& store, const QString& duz);
QString Title(Store& store, const QString& duz);
QString Service(Store& store, const QString& duz);
bool HasContext(Store& store, const QString& duz, const QString& context);
QList<Division> Divisions(Store& store, const QString& duz);

} // namespace users
} // namespace sim
