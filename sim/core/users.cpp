#include "users.h"

#include "store.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace sim::users {

namespace {

constexpr int kIterations = 4000;
constexpr int kKeyLength = 32;

QString NewSalt() {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QString::fromLatin1(salt.toHex());
}

// An empty secret never matches: a user without an esig code cannot sign.
QString HashOrEmpty(const QString& secret, const QString& salt) {
    return secret.isEmpty() ? QString() : HashSecret(secret, salt);
}

bool Matches(Store& store, const QString& duz, const char* column, const QString& secret) {
    if (secret.isEmpty()) return false;
    QSqlQuery q = store.Exec(
        QStringLiteral("SELECT %1, salt FROM users WHERE duz = ?").arg(QLatin1String(column)),
        {duz});
    if (!q.next()) return false;
    const QString stored = q.value(0).toString();
    return !stored.isEmpty() && stored == HashSecret(secret, q.value(1).toString());
}

QString Column(Store& store, const QString& duz, const char* column) {
    return store
        .Scalar(QStringLiteral("SELECT %1 FROM users WHERE duz = ?").arg(QLatin1String(column)),
                {duz})
        .toString();
}

} // namespace

QString HashSecret(const QString& secret, const QString& salt) {
    const QByteArray key =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUpper().toUtf8(),
                                           salt.toLatin1(), kIterations, kKeyLength);
    return QString::fromLatin1(key.toHex());
}

void Add(Store& store, const UserSpec& u) {
    store.Transaction([&] {
        const QString salt = NewSalt();
        store.Exec("INSERT INTO users(duz, name, initials, title, service, access_hash, "
                   "verify_hash, esig_hash, salt, verify_expired, signon_refused, is_provider, "
                   "default_cosigner, selected_patient) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {u.duz, u.name, u.initials, u.title, u.service, HashOrEmpty(u.accessCode, salt),
                    HashOrEmpty(u.verifyCode, salt), HashOrEmpty(u.esigCode, salt), salt,
                    int(u.verifyExpired), int(u.signonRefused), int(u.isProvider),
                    u.defaultCosigner, u.selectedPatient});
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
    // Each user has a salt of its own, so every stored hash is tried.
    QSqlQuery q = store.Exec("SELECT duz, access_hash, salt FROM users ORDER BY duz");
    while (q.next()) {
        const QString stored = q.value(1).toString();
        if (!stored.isEmpty() && stored == HashSecret(accessCode, q.value(2).toString()))
            return q.value(0).toString();
    }
    return {};
}

QString FindByCodes(Store& store, const QString& accessCode, const QString& verifyCode) {
    const QString duz = FindByAccess(store, accessCode);
    if (duz.isEmpty() || !CheckVerify(store, duz, verifyCode)) return {};
    return duz;
}

bool CheckVerify(Store& store, const QString& duz, const QString& verifyCode) {
    return Matches(store, duz, "verify_hash", verifyCode);
}

void SetVerify(Store& store, const QString& duz, const QString& verifyCode) {
    const QString salt = Column(store, duz, "salt");
    store.Exec("UPDATE users SET verify_hash = ?, verify_expired = 0 WHERE duz = ?",
               {HashSecret(verifyCode, salt), duz});
}

bool CheckEsig(Store& store, const QString& duz, const QString& esigCode) {
    return Matches(store, duz, "esig_hash", esigCode);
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
