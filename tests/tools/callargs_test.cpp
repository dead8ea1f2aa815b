/*
 * Checks how the words of a command line become a remote call. ParseCallCommand splits them into
 * switches, context, procedure and parameter words. ResolveSecretParams then replaces the env: and
 * ask: words in place, and ApplyCallParam turns a word into the typed entry at its index in a
 * TParams. The secret sources are passed in as two functions, so the tests need neither a real
 * environment variable nor a terminal.
 */
#include "callargs.h"

#include "exceptions.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

// The first word that is neither a switch nor an option is the procedure, and whatever follows it
// is a parameter. So the second "--context" and "S=not-a-switch" stay plain text here, while the
// first "--context" takes the next word as its value even though it is empty.
TEST(CallCommand, OptionsBeforeTheProcedure) {
    const TCallCommand c = ParseCallCommand(
        {"S=host", "port=9300", "--context", "", "QVZT ONE", "S=not-a-switch", "--context"});
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_EQ(c.switches, QStringList({"S=host", "port=9300"}));
    EXPECT_EQ(c.context, "");
    EXPECT_EQ(c.procedure, "QVZT ONE");
    EXPECT_EQ(c.params, QStringList({"S=not-a-switch", "--context"}));

    // A bare "--" ends the options, which lets a procedure name begin with dashes. With no
    // --context given, the default context applies, unlike the explicit empty one above.
    const TCallCommand d = ParseCallCommand({"--", "--odd"});
    EXPECT_EQ(d.procedure, "--odd");
    EXPECT_EQ(d.context, "QVZT ANTICOAGULATION CONTEXT");
}

// The wrong lines are an empty one, a switch with no procedure, --context without its value and an
// unknown option. Asking for help needs no procedure.
TEST(CallCommand, UsageErrors) {
    for (const QStringList& args :
         {QStringList{}, QStringList{"S=x"}, QStringList{"--context"}, QStringList{"--bogus", "X"}})
        EXPECT_FALSE(ParseCallCommand(args).error.isEmpty()) << args.join(' ').toStdString();
    EXPECT_TRUE(ParseCallCommand({"S=x", "--help"}).help);
    EXPECT_TRUE(CallUsage().contains("KALVERA_ACCESS"));
}

TEST(CallCommand, ParamWords) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // One file covers several rules: the first "=" splits key from value, so "first=line" stays
    // whole, the blank line adds no entry, the carriage return before a line feed is dropped, and
    // the bytes are read as UTF-8.
    file.write("(1202)=first=line\n\nB=\xc3\xa9t\xc3\xa9\r\n");
    file.close();

    TParams params;
    // The lit: prefix is taken off once and the rest is not looked at again, so "lit:ref:x" is the
    // literal "ref:x". A bare "list:" is still a list, with no entries.
    const QStringList words = {
        "plain", "lit:ref:x", "ref:^TMP(1)", "list:1=a,2=b=c", "list@" + file.fileName(), "list:"};
    for (int i = 0; i < words.size(); ++i)
        ApplyCallParam(params, i, words[i]);
    EXPECT_EQ(params[0].Kind, literal);
    EXPECT_EQ(params[0].Value, "plain");
    EXPECT_EQ(params[1].Kind, literal);
    EXPECT_EQ(params[1].Value, "ref:x");
    EXPECT_EQ(params[2].Kind, reference);
    EXPECT_EQ(params[2].Value, "^TMP(1)");
    EXPECT_EQ(params[3].Kind, list);
    EXPECT_EQ(params[3].Mult.Items(), (QList<QPair<QString, QString>>{{"1", "a"}, {"2", "b=c"}}));
    EXPECT_EQ(params[4].Mult.Items(),
              (QList<QPair<QString, QString>>{{"(1202)", "first=line"}, {"B", "été"}}));
    EXPECT_EQ(params[5].Kind, list);
    EXPECT_EQ(params[5].Mult.Count(), 0);

    // A carriage return that ends no line is text, wherever it stands.
    QTemporaryFile inner;
    ASSERT_TRUE(inner.open());
    inner.write("\r=a\nC=x\ry");
    inner.close();
    ApplyCallParam(params, 6, "list@" + inner.fileName());
    EXPECT_EQ(params[6].Mult.Items(), (QList<QPair<QString, QString>>{{"\r", "a"}, {"C", "x\ry"}}));

    EXPECT_THROW(ApplyCallParam(params, 6, "list:novalue"), Exception);
    EXPECT_THROW(ApplyCallParam(params, 6, "list@/nonexistent/file"), Exception);
}

// Secret parameters come from the environment or the terminal, never from the command line.
TEST(CallCommand, SecretParamsFromTheEnvironmentOrTheTerminal) {
    QStringList asked;
    TCallSecrets secrets;
    // An empty optional means the variable is not set, while an optional holding an empty string
    // means it is set to nothing. The two must stay apart: the first is an error, the second gives
    // "lit:".
    secrets.Env = [](const QString& name) -> std::optional<QString> {
        if (name == "KALVERA_ESIG") return QStringLiteral("SIGN1");
        if (name == "EMPTY") return QString();
        return std::nullopt;
    };
    secrets.Ask = [&](const QString& label) -> std::optional<QString> {
        asked << label;
        return QStringLiteral("typed ") + label;
    };
    // An ask: word without a label is named by its position counted from one, so the word at index
    // 3 asks for "Parameter 4".
    QStringList words = {"env:KALVERA_ESIG",    "plain", "ask:Signature code", "ask:", "env:EMPTY",
                         "lit:env:KALVERA_ESIG"};
    // The resolved text gets the lit: prefix so that ApplyCallParam takes it literally: a code
    // such as "ref:x" becomes "lit:ref:x" and is not read as a reference. Words already marked
    // lit: are left as they are.
    ResolveSecretParams(words, secrets);
    EXPECT_EQ(words, (QStringList{"lit:SIGN1", "plain", "lit:typed Signature code",
                                  "lit:typed Parameter 4", "lit:", "lit:env:KALVERA_ESIG"}));
    EXPECT_EQ(asked, (QStringList{"Signature code", "Parameter 4"}));
    TParams params;
    ApplyCallParam(params, 0, words[0]);
    EXPECT_EQ(params[0].Kind, literal);
    EXPECT_EQ(params[0].Value, "SIGN1");

    struct Case {
        QString word;
        bool terminal;
        QString messagePart;
    };
    const QList<Case> failures = {
        {"env:UNSET_ONE", true, "UNSET_ONE\" (parameter 1) is not set"},
        {"env:", true, "is not set"},
        {"ask:Code", false, "No terminal"},
    };
    for (const Case& c : failures) {
        TCallSecrets noTerminal = secrets;
        if (!c.terminal) noTerminal.Ask = [](const QString&) { return std::nullopt; };
        QStringList one = {c.word};
        try {
            ResolveSecretParams(one, noTerminal);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.word.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.messagePart)) << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(CallUsage().contains("env:NAME"));
    EXPECT_TRUE(CallUsage().contains("SSHPW="));
}
