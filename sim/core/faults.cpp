/*
 * Parses fault rules, keeps them in two lists and hands them out to the requests they match. Rules
 * passed to Add stay for the life of the object, while those of the control file are rebuilt from
 * it. A request goes through Take and a connect through TakeRefuseConnect; both end in TakeIf,
 * which calls Reload first, so an edit of the file takes effect with the next request and needs no
 * timer or watcher. Taking a rule lowers its count in the list, so asking for a fault also uses it
 * up.
 */
#include "faults.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace sim {

namespace {

// Signs and an empty string fail, so a written count cannot be the -1 that means unlimited. "0"
// passes and makes a rule that never fires.
bool IsCount(const QString& s) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(s).hasMatch();
}

} // namespace

std::optional<FaultRule> FaultRule::Parse(const QString& input, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<FaultRule> {
        if (error) *error = QStringLiteral("fault rule \"%1\": %2").arg(input, why);
        return std::nullopt;
    };
    const QString text = input.trimmed();
    QStringList parts = text.split(':');
    if (parts.size() < 2 || parts[0].isEmpty())
        return fail(QStringLiteral("expected PROC:kind[:arg][:count]"));
    FaultRule rule;
    rule.text = text;
    rule.procedure = parts[0];
    const QString kind = parts[1].trimmed().toLower();
    QStringList rest = parts.mid(2);
    const bool takesArg = kind == "delay" || kind == "server-error" || kind == "seg1";
    if (takesArg) {
        if (rest.isEmpty()) return fail(QStringLiteral("%1 needs an argument").arg(kind));
        // The last field is a count only when another is left for the argument: "P:delay:500"
        // gives the argument 500 and no limit, "P:delay:500:2" the same argument and a limit of 2.
        if (rest.size() >= 2 && IsCount(rest.last())) {
            rule.remaining = rest.takeLast().toInt();
        }
        // Joined again because the text may hold colons: "P:seg1:a:b" gives the argument "a:b".
        rule.arg = rest.join(':');
    } else {
        if (rest.size() > 1) return fail(QStringLiteral("too many fields"));
        if (rest.size() == 1) {
            if (!IsCount(rest[0])) return fail(QStringLiteral("the count must be a number"));
            rule.remaining = rest[0].toInt();
        }
    }
    if (kind == "u411")
        rule.kind = Kind::U411;
    else if (kind == "delay") {
        rule.kind = Kind::Delay;
        if (!IsCount(rule.arg)) return fail(QStringLiteral("delay needs milliseconds"));
    } else if (kind == "close-mid-reply")
        rule.kind = Kind::CloseMidReply;
    else if (kind == "server-error")
        rule.kind = Kind::ServerError;
    else if (kind == "seg1")
        rule.kind = Kind::SegmentOne;
    else if (kind == "refuse-krp-connect")
        rule.kind = Kind::RefuseKrpConnect;
    else
        return fail(QStringLiteral("unknown kind \"%1\"").arg(kind));
    return rule;
}

bool FaultRule::Matches(const QString& name) const {
    return procedure == QLatin1String("*") || procedure == name;
}

bool Faults::Add(const QString& text, QString* error) {
    auto rule = FaultRule::Parse(text, error);
    if (!rule) return false;
    m_rules << *rule;
    return true;
}

void Faults::Reload() {
    if (m_controlFile.isEmpty()) return;
    QFile f(m_controlFile);
    QByteArray contents;
    if (f.open(QIODevice::ReadOnly)) contents = f.readAll();
    // A file that cannot be opened counts as empty, so removing it drops its rules at the next
    // request.
    if (m_controlRead && contents == m_controlContents) return;
    m_controlRead = true;
    m_controlContents = contents;
    // Rules that stay the same keep what is left of their counts.
    QHash<QString, QList<int>> left;
    // Identical lines each have their own entry, given back in file order. After an edit elsewhere
    // in the file, "P:u411:2" with one use left goes on with 1, not 2.
    for (const FaultRule& r : m_fileRules)
        left[r.text] << r.remaining;
    QList<FaultRule> rules;
    for (const QString& line : QString::fromUtf8(contents).split('\n')) {
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith('#')) continue;
        auto rule = FaultRule::Parse(t, nullptr);
        if (!rule) {
            qWarning("norvane-sim: ignoring bad fault rule: %s", qPrintable(t));
            continue;
        }
        auto it = left.find(rule->text);
        if (it != left.end() && !it->isEmpty()) rule->remaining = it->takeFirst();
        rules << *rule;
    }
    m_fileRules = rules;
}

std::optional<FaultRule> Faults::TakeIf(bool (*accept)(const FaultRule&, const QString&),
                                        const QString& name) {
    Reload();
    // Rules from Add come first; within a list the first that accepts wins, so a spent rule lets a
    // later one take over.
    for (QList<FaultRule>* list : {&m_rules, &m_fileRules}) {
        for (FaultRule& rule : *list) {
            if (rule.remaining == 0 || !accept(rule, name)) continue;
            if (rule.remaining > 0) --rule.remaining;
            return rule;
        }
    }
    return std::nullopt;
}

std::optional<FaultRule> Faults::Take(const QString& procedure) {
    return TakeIf(
        [](const FaultRule& r, const QString& n) {
            return r.kind != FaultRule::Kind::RefuseKrpConnect && r.Matches(n);
        },
        procedure);
}

bool Faults::TakeRefuseConnect() {
    return TakeIf([](const FaultRule& r,
                     const QString&) { return r.kind == FaultRule::Kind::RefuseKrpConnect; },
                  {})
        .has_value();
}

} // namespace sim
