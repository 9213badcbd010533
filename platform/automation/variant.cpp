// Making Variants and asking what they hold: the factories, IsNumeric,
// TypeName, the object a Variant refers to, and exact equality.
#include "variant.h"

#include "number_text.h"

namespace automation {

Object::~Object() = default;

using detail::canonicalDecimal;
using detail::parseNumber;

// Only the tag changes; the storage stays monostate like an Empty variant's.
Variant Variant::null()
{
    Variant v;
    v.m_type = VarType::Null;
    return v;
}

// The tag, not the storage alternative, tells the types apart: Integer, Long and Byte all store
// int64_t and Single stores double, so fromByte(200) holds int64_t 200 tagged Byte.
#define VARIANT_FACTORY(Name, Arg, Type, Expr) \
    Variant Variant::Name(Arg v)              \
    {                                         \
        Variant r;                            \
        r.m_type = VarType::Type;             \
        r.m_value = Expr;                     \
        return r;                             \
    }
VARIANT_FACTORY(fromInteger, int16_t, Integer, int64_t(v))
VARIANT_FACTORY(fromLong, int32_t, Long, int64_t(v))
VARIANT_FACTORY(fromByte, uint8_t, Byte, int64_t(v))
VARIANT_FACTORY(fromSingle, float, Single, double(v))
VARIANT_FACTORY(fromDouble, double, Double, v)
VARIANT_FACTORY(fromCurrency, Currency, Currency, v)
VARIANT_FACTORY(fromDate, Date, Date, v)
VARIANT_FACTORY(fromString, QString, String, std::move(v))
VARIANT_FACTORY(fromBoolean, bool, Boolean, v)
VARIANT_FACTORY(fromBytes, QByteArray, ByteArray, std::move(v))
VARIANT_FACTORY(fromObject, std::shared_ptr<Object>, Object, std::move(v))
#undef VARIANT_FACTORY

Variant Variant::fromDateTime(const QDateTime& v)
{
    // Goes through a Date serial, so the result is tagged Date just as fromDate's is.
    return fromDate(dateFromDateTime(v));
}

Variant Variant::fromDecimal(const QString& text)
{
    // An empty canonical form is treated as unreadable input and raised as error 13.
    const QString c = canonicalDecimal(text);
    if (c.isEmpty())
        throw vbError(errc::TypeMismatch);
    Variant r;
    r.m_type = VarType::Decimal;
    r.m_value = Decimal{c};
    return r;
}

// Empty and Boolean count as numeric; a String counts when parseNumber accepts its text without
// raising a RuntimeError; Null, Date, Object and byte arrays do not.
bool Variant::isNumeric() const
{
    switch (m_type) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Decimal: case VarType::Byte: case VarType::Boolean:
    case VarType::Empty:
        return true;
    case VarType::String:
        try {
            parseNumber(text());
            return true;
        } catch (const RuntimeError&) {
            return false;
        }
    default:
        return false;
    }
}

// A byte array reports "Byte()"; a tag outside the listed values falls through to "Unknown".
QString Variant::typeName() const
{
    switch (m_type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Object: return QStringLiteral("Object");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Decimal: return QStringLiteral("Decimal");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::ByteArray: return QStringLiteral("Byte()");
    }
    return QStringLiteral("Unknown");
}

std::shared_ptr<Object> Variant::toObject() const
{
    // Any type but Object raises 424; the shared pointer is returned as stored.
    if (m_type != VarType::Object)
        throw vbError(errc::ObjectRequired);
    return std::get<std::shared_ptr<Object>>(m_value);
}

// Variants of different types are never equal, so Integer 1 differs from Long 1. A String may hold
// a QString or UTF-8 bytes, so when the two hold different forms their texts are compared;
// otherwise std::variant compares the stored values directly.
bool Variant::operator==(const Variant& other) const
{
    if (m_type != other.m_type)
        return false;
    if (m_type == VarType::String && m_value.index() != other.m_value.index())
        return text() == other.text();
    return m_value == other.m_value;
}

}  // namespace automation
