/*
 * Looks up call parameters and keeps two process-wide tables, one of procedures under their exact
 * names and one of secrets under folded names, so masking also covers spellings that FindProcedure
 * does not find.
 */
#include "procedure.h"

#include <QHash>

namespace sim {

QString Param::At(const QString& subscript) const {
    // With duplicate subscripts the first entry sent wins.
    for (const auto& entry : list)
        if (entry.first == subscript) return entry.second;
    return {};
}

QString Request::Literal(int i) const {
    const Param* p = At(i);
    return p ? p->value : QString();
}

const Param* Request::At(int i) const {
    return i >= 0 && i < params.size() ? &params[i] : nullptr;
}

namespace {
QHash<QString, Procedure>& Table() {
    // Built on first use, so registrations from static initialisers find it ready whatever their
    // order.
    static QHash<QString, Procedure> table;
    return table;
}
// Upper case, runs of white space as one space, none at the ends.
QString Folded(const QString& name) {
    return name.simplified().toUpper();
}
QHash<QString, Secrets>& SecretTable() {
    static QHash<QString, Secrets> table;
    return table;
}
} // namespace

void RegisterProcedure(const QString& name, Access access, Handler handler, Secrets secrets) {
    // A second registration under the same name replaces the first.
    Table().insert(name, Procedure{name, access, std::move(handler), secrets});
    // A name once registered with secrets keeps them.
    if (secrets.all || !secrets.params.isEmpty()) SecretTable().insert(Folded(name), secrets);
}

Secrets SecretsOf(const QString& name) {
    return SecretTable().value(Folded(name));
}

const Procedure* FindProcedure(const QString& name) {
    auto& table = Table();
    auto it = table.constFind(name);
    // The pointer refers into the hash, so it must not be kept across a later registration.
    return it == table.constEnd() ? nullptr : &it.value();
}

QStringList ProcedureNames() {
    QStringList names = Table().keys();
    names.sort();
    return names;
}

} // namespace sim
