#pragma once

#include "params.h"

#include <QString>
#include <QStringList>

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

QString CallUsage();
