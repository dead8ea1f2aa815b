#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace sim {

// A fault injected into the replies, written "PROC:kind[:arg][:count]". PROC is a procedure
// name or "*" for any; kinds:
//   u411                 segment two "U411", the procedure is not run
//   delay:MS             the reply waits MS milliseconds
//   close-mid-reply      the procedure runs; half of the reply is sent and the connection closed
//   server-error:TEXT    data character 24 + TEXT, the procedure is not run
//   seg1:TEXT            segment one TEXT, the procedure is not run
//   refuse-krp-connect   a "[KRP]" connect is closed unanswered (PROC is not used)
// The count limits the rule to the first N matching requests; without one it applies to all.
struct FaultRule {
    enum class Kind { U411, Delay, CloseMidReply, ServerError, SegmentOne, RefuseKrpConnect };
    QString procedure;
    Kind kind = Kind::U411;
    QString arg;
    int remaining = -1; // -1: unlimited
    QString text;       // the rule as written

    static std::optional<FaultRule> Parse(const QString& text, QString* error);
    bool Matches(const QString& name) const;
    int DelayMs() const { return kind == Kind::Delay ? arg.toInt() : 0; }
};

// The rules of the command line and of a control file that is read again whenever its
// contents change, so that a running test can add faults.
class Faults {
public:
    bool Add(const QString& rule, QString* error);
    void SetControlFile(const QString& path) { m_controlFile = path; }
    // The fault for one request of this procedure, using up one of its count.
    std::optional<FaultRule> Take(const QString& procedure);
    // Whether a "[KRP]" connect is to be refused, using up one of the rule's count.
    bool TakeRefuseConnect();

private:
    void Reload();
    std::optional<FaultRule> TakeIf(bool (*accept)(const FaultRule&, const QString&),
                                    const QString& name);
    QList<FaultRule> m_rules;
    QList<FaultRule> m_fileRules;
    QString m_controlFile;
    QByteArray m_controlContents;
    bool m_controlRead = false;
};

} // namespace sim
