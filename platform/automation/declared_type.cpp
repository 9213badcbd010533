/*
 * Picks VB's conversion by comparing the declared type name, without case, against each base type
 * in turn. It returns the converted Variant, or the value unchanged when no name matches.
 */
#include "declared_type.h"

namespace automation {

Variant asDeclaredType(const Variant& value, const QString& type, const TypeLibrary* library)
{
    const auto is = [&type](const char* name) { return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Integer"))
        return Variant::fromInteger(value.toInteger());
    // An enumeration of `library` is stored as a Long. With a null library only the name "Long"
    // takes this path.
    if (is("Long") || (library && library->findEnumeration(type)))
        return Variant::fromLong(value.toLong());
    if (is("Boolean"))
        return Variant::fromBoolean(value.toBoolean());
    if (is("String"))
        return Variant(value.toString());
    if (is("Byte"))
        return Variant::fromByte(value.toByte());
    if (is("Single"))
        return Variant::fromSingle(value.toSingle());
    if (is("Double"))
        return Variant::fromDouble(value.toDouble());
    if (is("Currency"))
        return Variant::fromCurrency(value.toCurrency());
    if (is("Date"))
        return Variant::fromDate(value.toDate());
    return value;
}

}  // namespace automation
