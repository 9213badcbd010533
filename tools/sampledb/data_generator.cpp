/*
 * Builds reproducible sample rows for the tables of a schema, and the ADO column descriptions that
 * go with them. `rows` generates each table once and caches the result. A `ref` column first
 * triggers generation of the table it points at, and a chain of such references that loops back
 * raises an error. `generate` first fills the primary and alternate keys through `assignKeys`,
 * which counts rows through the key columns' value domains. It then fills every other column with
 * its own `Rng`, seeded from a hash of "TABLE.COLUMN", so a column's values never depend on the
 * other columns. `ValueMaker` turns generator output and schema texts into values of the column's
 * SQL type, and reports bad input as a `SchemaError` carrying the column's line.
 */
#include "data_generator.h"

#include "word_lists.h"

#include <QDateTime>
#include <QSet>
#include <cmath>
#include <limits>
#include <optional>

namespace sampledb {

using adodb::Row;
using automation::Variant;

namespace {

// splitmix64: small, fast and the same on every platform (the standard
// library's distributions are not).
class Rng {
public:
    // Each next() first advances the state by a fixed step, then mixes it. The same seed therefore
    // always gives the same sequence.
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A draw in 0..n-1 taken by modulo; n = 0 gives 0 and still uses no draw.
    uint64_t below(uint64_t n) { return n ? next() % n : 0; }
    // The top 53 bits of next(), scaled to a double in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    template <typename T>
    const T& pick(const QList<T>& list) { return list.at(static_cast<qsizetype>(below(static_cast<uint64_t>(list.size())))); }

private:
    uint64_t m_state;
};

uint64_t nameHash(const QString& text)
{
    // FNV-1a over the UTF-8 bytes of the text. Only the text matters, so a column's seed stays the
    // same from run to run.
    uint64_t h = 0xCBF29CE484222325ULL;  // FNV-1a
    for (const char c : text.toUtf8()) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ULL;
    }
    return h;
}

// The date range used for Date and Timestamp columns that have no generator.
const QDate kFirstDay(2010, 1, 1);
const QDate kLastDay(2020, 12, 31);

bool isText(const Column& c)
{
    return c.type == SqlType::Char || c.type == SqlType::Varchar || c.type == SqlType::Text;
}

bool isInteger(const Column& c)
{
    return c.type == SqlType::SmallInt || c.type == SqlType::Integer || c.type == SqlType::BigInt;
}

// Makes the values of one column. It keeps references to the table and the column, so it must not
// outlive them.
class ValueMaker {
public:
    ValueMaker(const Table& t, const Column& c) : m_table(t), m_column(c) {}

    [[noreturn]] void fail(const QString& what) const
    {
        // Messages read "line N: TABLE.COLUMN: what".
        throw SchemaError(QStringLiteral("line %1: %2.%3: %4").arg(m_column.line).arg(m_table.name, m_column.name, what));
    }

    Variant dateValue(const QDate& d, const QTime& t = QTime(0, 0)) const
    {
        // The date and time are taken as UTC.
        return Variant::fromDate(automation::dateFromDateTime(QDateTime(d, t, Qt::UTC)));
    }

    // The value of a text as the column's type holds it.
    Variant fromText(const QString& text) const
    {
        bool ok = true;
        switch (m_column.type) {
        case SqlType::SmallInt: {
            const int v = text.toInt(&ok);
            // toInt only checks the int range, so the smallint range is checked here.
            if (!ok || v < -32768 || v > 32767)
                fail(QStringLiteral("\"%1\" is not a smallint").arg(text));
            return Variant::fromInteger(static_cast<int16_t>(v));
        }
        case SqlType::Integer: {
            const int v = text.toInt(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not an int").arg(text));
            return Variant::fromLong(v);
        }
        case SqlType::BigInt: {
            const qlonglong v = text.toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a bigint").arg(text));
            // A bigint is carried as a decimal text. Going through QString::number normalises it,
            // so "+007" becomes "7".
            return Variant::fromDecimal(QString::number(v));
        }
        case SqlType::Real: {
            const float v = text.toFloat(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a number").arg(text));
            return Variant::fromSingle(v);
        }
        case SqlType::Double: {
            const double v = text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("\"%1\" is not a number").arg(text));
            return Variant::fromDouble(v);
        }
        case SqlType::Numeric: return numeric(text);
        case SqlType::Boolean:
            // Only the exact texts 1, 0, true and false are accepted; "TRUE" fails.
            if (text == QLatin1String("1") || text == QLatin1String("true"))
                return Variant::fromBoolean(true);
            if (text == QLatin1String("0") || text == QLatin1String("false"))
                return Variant::fromBoolean(false);
            fail(QStringLiteral("\"%1\" is not a Boolean (1 or 0)").arg(text));
        case SqlType::Date: {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                fail(QStringLiteral("\"%1\" is not a date").arg(text));
            return dateValue(d);
        }
        case SqlType::Timestamp: {
            QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
            // A text that is not a full date and time is tried again as a plain date at midnight.
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
            if (!dt.isValid())
                fail(QStringLiteral("\"%1\" is not a date and time").arg(text));
            return dateValue(dt.date(), dt.time());
        }
        case SqlType::Time: {
            const QTime t = QTime::fromString(text, Qt::ISODate);
            if (!t.isValid())
                fail(QStringLiteral("\"%1\" is not a time").arg(text));
            // A time is stored on the fixed date 1899-12-30.
            return dateValue(QDate(1899, 12, 30), t);
        }
        case SqlType::Bytea: {
            const auto bytes = QByteArray::fromHex(text.toLatin1());
            return Variant::fromBytes(bytes);
        }
        case SqlType::Char:
        case SqlType::Varchar:
            // Char and Varchar reject texts longer than the column's length, while Text takes any
            // length.
            if (text.size() > m_column.length)
                fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(text).arg(m_column.length));
            return Variant(text);
        case SqlType::Text: return Variant(text);
        }
        fail(QStringLiteral("unsupported type"));
    }

    // A decimal text checked against numeric(p,s).
    Variant numeric(const QString& text) const
    {
        Variant v;
        try {
            v = Variant::fromDecimal(text);
        } catch (const automation::RuntimeError&) {
            fail(QStringLiteral("\"%1\" is not a decimal number").arg(text));
        }
        // The check runs on the canonical text, not on the input. For numeric(5,2), "123.45"
        // passes, "1234.5" fails (4 integer digits > 3), and "0.123" fails (3 decimals > 2). An
        // integer part of "0" never counts against the precision.
        const QString canonical = v.toDecimal().text;
        const qsizetype dot = canonical.indexOf(QLatin1Char('.'));
        QString intPart = dot < 0 ? canonical : canonical.left(dot);
        intPart.remove(QLatin1Char('-'));
        const qsizetype decimals = dot < 0 ? 0 : canonical.size() - dot - 1;
        if (decimals > m_column.scale || (intPart != QLatin1String("0") && intPart.size() > m_column.precision - m_column.scale))
            fail(QStringLiteral("%1 does not fit numeric(%2,%3)").arg(canonical).arg(m_column.precision).arg(m_column.scale));
        return v;
    }

    // A text cut to the column's length.
    Variant text(QString t) const
    {
        if (!isText(m_column))
            fail(QStringLiteral("this generator makes texts, the column is %1").arg(m_column.sqlType()));
        // After the cut, the text is also trimmed, so the result may be shorter than the column's
        // length.
        if (m_column.type != SqlType::Text && t.size() > m_column.length)
            t = t.left(m_column.length).trimmed();
        return Variant(t);
    }

    // The n-th value of a seq generator (n from 1).
    Variant sequence(uint64_t n) const
    {
        // Integer columns get n itself. Text columns get args[0] as a prefix and n zero-padded to
        // args[1] digits: prefix "C", width 4, n = 7 gives "C0007". A missing width gives 0, so
        // there is no padding. The text still goes through fromText, so a result longer than the
        // column's length fails.
        if (isInteger(m_column))
            return fromText(QString::number(n));
        if (!isText(m_column))
            fail(QStringLiteral("seq needs an integer or a text column"));
        const QString prefix = m_column.gen.args.value(0);
        const int width = m_column.gen.args.value(1).toInt();
        return fromText(prefix + QString::number(n).rightJustified(width, QLatin1Char('0')));
    }

    std::pair<QString, QString> rangeArgs() const
    {
        // Exactly one argument of the form "LOW..HIGH" is accepted, for example "1..50".
        const QStringList parts = m_column.gen.args.value(0).split(QStringLiteral(".."));
        if (m_column.gen.args.size() != 1 || parts.size() != 2)
            fail(QStringLiteral("range needs LOW..HIGH"));
        return {parts[0], parts[1]};
    }

    // The values of an integer range, for keys.
    std::vector<Variant> rangeDomain() const
    {
        if (!isInteger(m_column))
            fail(QStringLiteral("a key range needs an integer column"));
        const auto [lo, hi] = rangeArgs();
        std::vector<Variant> values;
        // Every integer from low to high, both included. A bound that is not a number reads as 0.
        for (qlonglong v = lo.toLongLong(); v <= hi.toLongLong(); ++v)
            values.push_back(fromText(QString::number(v)));
        if (values.empty())
            fail(QStringLiteral("the range is empty"));
        return values;
    }

    Variant uniform(Rng& rng, const QString& lo, const QString& hi) const
    {
        switch (m_column.type) {
        case SqlType::SmallInt:
        case SqlType::Integer:
        case SqlType::BigInt: {
            const qlonglong a = lo.toLongLong();
            const qlonglong b = hi.toLongLong();
            // Integers are drawn uniformly from a to b, both included.
            return fromText(QString::number(a + static_cast<qlonglong>(rng.below(static_cast<uint64_t>(b - a + 1)))));
        }
        case SqlType::Numeric: {
            const double scale = std::pow(10.0, m_column.scale);
            // Numeric bounds are turned into whole units of the scale and drawn as integers. For
            // scale 2, "0".."9.99" gives a = 0 and b = 999, and a draw of 537 becomes "5.37". A
            // negative value is built from its magnitude with a minus sign put in front.
            const qlonglong a = std::llround(lo.toDouble() * scale);
            const qlonglong b = std::llround(hi.toDouble() * scale);
            const qlonglong v = a + static_cast<qlonglong>(rng.below(static_cast<uint64_t>(b - a + 1)));
            const qlonglong mag = v < 0 ? -v : v;
            const qlonglong unit = static_cast<qlonglong>(scale);
            QString t = QString::number(mag / unit);
            if (m_column.scale)
                t += QLatin1Char('.') + QString::number(mag % unit).rightJustified(m_column.scale, QLatin1Char('0'));
            return numeric(v < 0 ? QLatin1Char('-') + t : t);
        }
        case SqlType::Real: {
            const double v = lo.toDouble() + rng.unit() * (hi.toDouble() - lo.toDouble());
            // Real values are rounded to 2 decimals, Double values to 4.
            return Variant::fromSingle(static_cast<float>(std::round(v * 100.0) / 100.0));
        }
        case SqlType::Double: {
            const double v = lo.toDouble() + rng.unit() * (hi.toDouble() - lo.toDouble());
            return Variant::fromDouble(std::round(v * 10000.0) / 10000.0);
        }
        case SqlType::Date:
        case SqlType::Timestamp: {
            const QDate a = QDate::fromString(lo, Qt::ISODate);
            const QDate b = QDate::fromString(hi, Qt::ISODate);
            if (!a.isValid() || !b.isValid() || b < a)
                fail(QStringLiteral("the range needs two dates, the first not after the second"));
            // A whole day is drawn from the range, both ends included. Timestamps then also get a
            // random whole second of that day.
            const QDate d = a.addDays(static_cast<qint64>(rng.below(static_cast<uint64_t>(a.daysTo(b) + 1))));
            if (m_column.type == SqlType::Date)
                return dateValue(d);
            return dateValue(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(rng.below(86400)) * 1000));
        }
        default: fail(QStringLiteral("range needs a number or date column"));
        }
    }

    Variant amount(Rng& rng) const
    {
        if (m_column.type == SqlType::Numeric) {
            // A Numeric amount uses at most 6 integer digits: numeric(10,2) draws from 0 to
            // 999999. Any other column type draws from -1000 to 100000.
            const int digits = std::min(6, m_column.precision - m_column.scale);
            return uniform(rng, QStringLiteral("0"), QString::number(std::pow(10.0, digits) - 1, 'f', 0));
        }
        return uniform(rng, QStringLiteral("-1000"), QStringLiteral("100000"));
    }

    QString company(Rng& rng) const
    {
        const QString& surname = rng.pick(words::surnames());
        const QString& activity = rng.pick(words::activities());
        const QString& form = rng.pick(words::legalForms());
        // A coin toss picks one of two word orders; the legal form always comes last.
        return rng.below(2) ? activity + QLatin1Char(' ') + surname + QLatin1Char(' ') + form
                            : surname + QLatin1Char(' ') + activity + QLatin1Char(' ') + form;
    }

    QString formula(Rng& rng) const
    {
        auto item = [&] {
            // Each item is a letter from A to E and a two-digit number from 01 to 20, as in
            // "[C07]".
            return QStringLiteral("[%1%2]").arg(QChar(u'A' + static_cast<char16_t>(rng.below(5)))).arg(rng.below(20) + 1, 2, 10, QLatin1Char('0'));
        };
        switch (rng.below(3)) {
        case 0: return QStringLiteral("(%1 + %2) / %3 * 100").arg(item(), item(), item());
        case 1: return QStringLiteral("%1 - %2").arg(item(), item());
        default: return QStringLiteral("%1 / %2").arg(item(), item());
        }
    }

    // The column's Rng is shared by all its rows, so the number of draws a generator makes for one
    // row shifts every later row's values. pickrow and seq use the row index instead of draws.
    Variant make(uint64_t row, Rng& rng, const std::vector<Variant>& refs) const
    {
        const Generator& g = m_column.gen;
        const QString& kind = g.kind;
        if (kind.isEmpty())
            return byType(rng);
        if (kind == QLatin1String("seq"))
            return sequence(row + 1);
        if (kind == QLatin1String("ref"))
            return refs[static_cast<size_t>(rng.below(refs.size()))];
        if (kind == QLatin1String("pick"))
            return fromText(rng.pick(g.args));
        if (kind == QLatin1String("pickrow"))
            return fromText(g.args.at(static_cast<qsizetype>(row % static_cast<uint64_t>(g.args.size()))));
        if (kind == QLatin1String("range")) {
            const auto [lo, hi] = rangeArgs();
            return uniform(rng, lo, hi);
        }
        if (kind == QLatin1String("amount"))
            return amount(rng);
        if (kind == QLatin1String("percent"))
            return uniform(rng, QStringLiteral("0"), QStringLiteral("100"));
        if (kind == QLatin1String("descr")) {
            QString t = rng.pick(words::descriptions());
            if (rng.below(3) == 0)
                t += QLatin1Char(' ') + rng.pick(words::qualifiers());
            return text(t);
        }
        if (kind == QLatin1String("company"))
            return text(company(rng));
        if (kind == QLatin1String("person"))
            return text(rng.pick(words::surnames()) + QLatin1Char(' ') + rng.pick(words::firstNames()));
        if (kind == QLatin1String("place")) {
            const QString& street = rng.pick(words::streets());
            const QString town = rng.pick(words::places()) + rng.pick(words::placeSuffixes());
            // An address when the column is the company's address, else a town.
            if (m_column.name.contains(QLatin1String("INDIRIZZO")))
                return text(QStringLiteral("%1 %2, %3").arg(street).arg(rng.below(150) + 1).arg(town));
            return text(town);
        }
        if (kind == QLatin1String("sentence"))
            return text(rng.pick(words::sentences()));
        if (kind == QLatin1String("memo")) {
            QStringList lines;
            const uint64_t n = 1 + rng.below(3);
            for (uint64_t i = 0; i < n; ++i)
                lines << rng.pick(words::sentences());
            return text(lines.join(QLatin1Char('\n')));
        }
        if (kind == QLatin1String("question"))
            return text(rng.pick(words::questions()));
        if (kind == QLatin1String("formula"))
            return text(formula(rng));
        if (kind == QLatin1String("filter"))
            return text(rng.pick(words::filters()));
        // Codes are between 1 and 8 characters, even when the column's length is larger or unset.
        if (kind == QLatin1String("code"))
            return code(rng, std::min(8, std::max(1, m_column.length)));
        if (kind == QLatin1String("digits")) {
            QString t;
            // Without a column length, 10 digits are made.
            for (int i = 0; i < (m_column.length > 0 ? m_column.length : 10); ++i)
                t += QChar(u'0' + static_cast<char16_t>(rng.below(10)));
            return text(t);
        }
        if (kind == QLatin1String("bytes")) {
            QByteArray b;
            // The 8 to 48 random bytes are drawn before the column type is checked.
            const uint64_t n = 8 + rng.below(41);
            for (uint64_t i = 0; i < n; ++i)
                b.append(static_cast<char>(rng.below(256)));
            if (m_column.type != SqlType::Bytea)
                fail(QStringLiteral("bytes needs a bytea column"));
            return Variant::fromBytes(b);
        }
        fail(QStringLiteral("unknown generator \"%1\"").arg(kind));
    }

    Variant code(Rng& rng, int length) const
    {
        static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789");
        QString t;
        for (int i = 0; i < length; ++i)
            t += alphabet.at(static_cast<qsizetype>(rng.below(static_cast<uint64_t>(alphabet.size()))));
        return text(t);
    }

    // The value used when a column has no generator.
    Variant byType(Rng& rng) const
    {
        switch (m_column.type) {
        case SqlType::SmallInt: return uniform(rng, QStringLiteral("0"), QStringLiteral("100"));
        case SqlType::Integer: return uniform(rng, QStringLiteral("0"), QStringLiteral("10000"));
        case SqlType::BigInt: return uniform(rng, QStringLiteral("0"), QStringLiteral("1000000000000"));
        case SqlType::Real: return uniform(rng, QStringLiteral("0"), QStringLiteral("1000"));
        case SqlType::Double:
        case SqlType::Numeric: return amount(rng);
        case SqlType::Boolean: return Variant::fromBoolean(rng.below(2) == 1);
        case SqlType::Date:
        case SqlType::Timestamp: return uniform(rng, kFirstDay.toString(Qt::ISODate), kLastDay.toString(Qt::ISODate));
        case SqlType::Time:
            return dateValue(QDate(1899, 12, 30), QTime(static_cast<int>(rng.below(24)), static_cast<int>(rng.below(60))));
        // A Char column gets a code of its full length, not capped at 8; a length of 0 gives an
        // empty text.
        case SqlType::Char: return code(rng, m_column.length);
        case SqlType::Varchar:
            // Varchar columns of 30 characters or more get a description, cut to the length;
            // shorter ones get a code of up to 8 characters.
            if (m_column.length >= 30) {
                QString t = rng.pick(words::descriptions());
                return text(t);
            }
            return code(rng, std::min(8, m_column.length));
        case SqlType::Text: return text(rng.pick(words::sentences()));
        case SqlType::Bytea: {
            QByteArray b;
            for (int i = 0; i < 16; ++i)
                b.append(static_cast<char>(rng.below(256)));
            return Variant::fromBytes(b);
        }
        }
        fail(QStringLiteral("unsupported type"));
    }

private:
    const Table& m_table;
    const Column& m_column;
};

QString valueKey(const Variant& v)
{
    // The type name is part of the key, so equal texts of different types stay distinct.
    return v.typeName() + QLatin1Char(':') + v.toString();
}

}  // namespace

const std::vector<Row>& DataGenerator::rows(const Table& table)
{
    const auto it = m_rows.find(table.name);
    if (it != m_rows.end())
        return it->second;
    // m_inProgress holds the chain of tables being generated. Meeting one of them again means the
    // references loop, and the message shows the chain.
    if (m_inProgress.contains(table.name))
        throw SchemaError(QStringLiteral("the references of %1 go round in a circle: %2")
                              .arg(table.name, m_inProgress.join(QStringLiteral(" -> "))));
    m_inProgress << table.name;
    auto generated = generate(table);
    m_inProgress.removeAll(table.name);
    // The result is cached, so later calls for the same table return the same rows.
    return m_rows.emplace(table.name, std::move(generated)).first->second;
}

std::vector<Variant> DataGenerator::referencedValues(const Table& table, const Column& column)
{
    // The argument names the target as "TABLE.COLUMN"; anything else leaves other null, and the
    // error below is raised.
    const QStringList target = column.gen.args.value(0).split(QLatin1Char('.'));
    const Table* other = target.size() == 2 ? m_schema.table(target[0]) : nullptr;
    const Column* otherColumn = other ? other->column(target[1]) : nullptr;
    if (!otherColumn)
        throw SchemaError(QStringLiteral("line %1: %2.%3 refers to \"%4\", which is not a column of the schema")
                              .arg(column.line).arg(table.name, column.name, column.gen.args.value(0)));
    if (!other->hasDataFile())
        throw SchemaError(QStringLiteral("line %1: %2.%3 refers to %4, which has no data")
                              .arg(column.line).arg(table.name, column.name, other->name));
    // The position of the target column in its table, which is also its index within each row.
    const size_t index = static_cast<size_t>(otherColumn - other->columns.data());
    std::vector<Variant> values;
    QSet<QString> seen;
    const ValueMaker maker(table, column);
    // This generates the referenced table if it has not been generated yet. Its distinct non-null
    // values are kept in row order.
    for (const Row& r : rows(*other)) {
        const Variant& v = r[index];
        if (v.isNull() || seen.contains(valueKey(v)))
            continue;
        seen.insert(valueKey(v));
        // The value as this column's type holds it (a smallint code into a smallint, a text into a text).
        values.push_back(maker.fromText(v.toString()));
    }
    if (values.empty())
        throw SchemaError(QStringLiteral("line %1: %2.%3 refers to a column with no values").arg(column.line).arg(table.name, column.name));
    return values;
}

void DataGenerator::assignKeys(const Table& table, const std::vector<size_t>& keyColumns, std::vector<Row>& rows)
{
    const uint64_t n = rows.size();
    std::vector<std::optional<std::vector<Variant>>> domains;
    uint64_t bounded = 1;
    int sequences = 0;
    for (size_t k : keyColumns) {
        const Column& c = table.columns[k];
        const ValueMaker maker(table, c);
        const QString& kind = c.gen.kind;
        // Identity columns, columns with no generator and seq columns get an open sequence domain.
        // Every other key column must have a finite list of values.
        if (c.identity || kind.isEmpty() || kind == QLatin1String("seq")) {
            domains.emplace_back(std::nullopt);
            ++sequences;
            continue;
        }
        std::vector<Variant> domain;
        if (kind == QLatin1String("ref"))
            domain = referencedValues(table, c);
        else if (kind == QLatin1String("pick"))
            for (const QString& a : c.gen.args)
                domain.push_back(maker.fromText(a));
        else if (kind == QLatin1String("range"))
            domain = maker.rangeDomain();
        else
            maker.fail(QStringLiteral("a key column takes seq, ref, pick or range, not %1").arg(kind));
        // bounded is the product of the finite domain sizes, that is, how many combinations they
        // allow.
        bounded *= domain.size();
        domains.emplace_back(std::move(domain));
    }
    if (sequences > 1)
        throw SchemaError(QStringLiteral("line %1: %2 has more than one seq column in one key").arg(table.line).arg(table.name));
    // The sequence gets just enough values to reach n, with at least 1. Take a key of pick(A, B)
    // and a seq with n = 5: bounded = 2, so seqSize = 3. Without a seq, seqSize is 1, and any n
    // above bounded fails below.
    const uint64_t seqSize = sequences ? std::max<uint64_t>(1, (n + bounded - 1) / bounded) : 1;
    if (bounded * seqSize < n)
        throw SchemaError(QStringLiteral("line %1: the key of %2 allows %3 distinct rows, %4 are asked for")
                              .arg(table.line).arg(table.name).arg(bounded * seqSize).arg(n));
    // Rows count through the key like the digits of a number, the last column fastest.
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t rest = i;
        // Row i is written in mixed radix with the last key column as the lowest digit. In the
        // example above, row 3 gives seq digit 0 (value 1) and pick digit 1 (B).
        for (size_t j = keyColumns.size(); j-- > 0;) {
            const Column& c = table.columns[keyColumns[j]];
            const uint64_t size = domains[j] ? domains[j]->size() : seqSize;
            const uint64_t digit = rest % size;
            rest /= size;
            rows[i][keyColumns[j]] = domains[j] ? (*domains[j])[digit] : ValueMaker(table, c).sequence(digit + 1);
        }
    }
}

std::vector<Row> DataGenerator::generate(const Table& table)
{
    if (!table.hasDataFile())
        return {};
    // Every value starts as Null; anything left unset, or skipped by the Null draw, stays Null.
    std::vector<Row> rows(static_cast<size_t>(table.rows), Row(table.columns.size(), Variant::null()));
    std::vector<size_t> primary;
    std::vector<size_t> alternate;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        // Primary-key columns form one key. All unique and natural-key columns together form a
        // second key, assigned by a separate call.
        if (c.primaryKey)
            primary.push_back(i);
        else if (c.uniqueKey || c.naturalKey)
            alternate.push_back(i);
    }
    if (!primary.empty())
        assignKeys(table, primary, rows);
    if (!alternate.empty())
        assignKeys(table, alternate, rows);

    for (size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        // Key columns were already filled by assignKeys.
        if (c.primaryKey || c.uniqueKey || c.naturalKey)
            continue;
        const ValueMaker maker(table, c);
        if (c.nullPercent > 0 && !c.nullable())
            maker.fail(QStringLiteral("a NOT NULL column cannot have Null values"));
        // NOT NULL columns never get Null. Other columns use their own percentage, or 8 when it is
        // negative.
        const int nullPercent = !c.nullable() ? 0 : c.nullPercent >= 0 ? c.nullPercent : 8;
        const std::vector<Variant> refs =
            c.gen.kind == QLatin1String("ref") ? referencedValues(table, c) : std::vector<Variant>{};
        Rng rng(nameHash(table.name + QLatin1Char('.') + c.name));
        for (uint64_t r = 0; r < rows.size(); ++r) {
            // The Null draw uses the same Rng as the values, so changing a column's Null
            // percentage also changes its other values.
            if (rng.below(100) < static_cast<uint64_t>(nullPercent))
                continue;  // stays Null
            rows[r][i] = maker.make(r, rng, refs);
        }
    }
    return rows;
}

// Only Numeric columns set precision and scale, and only Char and Varchar set a defined size.
std::vector<adodb::ColumnInfo> DataGenerator::columnInfos(const Table& table)
{
    std::vector<adodb::ColumnInfo> infos;
    for (const Column& c : table.columns) {
        adodb::ColumnInfo info;
        info.name = c.name;
        info.nullable = c.nullable();
        info.autoIncrement = c.identity;
        switch (c.type) {
        case SqlType::SmallInt: info.type = adodb::adSmallInt; break;
        case SqlType::Integer: info.type = adodb::adInteger; break;
        case SqlType::BigInt: info.type = adodb::adBigInt; break;
        case SqlType::Real: info.type = adodb::adSingle; break;
        case SqlType::Double: info.type = adodb::adDouble; break;
        case SqlType::Numeric:
            info.type = adodb::adNumeric;
            info.precision = c.precision;
            info.numericScale = c.scale;
            break;
        case SqlType::Boolean: info.type = adodb::adBoolean; break;
        case SqlType::Date: info.type = adodb::adDBDate; break;
        case SqlType::Timestamp: info.type = adodb::adDBTimeStamp; break;
        case SqlType::Time: info.type = adodb::adDBTime; break;
        case SqlType::Char:
            info.type = adodb::adWChar;
            info.definedSize = c.length;
            break;
        case SqlType::Varchar:
            info.type = adodb::adVarWChar;
            info.definedSize = c.length;
            break;
        case SqlType::Text: info.type = adodb::adLongVarWChar; break;
        case SqlType::Bytea: info.type = adodb::adLongVarBinary; break;
        }
        infos.push_back(info);
    }
    return infos;
}

}  // namespace sampledb
