// The VB value model: conversions between the types, overflow, rounding.
#include "automation/variant.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>

using automation::Currency;
using automation::Date;
using automation::Variant;
using automation::VarType;
namespace errc = automation::errc;

namespace {

// Builds a Decimal from its text form.
Variant dec(const char* text) { return Variant::fromDecimal(QString::fromLatin1(text)); }

// Runs f and returns the number of the RuntimeError it raised, or 0 if it returned normally; other
// exceptions pass through.
int32_t errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const automation::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// ---------------------------------------------------------------------------

struct OverflowCase {
    const char* name;
    std::function<void()> convert;
    // The expected error number, or 0 when the conversion must succeed. Successful cases check
    // their result inside the lambda.
    int32_t error;  // 0: converts
};

class Overflow : public ::testing::TestWithParam<OverflowCase> {};

}  // namespace

TEST_P(Overflow, RaisesSixOutsideTheRange)
{
    EXPECT_EQ(errorOf(GetParam().convert), GetParam().error);
}

// Integer is -32768..32767 and rounds halves to even: 32767.5 rounds up to 32768 and overflows,
// while -32768.5 rounds to the even -32768 and fits. Currency is an int64 scaled by 10000, so
// -922337203685477.5808 is exactly the int64 minimum and the same magnitude positive is one past
// the maximum.
INSTANTIATE_TEST_SUITE_P(
    Narrowing, Overflow,
    ::testing::Values(
        OverflowCase{"LongAboveInteger", [] { Variant::fromLong(32768).toInteger(); }, errc::Overflow},
        OverflowCase{"LongBelowInteger", [] { Variant::fromLong(-32769).toInteger(); }, errc::Overflow},
        OverflowCase{"IntegerMax", [] { EXPECT_EQ(Variant::fromLong(32767).toInteger(), 32767); }, 0},
        OverflowCase{"RoundsUpIntoOverflow", [] { Variant::fromDouble(32767.5).toInteger(); }, errc::Overflow},
        OverflowCase{"HalfToEvenStaysInside", [] { EXPECT_EQ(Variant::fromDouble(-32768.5).toInteger(), -32768); }, 0},
        OverflowCase{"TextAboveInteger", [] { Variant("40000").toInteger(); }, errc::Overflow},
        OverflowCase{"DoubleAboveLong", [] { Variant::fromDouble(2147483647.5).toLong(); }, errc::Overflow},
        OverflowCase{"ByteAbove255", [] { Variant::fromInteger(256).toByte(); }, errc::Overflow},
        OverflowCase{"ByteBelowZero", [] { Variant::fromInteger(-1).toByte(); }, errc::Overflow},
        OverflowCase{"CheckedInteger", [] { automation::checkedInteger(32768); }, errc::Overflow},
        OverflowCase{"CheckedLong", [] { automation::checkedLong(int64_t(1) << 31); }, errc::Overflow},
        OverflowCase{"CurrencyOfHugeDouble", [] { Variant::fromDouble(1e20).toCurrency(); }, errc::Overflow},
        OverflowCase{"CurrencyOfHugeDecimal", [] { dec("922337203685477.5808").toCurrency(); }, errc::Overflow},
        OverflowCase{"CurrencyMinimum",
                     [] { EXPECT_EQ(dec("-922337203685477.5808").toCurrency().scaled, std::numeric_limits<int64_t>::min()); },
                     0},
        OverflowCase{"DateOutOfRange", [] { Variant::fromDouble(3e6).toDate(); }, errc::Overflow},
        OverflowCase{"NaNIntoInteger", [] { Variant::fromDouble(std::nan("")).toInteger(); }, errc::Overflow},
        OverflowCase{"NaNIntoDate", [] { Variant::fromDouble(std::nan("")).toDate(); }, errc::Overflow},
        OverflowCase{"SingleOfHugeDouble", [] { Variant::fromDouble(1e300).toSingle(); }, errc::Overflow},
        OverflowCase{"DecimalWithHugeExponent", [] { dec("1e999999999"); }, errc::Overflow},
        // A date serial as a file may hold it (a Jet Date/Time is a raw double).
        OverflowCase{"TextOfDate1e19", [] { Variant::fromDate(Date{1e19}).toString(); }, errc::Overflow},
        OverflowCase{"TextOfDate1e300", [] { Variant::fromDate(Date{-1e300}).toString(); }, errc::Overflow},
        OverflowCase{"DateTimeOfDateNaN", [] { automation::dateTimeFromDate(Date{std::nan("")}); }, errc::Overflow},
        OverflowCase{"TextOfYearOne", [] { EXPECT_EQ(Variant::fromDate(Date{-693593}).toString(), "0001-01-01"); }, 0},
        OverflowCase{"NullIntoLong", [] { Variant::null().toLong(); }, errc::InvalidUseOfNull}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// ---------------------------------------------------------------------------

struct TextCase {
    const char* name;
    Variant value;
    const char* text;  // CStr
};

class TextOfValue : public ::testing::TestWithParam<TextCase> {};

}  // namespace

// Converts the value to text and compares it with the expected CStr output.
TEST_P(TextOfValue, IsVbsText)
{
    EXPECT_EQ(GetParam().value.toString(), QString::fromLatin1(GetParam().text));
}

// Doubles print with at most 15 significant digits: 1/3 becomes fifteen 3s, and 0.1 + 0.2 rounds
// to 0.3. Large and tiny values switch to exponent form. Currency 12345 divided by 10000 gives
// 1.2345. A date serial's fraction is the time of day, and -1.25 is day -1 plus a quarter day.
INSTANTIATE_TEST_SUITE_P(
    CStr, TextOfValue,
    ::testing::Values(TextCase{"Integer", Variant::fromInteger(-5), "-5"},
                      TextCase{"Long", Variant::fromLong(2147483647), "2147483647"},
                      TextCase{"DoubleTenth", Variant::fromDouble(0.1), "0.1"},
                      TextCase{"DoubleSum", Variant::fromDouble(0.1 + 0.2), "0.3"},
                      TextCase{"DoubleThird", Variant::fromDouble(1.0 / 3), "0.333333333333333"},
                      TextCase{"DoubleWhole", Variant::fromDouble(100), "100"},
                      TextCase{"DoubleFifteenDigits", Variant::fromDouble(123456789012345.0), "123456789012345"},
                      TextCase{"DoubleLarge", Variant::fromDouble(1e20), "1E+20"},
                      TextCase{"DoubleRoundedLarge", Variant::fromDouble(123456789012345678.0), "1.23456789012346E+17"},
                      TextCase{"DoubleSmall", Variant::fromDouble(0.00001), "1E-05"},
                      TextCase{"DoubleNegativeZero", Variant::fromDouble(-0.0), "0"},
                      TextCase{"Single", Variant::fromSingle(1.1f), "1.1"},
                      TextCase{"Currency", Variant::fromCurrency(Currency{12345}), "1.2345"},
                      TextCase{"CurrencyNegative", Variant::fromCurrency(Currency{-5000}), "-0.5"},
                      TextCase{"Decimal", dec("-000.50"), "-0.5"},
                      TextCase{"BooleanTrue", Variant::fromBoolean(true), "True"},
                      TextCase{"Empty", Variant(), ""},
                      TextCase{"DateOnly", Variant::fromDate(Date{44259}), "2021-03-04"},
                      TextCase{"DateAndTime", Variant::fromDate(Date{44259.5}), "2021-03-04 12:00:00"},
                      TextCase{"TimeOnly", Variant::fromDate(Date{0.75}), "18:00:00"},
                      TextCase{"DateBefore1899", Variant::fromDate(Date{-1.25}), "1899-12-29 06:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct NumberCase {
    const char* name;
    const char* text;
    double number;  // CDbl; NaN: raises 13
};

class NumberOfText : public ::testing::TestWithParam<NumberCase> {};

}  // namespace

TEST_P(NumberOfText, IsVbsNumber)
{
    const Variant v(GetParam().text);
    if (std::isnan(GetParam().number)) {
        EXPECT_EQ(errorOf([&] { v.toDouble(); }), errc::TypeMismatch);
        EXPECT_FALSE(v.isNumeric());
    } else {
        EXPECT_EQ(v.toDouble(), GetParam().number);
        EXPECT_TRUE(v.isNumeric());
    }
}

// Surrounding blanks are trimmed and &H marks hexadecimal. Empty text, trailing letters and "inf"
// are rejected.
INSTANTIATE_TEST_SUITE_P(CDbl, NumberOfText,
                         ::testing::Values(NumberCase{"Blanks", " 12 ", 12}, NumberCase{"Fraction", "1.5", 1.5},
                                           NumberCase{"Negative", "-0.25", -0.25},
                                           NumberCase{"Exponent", "1e3", 1000}, NumberCase{"Hex", "&H10", 16},
                                           NumberCase{"Empty", "", std::nan("")},
                                           NumberCase{"Word", "abc", std::nan("")},
                                           NumberCase{"Trailing", "12abc", std::nan("")},
                                           NumberCase{"Infinity", "inf", std::nan("")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NumberOfText, ExactConversions)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(Variant("2.5").toLong(), 2);
    EXPECT_EQ(Variant("3.5").toLong(), 4);
    EXPECT_EQ(Variant(" 1.50 ").toDecimal().text, QStringLiteral("1.5"));
    // Currency keeps four decimals and rounds half to even: 1.23456 is 12345.6 and becomes 12346.
    // 0.00005 is 0.5 and becomes 0. 0.00015 is 1.5 and becomes 2. -0.00025 is -2.5 and becomes -2.
    EXPECT_EQ(Variant("1.23456").toCurrency().scaled, 12346);
    EXPECT_EQ(Variant("0.00005").toCurrency().scaled, 0);
    EXPECT_EQ(Variant("0.00015").toCurrency().scaled, 2);
    EXPECT_EQ(Variant("-0.00025").toCurrency().scaled, -2);
    EXPECT_EQ(Variant("True").toBoolean(), true);
    EXPECT_EQ(Variant("0").toBoolean(), false);
    EXPECT_EQ(errorOf([] { Variant("maybe").toBoolean(); }), errc::TypeMismatch);
    // A Single becomes a Decimal by its own seven digits.
    EXPECT_EQ(Variant::fromSingle(1.1f).toDecimal().text, QStringLiteral("1.1"));
    // A large Double becomes a Decimal written out in full, with no exponent.
    EXPECT_EQ(Variant::fromDouble(1e20).toDecimal().text, QStringLiteral("100000000000000000000"));
}

namespace {

struct DateCase {
    const char* name;
    const char* text;
    double serial;  // NaN: raises 13
};

class DateOfText : public ::testing::TestWithParam<DateCase> {};

}  // namespace

// EXPECT_DOUBLE_EQ allows a few units in the last place, so time fractions need not be bit-exact.
TEST_P(DateOfText, IsVbsDate)
{
    const Variant v(GetParam().text);
    if (std::isnan(GetParam().serial))
        EXPECT_EQ(errorOf([&] { v.toDate(); }), errc::TypeMismatch);
    else
        EXPECT_DOUBLE_EQ(v.toDate().serial, GetParam().serial);
}

// Slash dates are read day first: "1/2/2003" is 1 February, serial 37622 + 31 = 37653. An
// impossible day such as 30 February is rejected, not carried into March.
INSTANTIATE_TEST_SUITE_P(CDate, DateOfText,
                         ::testing::Values(DateCase{"Iso", "2021-03-04", 44259},
                                           DateCase{"IsoWithTime", "2021-03-04 12:00", 44259.5},
                                           DateCase{"IsoT", "2021-03-04T18:00:00", 44259.75},
                                           DateCase{"DayMonthYear", "31/12/2010", 40543},
                                           DateCase{"ShortDayMonth", "1/2/2003", 37653},
                                           DateCase{"TimeOnly", "12:00", 0.5},
                                           DateCase{"Epoch", "1899-12-30", 0},
                                           DateCase{"BeforeEpochWithTime", "1899-12-29 06:00:00", -1.25},
                                           DateCase{"NoSuchDay", "2021-02-30", std::nan("")},
                                           DateCase{"Words", "not a date", std::nan("")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateOfText, DateTimesRoundTrip)
{
    // Times are built in UTC so the comparison does not depend on the local time zone.
    const QDateTime dt(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC);
    EXPECT_DOUBLE_EQ(automation::dateFromDateTime(dt).serial, -1.25);
    EXPECT_EQ(automation::dateTimeFromDate(Date{-1.25}), dt);
    // The missing 1e-9 of a day is about 86 microseconds, below QDateTime's millisecond
    // resolution, and the result is the next midnight.
    EXPECT_EQ(automation::dateTimeFromDate(Date{44259.999999999}),
              QDateTime(QDate(2021, 3, 5), QTime(0, 0), Qt::UTC));
}

namespace {

struct RoundCase {
    double value;
    int16_t integer;  // CInt: halves to even
};

class HalfToEven : public ::testing::TestWithParam<RoundCase> {};

}  // namespace

TEST_P(HalfToEven, CIntAndCLng)
{
    EXPECT_EQ(Variant::fromDouble(GetParam().value).toInteger(), GetParam().integer) << GetParam().value;
    // Long rounds halves the same way as Integer.
    EXPECT_EQ(Variant::fromDouble(GetParam().value).toLong(), GetParam().integer) << GetParam().value;
    // Each case times 10000 is a whole number, up to floating error, so no half arises and llround
    // gives the exact expected scaled Currency.
    EXPECT_EQ(Variant::fromDouble(GetParam().value).toCurrency().scaled,
              static_cast<int64_t>(std::llround(GetParam().value * 10000))) << GetParam().value;
}

// 2.4999 stays below the half and 2.5000001 is just above it, so only exact halves go to the even
// neighbour.
INSTANTIATE_TEST_SUITE_P(Rounding, HalfToEven,
                         ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2},
                                           RoundCase{3.5, 4}, RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                           RoundCase{-2.5, -2}, RoundCase{2.4999, 2}, RoundCase{2.5000001, 3}));

// A String held as UTF-8 is the same String as one held as UTF-16: same
// type, text, equality and conversions; only its UTF-8 is handed on as is.
TEST(Utf8String, BehavesAsTheSameString)
{
    // The UTF-8 bytes of text below, starting with U+FEFF.
    const QByteArray utf8("\xEF\xBB\xBF 12,5 \xC3\xA8\xF0\x9F\x98\x80");
    const Variant held = Variant::fromUtf8(utf8);
    const QString text = QStringLiteral("\uFEFF 12,5 \u00E8\U0001F600");
    EXPECT_EQ(held.type(), VarType::String);
    EXPECT_EQ(held.typeName(), QStringLiteral("String"));
    EXPECT_EQ(held.toString(), text);  // the leading U+FEFF is text, not a byte-order mark
    // Equality holds in both directions between the UTF-8 and the UTF-16 forms.
    EXPECT_EQ(held, Variant::fromString(text));
    EXPECT_EQ(Variant::fromString(text), held);
    EXPECT_FALSE(held == Variant::fromUtf8("other"));
    // Comparing data pointers shows the held UTF-8 buffer itself is handed back, not a copy.
    EXPECT_EQ(held.toUtf8().constData(), utf8.constData());
    EXPECT_EQ(held.toBytes(), Variant::fromString(text).toBytes());
    // A string held as UTF-16 encodes to the same bytes the UTF-8 form holds.
    EXPECT_EQ(Variant::fromString(text).toUtf8(), utf8);

    // Numeric, boolean, decimal and date conversions of UTF-8 text follow the same rules as those
    // of UTF-16 text, blanks and mismatches included.
    EXPECT_EQ(Variant::fromUtf8(" 42 ").toLong(), 42);
    EXPECT_TRUE(Variant::fromUtf8("True").toBoolean());
    EXPECT_EQ(Variant::fromUtf8("12.50").toDecimal().text, QStringLiteral("12.5"));
    EXPECT_EQ(Variant::fromUtf8("2020-01-31").toDate(), Variant::fromString(QStringLiteral("2020-01-31")).toDate());
    EXPECT_TRUE(Variant::fromUtf8("1e3").isNumeric());
    EXPECT_EQ(errorOf([] { Variant::fromUtf8("abc").toLong(); }), errc::TypeMismatch);
}
