/*
 * Checks the reading and writing of date texts and the counting of months. The formats and the
 * current time are shared state inside Dates, so the fixture sets both before each test and puts
 * them back afterwards. Without that, the results would depend on the day and the locale of the
 * run.
 */
#include "dates.h"
#include "exceptions.h"

#include <gtest/gtest.h>

class DatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dates::SetFormats("M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss AP");
        // The year 2026 decides the century of two-digit years: 76 becomes 2076, exactly fifty
        // years ahead, while 77 would be fifty-one ahead and becomes 1977.
        Dates::SetNow(QDateTime(QDate(2026, 12, 22), QTime(10, 0)));
    }
    void TearDown() override {
        Dates::ResetFormats();
        Dates::SetNow({});
    }
};

TEST_F(DatesTest, ReadsMonthDayYearWithTwoDigitYearsWithinFiftyYears) {
    struct Case {
        const char* text;
        QDate want;
    } cases[] = {
        {"09/09/09", QDate(2009, 9, 9)},  {"12/31/76", QDate(2076, 12, 31)},
        {"1/1/77", QDate(1977, 1, 1)},    {"3/4/2025", QDate(2025, 3, 4)},
        {" 03-04-2025 ", QDate(2025, 3, 4)},
    };
    for (const auto& c : cases) {
        QDate d;
        ASSERT_TRUE(Dates::ReadShortDate(c.text, d)) << c.text;
        EXPECT_EQ(d, c.want) << c.text;
    }
    for (const char* bad : {"", "13/1/2020", "2/30/2020", "pending", "1/2"}) {
        QDate d;
        EXPECT_FALSE(Dates::ReadShortDate(bad, d)) << bad;
    }
    EXPECT_THROW(Dates::StrToDate("x"), EConvertError);
}

// Separators may be mixed, and blanks are allowed around the date but not inside it. A year of
// three or four digits is taken as written, so "0010" is the year 10 and "020" the year 20, while
// the single digit in "1-2/7" gets a century and gives 2007.
TEST_F(DatesTest, ReadsOnlyWholeShortDatesWithTheirSpacesAndSeparators) {
    struct Case {
        QString text;
        QDate want; // invalid: not read
    } cases[] = {
        {"\t1.2.2020\r\n", QDate(2020, 1, 2)},
        {"1-2/7", QDate(2007, 1, 2)},
        {"1/2/0010", QDate(10, 1, 2)},
        {"01/02/020", QDate(20, 1, 2)},
        {"123/1/2020", {}},
        {"1/123/2020", {}},
        {"1/2/20201", {}},
        {"1//2020", {}},
        {"1/2/", {}},
        {"1/2/2020x", {}},
        {"1 /2/2020", {}},
        {"1:2:2020", {}},
        {"0/2/2020", {}},
        {"2/29/2021", {}},
        {QString("1/2/2020") + QChar(0xA0), {}}, // spaces and digits are ASCII ones
        {QString(QChar(0x0661)) + "/2/2020", {}},
    };
    for (const auto& c : cases) {
        // The odd starting date shows that a failed read leaves the caller's variable alone.
        QDate d(1999, 9, 9);
        EXPECT_EQ(Dates::ReadShortDate(c.text, d), c.want.isValid()) << qPrintable(c.text);
        EXPECT_EQ(d, c.want.isValid() ? c.want : QDate(1999, 9, 9)) << qPrintable(c.text);
    }
}

TEST_F(DatesTest, DateTimeTextsUseAtSign) {
    QDateTime dt;
    ASSERT_TRUE(Dates::ReadDateTime("1/5/2027@14:30", dt));
    EXPECT_EQ(dt, QDateTime(QDate(2027, 1, 5), QTime(14, 30)));
    ASSERT_TRUE(Dates::ReadDateTime("1/5/2027@2:30 PM", dt));
    EXPECT_EQ(dt.time(), QTime(14, 30));
    ASSERT_TRUE(Dates::ReadDateTime("1/5/2027", dt));
    EXPECT_EQ(dt.time(), QTime(0, 0));
    EXPECT_EQ(Dates::DateTimeText(QDateTime(QDate(2027, 1, 5), QTime(9, 5))), "1/5/2027@09:05");
    // Midnight is written without a time, which matches the reading above, where a missing time
    // means 0:00.
    EXPECT_EQ(Dates::DateTimeText(QDateTime(QDate(2027, 1, 5), QTime(0, 0))), "1/5/2027");
}

TEST_F(DatesTest, ShortDateFollowsTheFormatAndMonthsAreWhole) {
    EXPECT_EQ(Dates::ShortDate(QDate(2026, 2, 3)), "2/3/2026");
    // From 23 June to 22 December is one day short of six months, so five count. The next pair
    // runs backwards and still gives a positive number.
    EXPECT_EQ(Dates::MonthsBetween(QDate(2026, 6, 23), QDate(2026, 12, 22)), 5);
    EXPECT_EQ(Dates::MonthsBetween(QDate(2026, 12, 22), QDate(2026, 6, 20)), 6);
}
