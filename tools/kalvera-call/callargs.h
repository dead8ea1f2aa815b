#pragma once

#include "params.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The command line of kalvera-call, parsed without side effects.
struct TCallCommand {
    QStringList switches; // S=, SERVER=, P=, PORT= as given, for the session
    QString context = QStringLiteral("QVZT ANTICOAGULATION CONTEXT");
    QString procedure;
    QStringList params; // as typed; see ApplyCallParam
    bool help = false;
    bool version = false;
    QString error; // a usage error, empty when the line is good
};

TCallCommand ParseCallCommand(const QStringList& arguments);

// Sets parameter `index` from one PARAM word:
//   TEXT               a literal
//   lit:TEXT           a literal (for texts that begin with a prefix)
//   ref:TEXT           a reference
//   list:SUB=VAL,...   a list; each entry is split at its first "="
//   list@FILE          a list read from FILE, one SUB=VAL per line (blank lines skipped)
// Throws Exception for a malformed list or an unreadable file.
void ApplyCallParam(TParams& params, int index, const QString& word);

// Where the values of secret parameters come from, which never stand on the command line:
//   env:NAME     the environment variable NAME
//   ask:LABEL    asked on the terminal without echo ("LABEL: "; "Parameter N: " when empty)
struct TCallSecrets {
    std::function<std::optional<QString>(const QString& name)> Env;  // nullopt: not set
    std::function<std::optional<QString>(const QString& label)> Ask; // nullopt: no terminal
};
// Replaces each env: and ask: word by the literal word of its value ("lit:" + value), in
// order. Throws Exception for a variable that is not set or a question that cannot be asked.
void ResolveSecretParams(QStringList& words, const TCallSecrets& secrets);

QString CallUsage();
