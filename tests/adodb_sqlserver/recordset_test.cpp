// Recordsets and statements over the SQL Server provider: field types and
// values, identity columns, appending and updating rows, errors, batches.
#include "sqlserver_test_support.h"

#include "adodb/recordset.h"
#include "automation/variant.h"

using namespace sqlservertest;
using adodb::Recordset;
using automation::Variant;
using automation::VarType;
namespace errc = automation::errc;

namespace {

// Drives adodb::Recordset and the connection's Execute against a scratch database, then checks
// what the server stored and what the recordset reads back. Each test gets a ScratchConnection
// fixture: conn is the connection under test, and db sets up tables and reads results back by SQL.
// Parameterized suites cover reading each column type, writing automation values into columns,
// failures raised at Update and refusals raised at assignment. Fixed tests cover column
// properties, appending rows, updating rows by key or by matching values, batch updates and
// multi-statement Execute. The two helpers here build a Decimal Variant from text and a
// UTC-midnight date Variant.
Variant decimal(const char* text) { return Variant::fromDecimal(QString::fromLatin1(text)); }
Variant date(int y, int m, int d) { return Variant::fromDateTime(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC)); }

// ---------------------------------------------------------------------------
// Reading: type codes and values of each column type.

struct TypeCase {
    // Suffix of the generated test name, given through the naming lambda of the instantiation, so
    // it must stay a valid identifier.
    const char* name;
    // Spliced into the CREATE TABLE for both the tested column v and the column n, which always
    // holds null.
    const char* sqlType;
    // Spliced into the INSERT as it stands, so string-like values carry their own SQL quotes, as
    // in the date and text cases.
    const char* literal;
    adodb::DataTypeEnum adoType;
    // Expected variant type of the value read; ByteArray also makes the test compare hex text
    // instead of the string form.
    VarType varType;
    const char* text;  // CStr of the value read
};

// Each instance gets its own scratch connection and one TypeCase from the list below.
class FieldTypes : public ScratchConnection, public ::testing::WithParamInterface<TypeCase> {};

}  // namespace

// Reads one stored literal through a static, optimistic recordset and checks the field's Type, the
// variant type and the text of v. It also checks that the null in n reads as Null, not Empty.
TEST_P(FieldTypes, TypeCodeAndValue)
{
    const TypeCase& c = GetParam();
    db.exec(QStringLiteral("create table t (v %1, n %1); insert into t values (%2, null)")
                .arg(QString::fromLatin1(c.sqlType), QString::fromUtf8(c.literal)));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from t"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    // Stops the test on an empty result, so the field checks below never run without a current
    // row.
    ASSERT_FALSE(rs.Eof());
    // Looking the field up as "V" also shows that field names match regardless of case.
    EXPECT_EQ(rs.Fields(QStringLiteral("V")).Type(), c.adoType);
    const Variant v = rs.Fields(QStringLiteral("v")).Value();
    // The streamed typeName shows the actual type when it differs from the expected one.
    EXPECT_EQ(v.type(), c.varType) << v.typeName().toStdString();
    // Bytes have no text form to compare, so they are compared as lowercase hex; the Bytea case
    // expects "00ff10".
    if (c.varType == VarType::ByteArray)
        EXPECT_EQ(v.toBytes().toHex(), QByteArray(c.text));
    else
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.text));
    EXPECT_TRUE(rs.Fields(QStringLiteral("n")).Value().isNull());
}

// bigint 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it comes back as
// Decimal. char(5) keeps its padding, so 'ab' reads as "ab   ". A uuid reads as upper-case braced
// text. 1899-12-29 lies one day before the automation date's zero of 1899-12-30. The timestamp's
// fraction .25 prints as .250.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldTypes,
    ::testing::Values(
        TypeCase{"SmallInt", "smallint", "-12", adodb::adSmallInt, VarType::Integer, "-12"},
        TypeCase{"Integer", "integer", "2147483647", adodb::adInteger, VarType::Long, "2147483647"},
        TypeCase{"BigInt", "bigint", "9007199254740993", adodb::adBigInt, VarType::Decimal, "9007199254740993"},
        TypeCase{"Real", "real", "1.5", adodb::adSingle, VarType::Single, "1.5"},
        TypeCase{"Double", "double precision", "0.1", adodb::adDouble, VarType::Double, "0.1"},
        TypeCase{"Money", "money", "-1234.56", adodb::adCurrency, VarType::Currency, "-1234.56"},
        TypeCase{"Numeric", "numeric(12,3)", "1234.5", adodb::adNumeric, VarType::Decimal, "1234.5"},
        TypeCase{"Boolean", "boolean", "true", adodb::adBoolean, VarType::Boolean, "True"},
        TypeCase{"Date", "date", "'2021-03-04'", adodb::adDBDate, VarType::Date, "2021-03-04"},
        TypeCase{"OldDate", "date", "'1899-12-29'", adodb::adDBDate, VarType::Date, "1899-12-29"},
        TypeCase{"Time", "time", "'13:14:15'", adodb::adDBTime, VarType::Date, "13:14:15"},
        TypeCase{"Timestamp", "timestamp", "'2021-03-04 13:14:15.25'", adodb::adDBTimeStamp, VarType::Date,
                 "2021-03-04 13:14:15.250"},
        TypeCase{"Char", "char(5)", "'ab'", adodb::adWChar, VarType::String, "ab   "},
        TypeCase{"VarChar", "varchar(20)", "'città'", adodb::adVarWChar, VarType::String, "città"},
        TypeCase{"Text", "text", "'a long text'", adodb::adLongVarWChar, VarType::String, "a long text"},
        TypeCase{"Bytea", "bytea", "'\\x00ff10'", adodb::adLongVarBinary, VarType::ByteArray, "00ff10"},
        TypeCase{"Uuid", "uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", adodb::adGUID, VarType::String,
                 "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// ---------------------------------------------------------------------------
// Writing: values of VB types into columns, as the server stores them.

struct WriteCase {
    const char* name;
    const char* sqlType;
    // Assigned to v on a fresh row as it stands; its Variant type picks the conversion under test.
    Variant value;
    const char* stored;  // the server's text of the stored value
};

class FieldWrites : public ScratchConnection, public ::testing::WithParamInterface<WriteCase> {};

}  // namespace

// Appends one row through AddNew, assignment and Update, then compares the server's own text cast
// of v. id is generated always, so the append works only if no id value is sent.
TEST_P(FieldWrites, StoresTheValue)
{
    const WriteCase& c = GetParam();
    db.exec(QStringLiteral("create table w (id integer generated always as identity primary key, v %1)")
                .arg(QString::fromLatin1(c.sqlType)));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from w"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(QStringLiteral("v")).setValue(c.value);
    rs.Update();
    EXPECT_EQ(db.scalar(QStringLiteral("select v::text from w")), QString::fromUtf8(c.stored));
}

// Rounding goes half to even: 2.5 stores as 2 and -3.5 as -4. Boolean True stores as -1. Currency
// {12345678} is 1234.5678 at the automation scale of ten thousand, and money keeps two places,
// giving $1,234.57. numeric(5,2) rounds -999.994 to -999.99, which still fits. "AB" into bytea
// stores two-byte code units, 41 00 42 00. A leading UTF-8 byte order mark survives as U+FEFF.
// "31/12/2010" is read day first.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldWrites,
    ::testing::Values(
        WriteCase{"LongIntoSmallInt", "smallint", Variant::fromLong(300), "300"},
        WriteCase{"TextIntoInteger", "integer", Variant(" 42 "), "42"},
        WriteCase{"HalfDoubleIntoIntegerToEven", "integer", Variant::fromDouble(2.5), "2"},
        WriteCase{"HalfDecimalIntoIntegerToEven", "integer", decimal("-3.5"), "-4"},
        WriteCase{"BooleanIntoInteger", "integer", Variant::fromBoolean(true), "-1"},
        WriteCase{"DecimalIntoBigInt", "bigint", decimal("9007199254740993"), "9007199254740993"},
        WriteCase{"DoubleIntoNumeric", "numeric(10,2)", Variant::fromDouble(0.1), "0.10"},
        WriteCase{"DecimalIntoNumeric", "numeric(30,10)", decimal("12345678901234567890.0123456789"),
                  "12345678901234567890.0123456789"},
        WriteCase{"CurrencyIntoMoney", "money", Variant::fromCurrency({12345678}), "$1,234.57"},
        WriteCase{"DoubleIntoDouble", "double precision", Variant::fromDouble(0.1), "0.1"},
        WriteCase{"TextIntoBoolean", "boolean", Variant("True"), "true"},
        WriteCase{"ZeroIntoBoolean", "boolean", Variant::fromLong(0), "false"},
        WriteCase{"DateIntoDate", "date", date(2020, 2, 29), "2020-02-29"},
        WriteCase{"ItalianTextIntoDate", "date", Variant("31/12/2010"), "2010-12-31"},
        WriteCase{"DateIntoTimestamp", "timestamp",
                  Variant::fromDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 500), Qt::UTC)),
                  "1999-12-31 23:59:58.5"},
        WriteCase{"DateBefore1899", "timestamp",
                  Variant::fromDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC)),
                  "1899-12-29 06:00:00"},
        WriteCase{"LongIntoVarChar", "varchar(10)", Variant::fromLong(17), "17"},
        WriteCase{"NullIntoText", "text", Variant::null(), ""},
        WriteCase{"EmptyTextIntoBytea", "bytea", Variant(""), "\\x"},
        WriteCase{"NumericRoundedWithinItsPrecision", "numeric(5,2)", decimal("-999.994"), "-999.99"},
        WriteCase{"LowestSmallInt", "smallint", Variant("-32768"), "-32768"},
        WriteCase{"BytesIntoBytea", "bytea", Variant::fromBytes(QByteArray("\x00\x01\xfe", 3)), "\\x0001fe"},
        WriteCase{"TextIntoBytea", "bytea", Variant("AB"), "\\x41004200"},
        WriteCase{"Utf8TextIntoText", "text", Variant::fromUtf8("\xEF\xBB\xBF" "caf\xC3\xA9"), "\uFEFFcaf\u00E9"},
        WriteCase{"BracedUuid", "uuid", Variant("{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}"),
                  "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct BadWriteCase {
    const char* name;
    const char* sqlType;
    Variant value;
    // Expected error number raised by Update, compared in hex so a mismatch prints readably.
    int32_t number;
};

class BadWrites : public ScratchConnection, public ::testing::WithParamInterface<BadWriteCase> {};

}  // namespace

// Each value gets through assignment, but the server rejects the insert. The failed row stays
// pending in add mode until CancelUpdate drops it, and nothing reaches the table.
TEST_P(BadWrites, RaiseAndLeaveTheRowUnwritten)
{
    const BadWriteCase& c = GetParam();
    db.exec(QStringLiteral("create table w (v %1)").arg(QString::fromLatin1(c.sqlType)));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from w"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(0).setValue(c.value);
    const auto e = raised([&] { rs.Update(); });
    EXPECT_EQ(hex(e.number()), hex(c.number)) << e.what();
    // The failure does not end the add: the row is still pending and could be changed and sent
    // again.
    EXPECT_EQ(rs.EditMode(), adodb::adEditAdd);
    rs.CancelUpdate();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from w")), QStringLiteral("0"));
}

// What only the server judges fails at the store.
INSTANTIATE_TEST_SUITE_P(
    Values, BadWrites,
    ::testing::Values(BadWriteCase{"TextTooLong", "varchar(3)", Variant("abcd"), errc::StatementError},
                      BadWriteCase{"NotNull", "integer not null", Variant::null(), errc::IntegrityViolation}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A value the field cannot take is refused where it is assigned.
struct RefusedCase {
    const char* name;
    const char* sqlType;
    Variant value;
};

class RefusedAssignments : public ScratchConnection, public ::testing::WithParamInterface<RefusedCase> {};

}  // namespace

// Tries the refused value twice: on a new row where n is set first, and on the fetched row 1,
// whose v starts null.
TEST_P(RefusedAssignments, RaiseAtOnceAndLeaveTheFieldUnassigned)
{
    const RefusedCase& c = GetParam();
    // v defaults to null, so a row stored without v gets null there; that is why both rows read
    // back as <null> at the end.
    db.exec(QStringLiteral("create table w (n integer, v %1 default null)").arg(QString::fromLatin1(c.sqlType)));
    db.exec(QStringLiteral("insert into w (n) values (1)"));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from w"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);

    // A new row: the refused column stays unassigned and the row is stored.
    rs.AddNew();
    // n is assigned before the refusal to show that the row's other values survive it and are
    // stored by the Update below.
    rs.Fields(QStringLiteral("n")).setValue(Variant::fromLong(2));
    const auto e = raised([&] { rs.Fields(QStringLiteral("v")).setValue(c.value); });
    EXPECT_EQ(hex(e.number()), hex(errc::TypeConversion)) << e.what();
    EXPECT_EQ(e.description(), QStringLiteral("Multiple-step operation generated errors. Check each status value."));
    // Empty, not Null: the refused value left v unassigned instead of setting it to Null. The
    // stored row still gets null from the default, as the final query shows.
    EXPECT_TRUE(rs.Fields(QStringLiteral("v")).Value().isEmpty());
    rs.Update();

    // A fetched row: a refused assignment starts no edit.
    rs.MoveFirst();
    raised([&] { rs.Fields(QStringLiteral("v")).setValue(c.value); });
    // The refused assignment does not put the fetched row into edit mode, so no update is pending
    // on it.
    EXPECT_EQ(rs.EditMode(), adodb::adEditNone);
    EXPECT_EQ(db.query(QStringLiteral("select concat_ws('|', n, coalesce(v::text, '<null>')) from w order by n")),
              QStringList({QStringLiteral("1|<null>"), QStringLiteral("2|<null>")}));
}

// smallint holds -32768 to 32767, so 40000 fails. 3e9 exceeds integer's 2147483647, and
// 9223372036854775808 is one past bigint's maximum. numeric(5,2) tops out at 999.99, so 1000 fails
// outright and 999.995 fails because it rounds up to 1000.00. Empty text is refused for numbers
// and booleans, not taken as zero or false.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedAssignments,
    ::testing::Values(RefusedCase{"EmptyTextIntoNumeric", "numeric(10,2)", Variant("")},
                      RefusedCase{"TextIntoNumeric", "numeric", Variant("12abc")},
                      RefusedCase{"EmptyTextIntoInteger", "integer", Variant("")},
                      RefusedCase{"TextIntoSmallInt", "smallint", Variant("n/a")},
                      RefusedCase{"EmptyTextIntoBoolean", "boolean", Variant("")},
                      RefusedCase{"WordIntoBoolean", "boolean", Variant("si")},
                      RefusedCase{"SmallIntOutOfRange", "smallint", Variant::fromLong(40000)},
                      RefusedCase{"IntegerOutOfRange", "integer", Variant::fromDouble(3e9)},
                      RefusedCase{"BigIntOutOfRange", "bigint", decimal("9223372036854775808")},
                      RefusedCase{"NumericBeyondItsPrecision", "numeric(5,2)", decimal("1000")},
                      RefusedCase{"NumericRoundingBeyondItsPrecision", "numeric(5,2)", decimal("999.995")},
                      RefusedCase{"DoubleBeyondSingle", "real", Variant::fromDouble(1e300)},
                      RefusedCase{"NotADate", "date", Variant("yesterday-ish")},
                      RefusedCase{"BooleanIntoDate", "timestamp", Variant::fromBoolean(true)}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
using Assignments = ScratchConnection;
}  // namespace

// A field read after assignment, before any Update, already holds the value converted to the
// column's type. " 42 " becomes Long 42, "1" becomes True, the double 999.994 becomes Decimal
// 999.994, and 1.5 into varchar becomes the text "1.5".
TEST_F(Assignments, AssignedValueReadsBackConverted)
{
    db.exec(QStringLiteral("create table w (i integer, b boolean, d numeric(5,2), s varchar(10))"));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from w"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(0).setValue(Variant(" 42 "));
    rs.Fields(1).setValue(Variant("1"));
    rs.Fields(2).setValue(Variant::fromDouble(999.994));
    rs.Fields(3).setValue(Variant::fromDouble(1.5));
    EXPECT_EQ(rs.Fields(0).Value(), Variant::fromLong(42));
    EXPECT_EQ(rs.Fields(1).Value(), Variant::fromBoolean(true));
    // The assigned decimal keeps all three places; only the server rounds it to the column's scale
    // of 2, storing 999.99 as the last query shows.
    EXPECT_EQ(rs.Fields(2).Value(), decimal("999.994"));
    EXPECT_EQ(rs.Fields(3).Value(), Variant("1.5"));
    rs.Update();
    EXPECT_EQ(db.scalar(QStringLiteral("select concat_ws('|', i, b, d, s) from w")), QStringLiteral("42|t|999.99|1.5"));
}

// ---------------------------------------------------------------------------
// Column facts.

namespace {
using Columns = ScratchConnection;
}

// Identity, serial and bigserial columns report ISAUTOINCREMENT true; a plain default of 5 does
// not.
TEST_F(Columns, AutoIncrementForIdentityAndSerialColumns)
{
    db.exec(QStringLiteral("create table a (id integer generated by default as identity primary key, "
                           "s serial, b bigserial, n integer not null default 5, name varchar(30))"));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from a"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    // Reads one named property of the field; the "S" lookup below again relies on field names
    // matching regardless of case.
    const auto autoInc = [&](const char* f) {
        return rs.Fields(QString::fromLatin1(f)).Properties(QStringLiteral("ISAUTOINCREMENT")).Value().toBoolean();
    };
    EXPECT_TRUE(autoInc("id"));
    EXPECT_TRUE(autoInc("S"));
    EXPECT_TRUE(autoInc("b"));
    EXPECT_FALSE(autoInc("n"));
    EXPECT_FALSE(autoInc("name"));
    // not null makes ISNULLABLE false even though the column has a default.
    EXPECT_FALSE(rs.Fields(QStringLiteral("n")).Properties(QStringLiteral("ISNULLABLE")).Value().toBoolean());
    EXPECT_TRUE(rs.Fields(QStringLiteral("name")).Properties(QStringLiteral("ISNULLABLE")).Value().toBoolean());
    // DefinedSize reports the declared varchar length.
    EXPECT_EQ(rs.Fields(QStringLiteral("name")).DefinedSize(), 30);
    EXPECT_EQ(rs.Fields().Count(), 5);
    // A name that no column has raises ItemNotFound from the Fields lookup itself, before any
    // value is read.
    EXPECT_EQ(raised([&] { rs.Fields(QStringLiteral("missing")); }).number(), errc::ItemNotFound);
}

// Open must get the column list without evaluating the query's rows, and an append must not need
// those rows either. runs stays empty until the rows are actually fetched.
TEST_F(Columns, OpenLearnsColumnsWithoutRunningTheQuery)
{
    // The WHERE clause records each time the query runs.
    db.exec(QStringLiteral("create table runs (n int); create table p (id int); insert into p values (1);"
                           "create function counted() returns boolean language sql volatile as "
                           "$$ insert into runs values (1) returning true $$"));
    Recordset rs;
    rs.Open(QStringLiteral("select * from p where counted()"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    EXPECT_EQ(rs.Fields(0).Name(), QStringLiteral("id"));
    rs.AddNew();
    rs.Fields(0).setValue(Variant::fromLong(2));
    rs.Update();
    // Zero runs after Open, a field name lookup and an appended row: none of these made the server
    // evaluate the WHERE clause.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from runs")), QStringLiteral("0"));
    // Two rows: the one inserted at setup and id 2, appended through the recordset.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from p")), QStringLiteral("2"));
    rs.MoveFirst();
    // Eof is false only with a fetched row, so by this point the query has run.
    EXPECT_FALSE(rs.Eof());
    rs.Close();  // the reader's transaction, in which the query ran, ends with its last cursor
    // The inserts into runs become visible to db only once Close ends that transaction. The check
    // is for non-zero, not an exact count, because how often the clause is evaluated is not fixed.
    EXPECT_NE(db.scalar(QStringLiteral("select count(*) from runs")), QStringLiteral("0"));
}

// Open does not fetch, so rows appended before the first read are both in the server's result and
// in the recordset's own rows, and RecordCount must count each once. The 3 existing rows plus 4
// and 5 give 5; one more append after that read gives 6.
TEST_F(Columns, RowsAppendedBeforeTheFirstReadCountOnce)
{
    db.exec(QStringLiteral("create table counted_rows (x int); insert into counted_rows values (1), (2), (3)"));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from counted_rows"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    for (int v : {4, 5}) {
        rs.AddNew();
        rs.Fields(0).setValue(Variant::fromLong(v));
        rs.Update();
    }
    EXPECT_EQ(rs.RecordCount(), 5);
    rs.AddNew();
    rs.Fields(0).setValue(Variant::fromLong(6));
    rs.Update();
    EXPECT_EQ(rs.RecordCount(), 6);
}

// A bare table name as the source, with no SELECT written, opens all its rows: here the 2
// inserted.
TEST_F(Columns, BareTableNameOpensTheWholeTable)
{
    db.exec(QStringLiteral("create table bare (x int); insert into bare values (1), (2)"));
    Recordset rs;
    rs.Open(QStringLiteral("bare"), &conn, adodb::adOpenStatic, adodb::adLockReadOnly);
    EXPECT_EQ(rs.RecordCount(), 2);
}

// ---------------------------------------------------------------------------
// Appending and updating rows.

namespace {

// Each Rows test starts with products: an identity key that is always generated, a unique non-null
// code and nullable columns of several types.
class Rows : public ScratchConnection {
protected:
    void SetUp() override
    {
        ScratchConnection::SetUp();
        db.exec(QStringLiteral(
            "create table products (id integer generated always as identity primary key, code varchar(20) not null "
            "unique, description varchar(100), price numeric(12,2), since date, active boolean)"));
    }

    // Appends one complete product through AddNew, assignments and Update, with field names in
    // mixed case. If Update raises, the row stays pending for the caller to cancel.
    void append(Recordset& rs, const QString& code, const Variant& price)
    {
        rs.AddNew();
        rs.Fields(QStringLiteral("CODE")).setValue(code);
        rs.Fields(QStringLiteral("Description")).setValue(QStringLiteral("Item ") + code);
        rs.Fields(QStringLiteral("price")).setValue(price);
        rs.Fields(QStringLiteral("since")).setValue(date(2024, 1, 31));
        rs.Fields(QStringLiteral("active")).setValue(Variant::fromBoolean(true));
        rs.Update();
    }
};

}  // namespace

// After Update, the current row carries the server-generated id (1, then 2) and the values as
// stored. Decimal 10.5 reads back as 10.50 at the column's scale of 2, and the double 3 is stored
// as 3.00.
TEST_F(Rows, AddNewUpdateAppendsAndGivesBackTheIdentity)
{
    Recordset rs;
    rs.Open(QStringLiteral("Select * from products"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    append(rs, QStringLiteral("A1"), decimal("10.5"));
    EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value(), Variant::fromLong(1));
    EXPECT_EQ(rs.Fields(QStringLiteral("price")).Value(), decimal("10.50"));
    append(rs, QStringLiteral("A2"), Variant::fromDouble(3));
    EXPECT_EQ(rs.Fields(QStringLiteral("id")).Value(), Variant::fromLong(2));
    EXPECT_EQ(rs.Fields(QStringLiteral("active")).Value(), Variant::fromBoolean(true));
    EXPECT_EQ(db.query(QStringLiteral("select id || ' ' || code || ' ' || description || ' ' || price || ' ' || since "
                                      "|| ' ' || active from products order by id")),
              QStringList({QStringLiteral("1 A1 Item A1 10.50 2024-01-31 true"),
                           QStringLiteral("2 A2 Item A2 3.00 2024-01-31 true")}));
}

// A second code K breaks the unique constraint; the raise carries the integrity number, the
// SQLSTATE and the server's text.
TEST_F(Rows, DuplicateKeyRaisesIntegrityViolationAndTheNextRowGoesIn)
{
    Recordset rs;
    rs.Open(QStringLiteral("Select * from products"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    append(rs, QStringLiteral("K"), decimal("1"));
    const auto e = raised([&] { append(rs, QStringLiteral("K"), decimal("2")); });
    EXPECT_EQ(hex(e.number()), hex(errc::IntegrityViolation)) << e.what();
    EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    EXPECT_TRUE(e.description().contains(QStringLiteral("duplicate key value"))) << e.what();
    // The failed row is still pending in add mode; CancelUpdate drops it and leaves edit mode at
    // none, as checked next.
    rs.CancelUpdate();
    EXPECT_EQ(rs.EditMode(), adodb::adEditNone);
    append(rs, QStringLiteral("L"), decimal("3"));
    // Ordered by id, K comes before L; the refused row left nothing in the table.
    EXPECT_EQ(db.query(QStringLiteral("select code from products order by id")),
              QStringList({QStringLiteral("K"), QStringLiteral("L")}));
}

TEST_F(Rows, ARefusedRowNeverReachesTheNextOne)
{
    db.exec(QStringLiteral("create table r (n integer, s varchar(3), d date)"));
    Recordset rs;
    rs.Open(QStringLiteral("Select * from r"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.AddNew();
    rs.Fields(0).setValue(Variant::fromLong(1));
    // Four characters into varchar(3): assignment accepts the value, and the server refuses it at
    // Update.
    rs.Fields(1).setValue(Variant("long"));
    rs.Fields(2).setValue(date(2020, 1, 2));
    const auto e = raised([&] { rs.Update(); });
    EXPECT_EQ(hex(e.number()), hex(errc::StatementError)) << e.what();

    // The next row starts clean: the refused row is not sent again and
    // leaves nothing behind (its date above all, which this row leaves unassigned).
    rs.AddNew();
    EXPECT_TRUE(rs.Fields(2).Value().isEmpty());
    rs.Fields(0).setValue(Variant::fromLong(2));
    rs.Fields(1).setValue(Variant("ok"));
    rs.Update();

    // A refused row that is mended afterwards is stored by the next AddNew, as ADO does.
    rs.AddNew();
    rs.Fields(0).setValue(Variant::fromLong(3));
    rs.Fields(1).setValue(Variant("long"));
    raised([&] { rs.Update(); });
    rs.Fields(1).setValue(Variant("fix"));
    rs.AddNew();
    // CancelUpdate discards only the blank row that AddNew started, not row 3, which that AddNew
    // stored.
    rs.CancelUpdate();
    // Row 1 never reaches the table; rows 2 and 3 have a null d because neither assigned it.
    EXPECT_EQ(db.query(QStringLiteral("select concat_ws('|', n, s, coalesce(d::text, '<null>')) from r order by n")),
              QStringList({QStringLiteral("2|ok|<null>"), QStringLiteral("3|fix|<null>")}));
}

// Only B is fetched and only B changes, located through its key. A Long 20 into numeric(12,2)
// reads back as Decimal 20 and is stored as 20.00.
TEST_F(Rows, UpdateOnAFetchedRowChangesItByKey)
{
    db.exec(QStringLiteral("insert into products (code, description, price) values ('A', 'first', 1), "
                           "('B', 'second', 2), ('C', 'third', 3)"));
    Recordset rs;
    rs.Open(QStringLiteral("select * from products where code = 'B'"), &conn, adodb::adOpenStatic,
            adodb::adLockOptimistic);
    ASSERT_FALSE(rs.Eof());
    rs.Fields(QStringLiteral("description")).setValue(QStringLiteral("changed"));
    rs.Fields(QStringLiteral("price")).setValue(Variant::fromLong(20));
    rs.Update();
    EXPECT_EQ(rs.Fields(QStringLiteral("price")).Value(), decimal("20"));
    EXPECT_EQ(db.query(QStringLiteral("select code || ' ' || description || ' ' || price from products order by id")),
              QStringList({QStringLiteral("A first 1.00"), QStringLiteral("B changed 20.00"),
                           QStringLiteral("C third 3.00")}));
}

// A second Update on the row just appended changes that stored row instead of inserting another;
// its id came from the server, never from an assignment.
TEST_F(Rows, UpdateOfARowJustAddedUsesItsIdentity)
{
    Recordset rs;
    rs.Open(QStringLiteral("Select * from products"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    append(rs, QStringLiteral("N"), decimal("1"));
    rs.Fields(QStringLiteral("description")).setValue(QStringLiteral("edited"));
    rs.Update();
    EXPECT_EQ(db.scalar(QStringLiteral("select description from products where code = 'N'")),
              QStringLiteral("edited"));
}

// Without a key the row is matched on its values. For the two equal (1,'x') rows the update
// changes exactly one, leaving 1 x and 1 y.
TEST_F(Rows, WithoutAPrimaryKeyOneOfTwoEqualRowsChanges)
{
    db.exec(QStringLiteral("create table nokey (a int, b text); insert into nokey values (1, 'x'), (1, 'x'), "
                           "(2, null)"));
    Recordset rs;
    rs.Open(QStringLiteral("select * from nokey"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    rs.Fields(QStringLiteral("b")).setValue(QStringLiteral("y"));
    rs.Update();
    rs.MoveNext();
    rs.MoveNext();
    // The third row's b is Null, so matching it needs a comparison that handles null; the final "3
    // -" shows the row was found.
    ASSERT_TRUE(rs.Fields(QStringLiteral("b")).Value().isNull());
    rs.Fields(QStringLiteral("a")).setValue(Variant::fromLong(3));
    rs.Update();
    EXPECT_EQ(db.query(QStringLiteral("select a || ' ' || coalesce(b, '-') from nokey order by 1")),
              QStringList({QStringLiteral("1 x"), QStringLiteral("1 y"), QStringLiteral("3 -")}));
}

// Binary data goes to the server as it is, also where it locates a row.
TEST_F(Rows, BinaryValuesStoreAndLocateRowsWithoutAKey)
{
    db.exec(QStringLiteral("create table blobs (b bytea, n int); insert into blobs values ('\\x00ff00', 1), "
                           "('\\x00ff01', 1)"));
    // Bytes of the last row in b order, the row whose n is changed.
    const QByteArray stored("\x00\xff\x01", 3);
    Recordset rs;
    // Batch optimistic locking: two Updates here are followed by one UpdateBatch, after which the
    // current row is the appended one.
    rs.Open(QStringLiteral("select * from blobs order by b"), &conn, adodb::adOpenStatic, adodb::adLockBatchOptimistic);
    rs.MoveLast();
    ASSERT_EQ(rs.Fields(QStringLiteral("b")).Value().toBytes(), stored);
    rs.Fields(QStringLiteral("n")).setValue(Variant::fromLong(2));
    // With no key the row is located by its values, including the bytes 00 ff 01, which must reach
    // the server unaltered to match.
    rs.Update();
    rs.AddNew();
    rs.Fields(QStringLiteral("b")).setValue(Variant::fromBytes(QByteArray("\0\0", 2)));
    rs.Fields(QStringLiteral("n")).setValue(Variant::fromLong(3));
    rs.Update();
    rs.UpdateBatch();
    EXPECT_EQ(rs.Fields(QStringLiteral("b")).Value(), Variant::fromBytes(QByteArray("\0\0", 2)));
    // Sorted by b: the appended 0000 first, the untouched 00ff00 with n 1, then the changed 00ff01
    // with n 2.
    EXPECT_EQ(db.query(QStringLiteral("select encode(b, 'hex') || ' ' || n from blobs order by b")),
              QStringList({QStringLiteral("0000 3"), QStringLiteral("00ff00 1"), QStringLiteral("00ff01 2")}));
}

// A table made again with other column types takes rows through a new
// recordset on the same connection.
TEST_F(Rows, TableMadeAgainWithOtherTypesTakesRows)
{
    // Each pass drops and recreates again through conn itself, with v of a new type, then opens a
    // fresh recordset. Its append must succeed with a value that fits that pass's type: bytes for
    // bytea, otherwise the text "7", which integer converts.
    for (const char* type : {"text", "bytea", "integer"}) {
        conn.Execute(QStringLiteral("drop table if exists again; create table again (id int primary key, v %1)")
                         .arg(QLatin1String(type)));
        Recordset rs;
        rs.Open(QStringLiteral("select * from again"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
        rs.AddNew();
        rs.Fields(0).setValue(Variant::fromLong(1));
        rs.Fields(1).setValue(QByteArray(type) == "bytea" ? Variant::fromBytes("x") : Variant("7"));
        EXPECT_NO_THROW(rs.Update()) << type;
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from again")), QStringLiteral("1")) << type;
    }
}

// db deletes the fetched row before the edit is sent, so the update finds no row to change and
// Update raises.
TEST_F(Rows, UpdateOfARowDeletedMeanwhileFails)
{
    db.exec(QStringLiteral("insert into products (code) values ('gone')"));
    Recordset rs;
    rs.Open(QStringLiteral("select * from products"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    ASSERT_FALSE(rs.Eof());
    db.exec(QStringLiteral("delete from products"));
    rs.Fields(QStringLiteral("description")).setValue(QStringLiteral("x"));
    const auto e = raised([&] { rs.Update(); });
    EXPECT_EQ(hex(e.number()), hex(static_cast<int32_t>(0x80040E38))) << e.what();
}

// A forward-only, read-only recordset cannot take new rows; AddNew itself raises NotSupported.
TEST_F(Rows, ReadOnlyRecordsetRefusesToAdd)
{
    Recordset rs;
    rs.Open(QStringLiteral("select * from products"), &conn, adodb::adOpenForwardOnly, adodb::adLockReadOnly);
    EXPECT_EQ(raised([&] { rs.AddNew(); }).number(), errc::NotSupported);
}

// Closing the connection does not stop AddNew or assignment on the open recordset; only Update,
// which needs the server, raises ObjectClosed.
TEST_F(Rows, RecordsetOfAClosedConnectionRaises)
{
    Recordset rs;
    rs.Open(QStringLiteral("select * from products"), &conn, adodb::adOpenStatic, adodb::adLockOptimistic);
    conn.Close();
    rs.AddNew();
    rs.Fields(QStringLiteral("code")).setValue(QStringLiteral("late"));
    EXPECT_EQ(raised([&] { rs.Update(); }).number(), errc::ObjectClosed);
}

// ---------------------------------------------------------------------------
// Statements.

namespace {
using Statements = ScratchConnection;
}

// The raise from Execute holds the server's message, the SQLSTATE and the statement text as sent,
// with the unquoted name lower-cased in the message. The fixture's scalar still gets an answer
// afterwards.
TEST_F(Statements, ServerErrorCarriesItsTextAndTheSessionGoesOn)
{
    const auto e = raised([&] { conn.Execute(QStringLiteral("select * from NoSuchTable")); });
    EXPECT_EQ(hex(e.number()), hex(errc::StatementError));
    EXPECT_EQ(e.description(), QStringLiteral("relation \"nosuchtable\" does not exist"));
    EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    EXPECT_EQ(e.statement(), QStringLiteral("select * from NoSuchTable"));
    EXPECT_EQ(scalar(QStringLiteral("select 1")), QStringLiteral("1"));
}

TEST_F(Statements, ErrorInsideATransactionDoesNotBlockTheSession)
{
    // The batch opens a transaction and fails inside it. The next statement still runs, and tx
    // does not exist, so the failed transaction's work was not kept.
    EXPECT_THROW(conn.Execute(QStringLiteral("begin; create table tx (x int); select 1/0")), automation::RuntimeError);
    EXPECT_EQ(scalar(QStringLiteral("select 2")), QStringLiteral("2"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from pg_tables where tablename = 'tx'")), QStringLiteral("0"));
}

TEST_F(Statements, BatchOfSeveralStatements)
{
    // Statements split by CRLF run in order; none returns rows, so the recordset returned is
    // closed.
    auto none = conn.Execute(QStringLiteral("CREATE TABLE b (x int);\r\nINSERT INTO b VALUES (1);\r\n"
                                            "INSERT INTO b VALUES (2);\r\n"));
    EXPECT_EQ(none->State(), adodb::adStateClosed);
    auto rs = conn.Execute(QStringLiteral("Select count(*) as Tot from b"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Tot")).Value().toLong(), 2);
    // The first statement that returns rows gives the recordset.
    auto rows = conn.Execute(QStringLiteral("set search_path = public; select x from b order by x; select 9"));
    ASSERT_EQ(rows->State(), adodb::adStateOpen);
    EXPECT_EQ(rows->Fields(0).Value(), Variant::fromLong(1));
    rows->MoveNext();
    EXPECT_EQ(rows->Fields(0).Value(), Variant::fromLong(2));
    rows->MoveNext();
    EXPECT_TRUE(rows->Eof());
}

TEST_F(Statements, IntegrityViolationFromExecute)
{
    // Execute runs both statements, leaving key 1 in u, so repeating the insert hits the primary
    // key.
    conn.Execute(QStringLiteral("create table u (x int primary key); insert into u values (1)"));
    const auto e = raised([&] { conn.Execute(QStringLiteral("insert into u values (1)")); });
    EXPECT_EQ(hex(e.number()), hex(errc::IntegrityViolation));
}
