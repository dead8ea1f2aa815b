#pragma once

#include <QHash>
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
//         esig_hash, salt, verify_expired, signon_refused, is_provider, default_cosigner,
//         selected_patient, access_index, failed_signons)
//   user_keys(duz, key), user_contexts(duz, context),
//   user_divisions(duz, ien, name, code, is_default)
//
// The access code is found through access_index, a keyed hash (HMAC-SHA-256 with the site's
// own random key) of the code in upper case, so a sign-on hashes only the one user's verify
// code. Verify and signature codes are PBKDF2-SHA-256 hashes with the user's salt, stored as
// "pbkdf2-sha256$ITERATIONS$HEX"; a bare hex hash is one of 4000 iterations from an older
// store. New hashes take the site setting signon.hash-cost (iterations, default
// kDefaultHashCost); a hash of a lower cost is made again when its code is next given right.
// Rows of an older store have no access_index but a salted access_hash: they are found by
// trying those rows alone, and get their index on that first sign-on.
// A code given right is not hashed again for signon.remember-minutes after its last use
// (default kDefaultRememberMinutes, 0 to always hash): its hash is kept in memory only, under
// a keyed hash with a random key of the process. A wrong code is always hashed.
namespace users {

inline constexpr int kDefaultHashCost = 600000;
inline constexpr int kDefaultRememberMinutes = 60;
inline constexpr int kLegacyHashCost = 4000;

void Add(Store& store, const UserSpec& user);
// The duz of the user with these codes (compared in upper case), or empty.
QString FindByCodes(Store& store, const QString& accessCode, const QString& verifyCode);
bool CheckVerify(Store& store, const QString& duz, const QString& verifyCode);
void SetVerify(Store& store, const QString& duz, const QString& verifyCode);
bool CheckEsig(Store& store, const QString& duz, const QString& esigCode);
// Costs what a verify code check costs, for an access code that names nobody.
void CheckNobody(Store& store, const QString& verifyCode);
bool HasKey(Store& store, const QString& duz, const QString& key);
QString Name(Store& store, const QString& duz);
QString Initials(Store& store, const QString& duz);
QString SelectedPatient(Store& store, const QString& duz);
void SetSelectedPatient(Store& store, const QString& duz, const QString& dfn);

// The duz of the user with this access code (upper case), or empty.
QString FindByAccess(Store& store, const QString& accessCode);
bool Exists(Store& store, const QString& duz);
bool VerifyExpired(Store& store, const QString& duz);
bool SignonRefused(Store& store, const QString& duz);
QString Title(Store& store, const QString& duz);
QString Service(Store& store, const QString& duz);
bool HasContext(Store& store, const QString& duz, const QString& context);
QList<Division> Divisions(Store& store, const QString& duz);

// Failed sign-ons since the user's last successful one.
int AddFailedSignon(Store& store, const QString& duz); // returns the new count
void ClearFailedSignons(Store& store, const QString& duz);
int FailedSignons(Store& store, const QString& duz);

// The iterations new hashes take (signon.hash-cost, at least 1).
int HashCost(Store& store);

// One PBKDF2 computation. Handlers never call it directly: their hashes go through
// MakeHash/the checks above, which consult the thread's HashMemo when one is installed.
struct HashInput {
    QString secret; // as given; hashed in upper case
    QString salt;
    int iterations = 0;
    QString Key() const;
};
QString Derive(const HashInput& input); // hex
// PBKDF2 computations this process has made so far.
qint64 DerivedCount();

// While a HashMemo is installed on a thread, a hash that is not in it is not computed there:
// the check throws HashNeeded instead, so that the caller can compute it elsewhere (off the
// thread that serves every workstation), put it in the memo and run the call again.
struct HashNeeded {
    HashInput input;
};
class HashMemo {
public:
    void Insert(const HashInput& input, const QString& hex) { m_hashes.insert(input.Key(), hex); }
    const QString* Find(const HashInput& input) const;
    void Clear() { m_hashes.clear(); }

private:
    QHash<QString, QString> m_hashes;
};
class HashMemoScope {
public:
    explicit HashMemoScope(HashMemo* memo);
    ~HashMemoScope();
    HashMemoScope(const HashMemoScope&) = delete;
    HashMemoScope& operator=(const HashMemoScope&) = delete;

private:
    HashMemo* m_previous;
};

} // namespace users
} // namespace sim
