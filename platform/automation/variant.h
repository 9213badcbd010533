#pragma once
// The VB value model: a Variant holding one of the types the system's
// routines use, with VB's conversions between them. Integer is 16 bits,
// Long 32 bits, Currency a 64-bit integer scaled by 10,000, Date a double of
// days since 1899-12-30, Decimal an exact decimal kept as canonical text.
#include "automation/automation_export.h"
#include "runtime_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

namespace automation {

// VarType's values are VB's.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Object = 9,
    Boolean = 11,
    Decimal = 14,
    Byte = 17,
    ByteArray = 8192 | 17,  // vbArray | vbByte: binary data
};

// Base of every automation object a Variant can refer to.
class AUTOMATION_EXPORT Object {
public:
    virtual ~Object();
};

struct AUTOMATION_EXPORT Currency {
    int64_t scaled = 0;  // value * 10,000
    bool operator==(const Currency&) const = default;
};

struct AUTOMATION_EXPORT Date {
    double serial = 0.0;  // days since 1899-12-30, time as the fraction
    bool operator==(const Date&) const = default;
};

struct AUTOMATION_EXPORT Decimal {
    QString text;  // canonical: optional '-', digits, optional '.' and digits
    bool operator==(const Decimal&) const = default;
};

class AUTOMATION_EXPORT Variant {
public:
    Variant() = default;  // Empty
    static Variant null();
    static Variant fromInteger(int16_t v);
    static Variant fromLong(int32_t v);
    static Variant fromSingle(float v);
    static Variant fromDouble(double v);
    static Variant fromCurrency(Currency v);
    static Variant fromDate(Date v);
    static Variant fromDateTime(const QDateTime& v);
    static Variant fromString(QString v);
    // A String held as its UTF-8 text until someone asks for it as a
    // QString: a long text read as UTF-8 goes on to a UTF-8 consumer
    // without ever taking twice its size as UTF-16. A leading U+FEFF is
    // part of the text.
    static Variant fromUtf8(QByteArray utf8);
    static Variant fromBoolean(bool v);
    static Variant fromByte(uint8_t v);
    static Variant fromDecimal(const QString& text);  // throws 13 when not a number
    static Variant fromBytes(QByteArray v);
    static Variant fromObject(std::shared_ptr<Object> v);

    Variant(const QString& s) : Variant(fromString(s)) {}
    Variant(const char* s) : Variant(fromString(QString::fromUtf8(s))) {}

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isNumeric() const;  // VB's IsNumeric
    QString typeName() const;  // VB's TypeName

    // VB's conversion functions. Each raises a RuntimeError as VB does:
    // 94 on Null, 13 on a text that is not of the type, 6 on overflow.
    QString toString() const;     // CStr
    double toDouble() const;      // CDbl
    float toSingle() const;       // CSng
    int16_t toInteger() const;    // CInt: rounds half to even, 16 bits
    int32_t toLong() const;       // CLng
    uint8_t toByte() const;       // CByte
    bool toBoolean() const;       // CBool
    Currency toCurrency() const;  // CCur
    Date toDate() const;          // CDate
    Decimal toDecimal() const;    // CDec
    QByteArray toBytes() const;   // binary data; a text gives its UTF-16 bytes
    // CStr as UTF-8; a String held as UTF-8 is shared, not copied.
    QByteArray toUtf8() const;
    std::shared_ptr<Object> toObject() const;

    // Exact equality of type and value (not VB's '=' operator).
    bool operator==(const Variant& other) const;

private:
    struct Utf8Text {
        QByteArray bytes;
        bool operator==(const Utf8Text&) const = default;
    };
    using Storage = std::variant<std::monostate, int64_t, double, Currency, Date, QString, bool, Decimal,
                                 QByteArray, std::shared_ptr<Object>, Utf8Text>;
    QString text() const;  // a String's text, however it is held
    VarType m_type = VarType::Empty;
    Storage m_value;
};

// Date serials and Qt date-times; the serial's fraction is the time of day,
// also before 1899-12-30 (VB's convention: -1.25 is 1899-12-29 06:00).
AUTOMATION_EXPORT Date dateFromDateTime(const QDateTime& dt);
AUTOMATION_EXPORT QDateTime dateTimeFromDate(Date d);

// ISO text of a date serial: "yyyy-MM-dd", "HH:mm:ss[.zzz]", or both joined
// by `separator`; milliseconds when they are not zero, or always with
// `alwaysMilliseconds`. Written by hand: data loads format one per row.
enum class DateParts { Date, Time, DateTime };
AUTOMATION_EXPORT void appendIsoDate(Date d, DateParts parts, char separator, bool alwaysMilliseconds, QByteArray& out);
AUTOMATION_EXPORT QString isoDateText(Date d, DateParts parts, char separator = ' ', bool alwaysMilliseconds = false);

// UTF-8 text as a QString, a leading U+FEFF kept: QString::fromUtf8 drops it
// as a byte-order mark, but in a value it is text.
AUTOMATION_EXPORT QString utf8Text(QByteArrayView utf8);

// True for "[+-]digits[.digits][(e|E)[+-]digits]" with a digit before the
// exponent (no blanks): the texts Variant::fromDecimal reads exactly.
AUTOMATION_EXPORT bool isDecimalText(QStringView text);

// Narrowing as VB checks it: raises error 6 "Overflow" outside the range.
AUTOMATION_EXPORT int16_t checkedInteger(int64_t v);
AUTOMATION_EXPORT int32_t checkedLong(int64_t v);

// The texts of VB's error numbers that the value model raises.
AUTOMATION_EXPORT QString vbErrorText(int32_t number);
AUTOMATION_EXPORT RuntimeError vbError(int32_t number);

}  // namespace automation
