/*
 * Checks two containers for call parameters: TMult, which maps subscripts to values in insertion
 * order, and TParams, a growable row of records that each carry a TMult. The tests build their own
 * objects and need no server. They also compare the exact text raised for a missing subscript,
 * because it is put together from the names of the owner, the slot and the list.
 */
#include "params.h"

#include "exceptions.h"

#include <gtest/gtest.h>

namespace {

// Returns the text of the exception that Get raises for a missing subscript. The marker returned
// when nothing is thrown matches none of the expected messages, so a Get that stops throwing fails
// the comparison.
QString UndefinedMessage(const TMult& mult, const QString& subscript) {
    try {
        mult.Get(subscript);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

TEST(TMult, SubscriptsIgnoreCaseKeepOrderAndReplaceInPlace) {
    TMult m;
    m.Set("b", "1");
    m.Set("(1202)", "first");
    m.Set("A", "2");
    m.Set("(1202)", "second");
    m.Set("a", "3");
    // Five calls leave three entries, since setting an existing subscript changes its value but
    // not its position.
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Subscript(0), "b");
    EXPECT_EQ(m.Subscript(1), "(1202)");
    EXPECT_EQ(m.Value(1), "second");
    EXPECT_EQ(m.Subscript(2), "A"); // the first spelling stays
    EXPECT_EQ(m.Get("a"), "3");
    EXPECT_EQ(m.First(), "b");
    EXPECT_EQ(m.Last(), "A");
    // An index outside 0 to Count() - 1 gives an empty string, not an exception.
    EXPECT_EQ(m.Subscript(3), "");
    EXPECT_EQ(m.Subscript(-1), "");
}

TEST(TMult, Order) {
    TMult m;
    for (const char* s : {"x", "y", "z"})
        m.Set(s, "v");
    // An empty subscript stands outside the list: a positive direction gives the first entry, zero
    // or a negative one the last. From y, direction 0 leads nowhere, and neither does the unknown
    // q.
    struct Case {
        const char* subscript;
        int direction;
        const char* expected;
    } cases[] = {
        {"x", 1, "y"}, {"Y", 1, "z"}, {"z", 1, ""}, {"z", -1, "y"}, {"x", -1, ""}, {"y", 0, ""},
        {"q", 1, ""},  {"", 1, "x"},  {"", 5, "x"}, {"", 0, "z"},   {"", -1, "z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Order(c.subscript, c.direction), c.expected)
            << c.subscript << " " << c.direction;
    EXPECT_EQ(TMult().Order("", 1), "");
}

TEST(TMult, AssignReplacesContent) {
    TMult m;
    m.Set("old", "gone");
    m.Assign(QStringList{"a", "b", "c"});
    ASSERT_EQ(m.Count(), 3);
    // A string list is stored under its indexes written as text, so c is found under 2.
    EXPECT_EQ(m.Subscript(0), "0");
    EXPECT_EQ(m.Get("2"), "c");
    EXPECT_FALSE(m.Contains("old"));

    TMult other;
    other.Set("K", "v");
    m.Assign(other);
    EXPECT_EQ(m.Count(), 1);
    EXPECT_EQ(m.Get("k"), "v");
}

TEST(TMult, UndefinedText) {
    TMult unnamed;
    EXPECT_EQ(UndefinedMessage(unnamed, "x"), "TMult_instance[x]\r\nis undefined");
    TMult named("Lines");
    EXPECT_EQ(UndefinedMessage(named, "x"), "Lines[x]\r\nis undefined");

    TParams params;
    params.Param(1).Kind = list;
    EXPECT_EQ(UndefinedMessage(params.Param(1).Mult, "(1202)"),
              "TDUVUrizod_instance.Param[1].Mult[(1202)]\r\nis undefined");
    // The list existed before this rename, yet its message must follow the new owner name.
    params.SetOwnerName("RPCBroker1");
    EXPECT_EQ(UndefinedMessage(params.Param(1).Mult, "(1202)"),
              "RPCBroker1.Param[1].Mult[(1202)]\r\nis undefined");

    // A copy taken out of the list belongs to no broker.
    const TMult copy = params.Param(1).Mult;
    EXPECT_EQ(UndefinedMessage(copy, "q"), "Mult[q]\r\nis undefined");
}

TEST(TParams, ParamGrowsWithEmptySlots) {
    TParams params;
    TParamRecord& third = params.Param(3);
    EXPECT_EQ(params.Count(), 4);
    EXPECT_EQ(third.Kind, undefined);
    // Asking for slot 3 creates that record alone; slots 0 to 2 count but stay null until they are
    // asked for.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(params.At(i), nullptr) << i;
    EXPECT_EQ(params.At(3), &third);
    EXPECT_EQ(params.At(4), nullptr);
    EXPECT_EQ(&params[3], &third); // the same record again

    params.Param(1).Value = "v";
    EXPECT_EQ(params.Count(), 4);
    EXPECT_NE(params.At(1), nullptr);
    params.Clear();
    EXPECT_EQ(params.Count(), 0);
}

TEST(TParams, IndexLimit) {
    TParams params;
    EXPECT_THROW(params.Param(-1), Exception);
    EXPECT_THROW(params.Param(TParams::kMaxCount), Exception);
    params.Param(TParams::kMaxCount - 1);
    EXPECT_EQ(params.Count(), TParams::kMaxCount);
}

TEST(TParams, AssignCopiesRecordsAndSlots) {
    TParams from;
    from.Param(0).Kind = literal;
    from.Param(0).Value = "abc";
    from.Param(2).Kind = list;
    from.Param(2).Mult.Set("1", "line");

    TParams to(QStringLiteral("Other"));
    // Slot 5 makes the target longer than the source, 6 slots against 3, so the count below proves
    // that old slots go.
    to.Param(5).Value = "stale";
    to.Assign(from);
    ASSERT_EQ(to.Count(), 3);
    EXPECT_EQ(to.At(0)->Value, "abc");
    EXPECT_EQ(to.At(1), nullptr);
    EXPECT_EQ(to.At(2)->Kind, list);
    EXPECT_EQ(to.At(2)->Mult.Get("1"), "line");
    EXPECT_EQ(UndefinedMessage(to.At(2)->Mult, "9"), "Other.Param[2].Mult[9]\r\nis undefined");

    to.Param(2).Mult.Set("1", "changed");
    EXPECT_EQ(from.At(2)->Mult.Get("1"), "line");
}
