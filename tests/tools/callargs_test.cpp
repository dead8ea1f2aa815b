#include "callargs.h"

#include "exceptions.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

TEST(CallCommand, OptionsBeforeTheProcedure) {
    const TCallCommand c = ParseCallCommand(
        {"S=host", "port=9300", "--context", "", "QVZT ONE", "S=not-a-switch", "--context"});
    EXPECT_TRUE(c.error.isEmpty());
    EXPECT_EQ(c.switches, QStringList({"S=host", "port=9300"}));
    EXPECT_EQ(c.context, "");
    EXPECT_EQ(c.procedure, "QVZT ONE");
    EXPECT_EQ(c.params, QStringList({"S=not-a-switch", "--context"}));

    const TCallCommand d = ParseCallCommand({"--", "--odd"});
    EXPECT_EQ(d.procedure, "--odd");
    EXPECT_EQ(d.context, "QVZT ANTICOAGULATION CONTEXT");
}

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
    file.write("(1202)=first=line\n\nB=\xc3\xa9t\xc3\xa9\r\n");
    file.close();

    TParams params;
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
