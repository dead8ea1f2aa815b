/*
 * Keeps the users and checks their codes. An access code is looked up through a keyed index, while
 * verify and esig codes are compared with salted PBKDF2 hashes. A check runs from FindByCodes,
 * CheckVerify or CheckEsig through Matches to HashMatches, which first asks the process-wide
 * remembered hashes and then Hex. Hex derives the hash at once unless the thread has a memo
 * installed: then a hash missing from the memo leaves as a HashNeeded exception, and the call has
 * to be made again once the memo holds it.
 */
#include "users.h"

#include "settings.h"
#include "store.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>

#ifdef KAL_SIM_OPENSSL
#include <openssl/evp.h>
#endif

namespace sim::users {

namespace {

constexpr int kKeyLength = 32;
const QLatin1String kHashPrefix("pbkdf2-sha256$");
// The salt of the check made for an access code that names nobody.
const QLatin1String kNobodySalt("00000000000000000000000000000000");

QAtomicInteger<qint64> g_derived;
thread_local HashMemo* t_memo = nullptr;

QString RandomHex(int bytes) {
    // bytes must be a multiple of 4, since the buffer is filled in 32-bit words: 16 bytes are 4
    // words and give 32 hex digits, but with 18 the last two bytes would stay unset.
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// The hash of a secret, from the memo when one is installed.
QString Hex(const HashInput& input) {
    if (!t_memo) return Derive(input);
    if (const QString* known = t_memo->Find(input)) return *known;
    throw HashNeeded{input};
}

QString MakeHash(Store& store, const QString& secret, const QString& salt) {
    // An empty secret never matches: a user without an esig code cannot sign.
    if (secret.isEmpty()) return {};
    const int cost = HashCost(store);
    // The cost is stored beside the hash, as in "pbkdf2-sha256$1000$" followed by 64 hex digits,
    // so this hash can still be checked after the site's cost has changed.
    return kHashPrefix + QString::number(cost) + '$' + Hex({secret, salt, cost});
}

struct Stored {
    int iterations = 0;
    QString hex;
};

Stored Parse(const QString& stored) {
    // A value without the prefix is bare hex made at the legacy cost. From
    // "pbkdf2-sha256$1000$ab12" the rest is "1000$ab12", giving 1000 and "ab12". A cost that is no
    // number or below 1 gives an empty Stored, which HashMatches refuses.
    if (!stored.startsWith(kHashPrefix)) return {kLegacyHashCost, stored};
    const QString rest = stored.mid(kHashPrefix.size());
    bool ok = false;
    const int iterations = rest.section('$', 0, 0).toInt(&ok);
    return ok && iterations > 0 ? Stored{iterations, rest.section('$', 1)} : Stored{};
}

bool SameText(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    // Differences are gathered in diff without stopping early, so the time taken does not depend
    // on where the first one lies.
    ushort diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= a[i].unicode() ^ b[i].unicode();
    return diff == 0;
}

// The hashes of codes given right lately, so that a user's next sign-on does not hash again.
// They are kept in this process's memory only, each under a keyed hash (with a random key of
// the process) of what was hashed. A code that was not given right lately is never among them:
// a wrong code always costs the whole hash.
class Remembered {
public:
    static constexpr qsizetype kMostEntries = 4096;

    static Remembered& Instance() {
        static Remembered remembered;
        return remembered;
    }

    QString Find(const HashInput& input, int seconds) {
        const QByteArray name = Name(input);
        const QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(name);
        if (it == m_entries.end()) return {};
        if (it->until.hasExpired()) {
            m_entries.erase(it);
            return {};
        }
        // Each use starts the time anew, so a code in steady use stays remembered beyond the first
        // period.
        it->until = QDeadlineTimer(qint64(seconds) * 1000);
        return it->hex;
    }

    void Keep(const HashInput& input, const QString& hex, int seconds) {
        const QByteArray name = Name(input);
        const QMutexLocker lock(&m_mutex);
        // Overwriting a known name adds nothing, so only a new one needs room. At 4096 entries the
        // expired ones go first; if that frees nothing, the whole table is emptied, which costs no
        // more than fresh hashes at later checks.
        if (m_entries.size() >= kMostEntries && !m_entries.contains(name)) {
            m_entries.removeIf([](const auto& entry) { return entry->until.hasExpired(); });
            if (m_entries.size() >= kMostEntries) m_entries.clear();
        }
        m_entries.insert(name, {hex, QDeadlineTimer(qint64(seconds) * 1000)});
    }

private:
    struct Entry {
        QString hex;
        QDeadlineTimer until;
    };

    Remembered() : m_key(32, Qt::Uninitialized) {
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_key.data()),
                                              m_key.size() / 4);
    }

    QByteArray Name(const HashInput& input) const {
        // The secret as it is hashed: in upper case.
        const QString text =
            input.salt + '\n' + QString::number(input.iterations) + '\n' + input.secret.toUpper();
        return QMessageAuthenticationCode::hash(text.toUtf8(), m_key, QCryptographicHash::Sha256);
    }

    QMutex m_mutex;
    QByteArray m_key;
    QHash<QByteArray, Entry> m_entries;
};

// Checks a secret against a stored hash. With rememberSeconds, a right secret's hash is
// remembered for that long after each use.
bool HashMatches(const QString& stored, const QString& secret, const QString& salt,
                 int rememberSeconds = 0) {
    if (stored.isEmpty() || secret.isEmpty()) return false;
    const Stored s = Parse(stored);
    if (s.iterations <= 0 || s.hex.isEmpty()) return false;
    const HashInput input{secret, salt, s.iterations};
    if (rememberSeconds > 0) {
        const QString known = Remembered::Instance().Find(input, rememberSeconds);
        // The remembered hash is still compared with the stored one. After SetVerify the old code
        // may be found here, but its hash no longer equals the stored one, and the full check
        // below refuses it too.
        if (!known.isEmpty() && SameText(s.hex, known)) return true;
    }
    if (!SameText(s.hex, Hex(input))) return false;
    if (rememberSeconds > 0) Remembered::Instance().Keep(input, s.hex, rememberSeconds);
    return true;
}

// How long a right code's hash is remembered (signon.remember-minutes; 0: not at all).
int RememberSeconds(Store& store) {
    bool ok = false;
    const int minutes =
        settings::Get(store, "signon.remember-minutes", QString::number(kDefaultRememberMinutes))
            .toInt(&ok);
    // Minutes are held between 0 and 1440 before they become seconds: 30 gives 1800, 5000 gives
    // 86400 and -5 gives 0. Text that is no number gives the default.
    return ok ? qBound(0, minutes, 24 * 60) * 60 : kDefaultRememberMinutes * 60;
}

// Checks a code against one of the user's hash columns; a right code whose hash is of a lower
// cost than the site's is hashed again at the site's.
bool Matches(Store& store, const QString& duz, const char* column, const QString& secret) {
    if (secret.isEmpty() || duz.isEmpty()) return false;
    // A column name cannot be a bound value, so it goes into the SQL text; column must be a fixed
    // name from the code, as in CheckVerify and CheckEsig, never input.
    const QString col = QLatin1String(column);
    QSqlQuery q =
        store.Exec(QStringLiteral("SELECT %1, salt FROM users WHERE duz = ?").arg(col), {duz});
    if (!q.next()) return false;
    const QString stored = q.value(0).toString();
    const QString salt = q.value(1).toString();
    q.finish();
    const int remember = RememberSeconds(store);
    if (!HashMatches(stored, secret, salt, remember)) return false;
    const int cost = HashCost(store);
    // Only upwards: a hash at a higher cost than the site's stays. The old salt is kept because
    // verify_hash and esig_hash share the one salt column, and a new salt would void the other
    // hash. With a memo, MakeHash can throw HashNeeded again, now for the new cost, before the row
    // is written.
    if (Parse(stored).iterations < cost) {
        const QString hash = MakeHash(store, secret, salt);
        store.Exec(QStringLiteral("UPDATE users SET %1 = ? WHERE duz = ?").arg(col), {hash, duz});
        if (remember > 0)
            Remembered::Instance().Keep({secret, salt, cost}, Parse(hash).hex, remember);
    }
    return true;
}

// An unknown user gives an empty text, so the callers that turn it into a number get 0.
QString Column(Store& store, const QString& duz, const char* column) {
    return store
        .Scalar(QStringLiteral("SELECT %1 FROM users WHERE duz = ?").arg(QLatin1String(column)),
                {duz})
        .toString();
}

// The site's key of the access code index, made on first use.
QByteArray IndexKey(Store& store) {
    // The stored access_index values depend on this key: if it is lost or replaced, they no longer
    // match. It is kept as 64 hex digits and used as 32 bytes.
    QString key = settings::Get(store, "signon.index-key");
    if (key.isEmpty()) {
        key = RandomHex(32);
        settings::Set(store, "signon.index-key", key);
    }
    return QByteArray::fromHex(key.toLatin1());
}

// With no salt per user, the same code gives the same text each time, so one query can find its
// owner. Upper-casing makes the lookup ignore case.
QString AccessIndex(Store& store, const QString& accessCode) {
    return QString::fromLatin1(QMessageAuthenticationCode::hash(accessCode.toUpper().toUtf8(),
                                                                IndexKey(store),
                                                                QCryptographicHash::Sha256)
                                   .toHex());
}

} // namespace

QString HashInput::Key() const {
    return salt + '\n' + QString::number(iterations) + '\n' + secret;
}

const QString* HashMemo::Find(const HashInput& input) const {
    const auto it = m_hashes.constFind(input.Key());
    return it == m_hashes.constEnd() ? nullptr : &it.value();
}

// Scopes nest: each puts back the memo that was there before. As the pointer is thread-local, a
// scope must end on the thread it began on, the innermost first.
HashMemoScope::HashMemoScope(HashMemo* memo) : m_previous(t_memo) {
    t_memo = memo;
}
HashMemoScope::~HashMemoScope() {
    t_memo = m_previous;
}

QString Derive(const HashInput& input) {
    g_derived.fetchAndAddRelaxed(1);
    // Changing the upper-casing, or the use of the salt as text rather than as decoded bytes,
    // would make the stored hashes fail.
    const QByteArray secret = input.secret.toUpper().toUtf8();
    const QByteArray salt = input.salt.toLatin1();
#ifdef KAL_SIM_OPENSSL
    QByteArray key(kKeyLength, Qt::Uninitialized);
    // Returns 1 on success; otherwise the Qt code below computes the same PBKDF2-HMAC-SHA256
    // result, so hashes from either are interchangeable.
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), input.iterations, EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char*>(key.data())) == 1)
        return QString::fromLatin1(key.toHex());
#endif
    return QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                  secret, salt, input.iterations,
                                                                  kKeyLength)
                                   .toHex());
}

qint64 DerivedCount() {
    return g_derived.loadRelaxed();
}

int HashCost(Store& store) {
    bool ok = false;
    const int cost =
        settings::Get(store, "signon.hash-cost", QString::number(kDefaultHashCost)).toInt(&ok);
    return ok ? qMax(1, cost) : kDefaultHashCost;
}

void Add(Store& store, const UserSpec& u) {
    // One transaction, so a failure in a key, context or division leaves no half-made user.
    store.Transaction([&] {
        const QString salt = RandomHex(16);
        // access_hash stays empty: a new user is found by access_index alone. One salt serves both
        // the verify and the esig hash.
        store.Exec("INSERT INTO users(duz, name, initials, title, service, access_hash, "
                   "verify_hash, esig_hash, salt, verify_expired, signon_refused, is_provider, "
                   "default_cosigner, selected_patient, access_index) "
                   "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {u.duz, u.name, u.initials, u.title, u.service, QString(),
                    MakeHash(store, u.verifyCode, salt), MakeHash(store, u.esigCode, salt), salt,
                    int(u.verifyExpired), int(u.signonRefused), int(u.isProvider),
                    u.defaultCosigner, u.selectedPatient,
                    u.accessCode.isEmpty() ? QString() : AccessIndex(store, u.accessCode)});
        for (const QString& key : u.keys)
            store.Exec("INSERT OR IGNORE INTO user_keys(duz, key) VALUES(?, ?)", {u.duz, key});
        for (const QString& context : u.contexts)
            store.Exec("INSERT OR IGNORE INTO user_contexts(duz, context) VALUES(?, ?)",
                       {u.duz, context});
        for (const Division& d : u.divisions)
            store.Exec("INSERT INTO user_divisions(duz, ien, name, code, is_default) "
                       "VALUES(?,?,?,?,?)",
                       {u.duz, d.ien, d.name, d.code, int(d.isDefault)});
    });
}

QString FindByAccess(Store& store, const QString& accessCode) {
    if (accessCode.isEmpty()) return {};
    const QString index = AccessIndex(store, accessCode);
    const QVariant duz = store.Scalar("SELECT duz FROM users WHERE access_index = ?", {index});
    if (duz.isValid()) return duz.toString();
    // Rows of an older store: each has a salt of its own, so each of them is tried.
    QSqlQuery q = store.Exec("SELECT duz, access_hash, salt FROM users WHERE access_index = '' "
                             "AND access_hash <> '' ORDER BY duz");
    QList<QStringList> legacy;
    while (q.next())
        legacy.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    q.finish();
    for (const QStringList& row : legacy) {
        if (!HashMatches(row[1], accessCode, row[2])) continue;
        // Moves the row to the index, so the next sign-on finds it with the first query and the
        // slow search gets one row shorter.
        store.Exec("UPDATE users SET access_index = ?, access_hash = '' WHERE duz = ?",
                   {index, row[0]});
        return row[0];
    }
    return {};
}

QString FindByCodes(Store& store, const QString& accessCode, const QString& verifyCode) {
    const QString duz = FindByAccess(store, accessCode);
    if (duz.isEmpty()) {
        CheckNobody(store, verifyCode);
        return {};
    }
    return CheckVerify(store, duz, verifyCode) ? duz : QString();
}

void CheckNobody(Store& store, const QString& verifyCode) {
    // The result is dropped; only the work matters, so that an unknown access code costs a hash as
    // a wrong verify code does. An empty code makes no hash, just as Matches makes none for a
    // known user.
    if (!verifyCode.isEmpty()) Hex({verifyCode, kNobodySalt, HashCost(store)});
}

bool CheckVerify(Store& store, const QString& duz, const QString& verifyCode) {
    return Matches(store, duz, "verify_hash", verifyCode);
}

void SetVerify(Store& store, const QString& duz, const QString& verifyCode) {
    // The salt is reused because esig_hash depends on it too. An empty code stores an empty hash,
    // which matches nothing.
    const QString salt = Column(store, duz, "salt");
    store.Exec("UPDATE users SET verify_hash = ?, verify_expired = 0 WHERE duz = ?",
               {MakeHash(store, verifyCode, salt), duz});
}

bool CheckEsig(Store& store, const QString& duz, const QString& esigCode) {
    return Matches(store, duz, "esig_hash", esigCode);
}

int AddFailedSignon(Store& store, const QString& duz) {
    store.Exec("UPDATE users SET failed_signons = failed_signons + 1 WHERE duz = ?", {duz});
    return FailedSignons(store, duz);
}

void ClearFailedSignons(Store& store, const QString& duz) {
    // The test for <> 0 means that a sign-on with no failures before it changes no row.
    store.Exec("UPDATE users SET failed_signons = 0 WHERE duz = ? AND failed_signons <> 0", {duz});
}

int FailedSignons(Store& store, const QString& duz) {
    return Column(store, duz, "failed_signons").toInt();
}

bool HasKey(Store& store, const QString& duz, const QString& key) {
    return store.Scalar("SELECT 1 FROM user_keys WHERE duz = ? AND key = ?", {duz, key}).isValid();
}

bool Exists(Store& store, const QString& duz) {
    return !duz.isEmpty() && store.Scalar("SELECT 1 FROM users WHERE duz = ?", {duz}).isValid();
}

QString Name(Store& store, const QString& duz) {
    return Column(store, duz, "name");
}
QString Initials(Store& store, const QString& duz) {
    return Column(store, duz, "initials");
}
QString Title(Store& store, const QString& duz) {
    return Column(store, duz, "title");
}
QString Service(Store& store, const QString& duz) {
    return Column(store, duz, "service");
}
QString SelectedPatient(Store& store, const QString& duz) {
    return Column(store, duz, "selected_patient");
}

bool VerifyExpired(Store& store, const QString& duz) {
    return Column(store, duz, "verify_expired").toInt() != 0;
}

// False for an unknown user as well, so this alone does not show that the user exists; Exists
// does.
bool SignonRefused(Store& store, const QString& duz) {
    return Column(store, duz, "signon_refused").toInt() != 0;
}

void SetSelectedPatient(Store& store, const QString& duz, const QString& dfn) {
    store.Exec("UPDATE users SET selected_patient = ? WHERE duz = ?", {dfn, duz});
}

bool HasContext(Store& store, const QString& duz, const QString& context) {
    return store.Scalar("SELECT 1 FROM user_contexts WHERE duz = ? AND context = ?", {duz, context})
        .isValid();
}

// Empty for a user without divisions. The order is by ien, so the default one can stand anywhere;
// isDefault marks it.
QList<Division> Divisions(Store& store, const QString& duz) {
    QList<Division> out;
    QSqlQuery q = store.Exec(
        "SELECT ien, name, code, is_default FROM user_divisions WHERE duz = ? ORDER BY ien", {duz});
    while (q.next())
        out << Division{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toInt() != 0};
    return out;
}

} // namespace sim::users
