#include "stringpool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A text seen before comes back as the same string, whatever view it is read through; the
// strings outlive the pool and the text they were read from, and changing one changes no other.
TEST(StringPool, EqualTextsShareOneStringThatOutlivesThePool) {
    auto pool = std::make_unique<TStringPool>();
    QString row = QStringLiteral("5^phone^5^A Fib");
    const QString first = pool->Get(QStringView(row).mid(0, 1));
    const QString again = pool->Get(QStringView(row).mid(8, 1));
    EXPECT_EQ(first, "5");
    EXPECT_EQ(again.constData(), first.constData());
    EXPECT_NE(pool->Get(QStringView(row).mid(2, 5)).constData(), first.constData());

    QString changed = again;
    changed += "0";
    EXPECT_EQ(pool->Get(u"5"), "5");
    EXPECT_EQ(pool->Get(u"5").constData(), first.constData());

    row.fill('x');
    const QString kept = pool->Get(u"phone");
    pool.reset();
    EXPECT_EQ(first, "5");
    EXPECT_EQ(kept, "phone");
    EXPECT_EQ(changed, "50");
}

// However many texts it holds, each is found again.
TEST(StringPool, EveryTextOfManyIsFoundAgain) {
    TStringPool pool;
    std::vector<QString> first;
    for (int i = 0; i < 3000; ++i)
        first.push_back(pool.Get(QString::number(i)));
    for (int i = 0; i < 3000; ++i) {
        const QString again = pool.Get(QString::number(i));
        EXPECT_EQ(again, QString::number(i));
        EXPECT_EQ(again.constData(), first[size_t(i)].constData()) << i;
    }
}

TEST(StringPool, EmptyAndNullTextsReadAsBefore) {
    TStringPool pool;
    EXPECT_TRUE(pool.Get(QStringView()).isNull());
    const QString empty = pool.Get(QStringView(u"x").left(0));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
}
