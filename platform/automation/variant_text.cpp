// Variant's conversions to text (CStr) and to binary data.
#include "variant.h"

#include "number_text.h"

#include <cmath>

namespace automation {

using detail::currencyText;
using detail::numberText;

// Empty gives an empty string. Single and Double print with 7 and 15 significant digits.
QString Variant::toString() const
{
    switch (m_type) {
    case VarType::Empty: return {};
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::Integer: case VarType::Long: case VarType::Byte:
        return QString::number(std::get<int64_t>(m_value));
    case VarType::Single: return numberText(std::get<double>(m_value), 7);
    case VarType::Double: return numberText(std::get<double>(m_value), 15);
    case VarType::Currency: return currencyText(std::get<Currency>(m_value).scaled);
    case VarType::Decimal: return std::get<Decimal>(m_value).text;
    case VarType::Boolean: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::String: return text();
    case VarType::Date: {
        const Date d = std::get<Date>(m_value);
        // The time part is judged after rounding to the millisecond. This conversion raises
        // Overflow for a serial that no calendar reaches.
        const bool hasTime = dateTimeFromDate(d).time().msecsSinceStartOfDay() != 0;
        const bool hasDate = std::trunc(d.serial) != 0;
        // A serial such as -0.5 truncates to zero days and so prints as the time 12:00:00 alone.
        // Exact 0 has neither date nor time and prints as the epoch date.
        if (!hasDate && hasTime)
            return isoDateText(d, DateParts::Time);
        return isoDateText(d, hasTime ? DateParts::DateTime : DateParts::Date);
    }
    case VarType::ByteArray: {
        const QByteArray& b = std::get<QByteArray>(m_value);
        // The bytes are read as UTF-16 code units, two per character; an odd last byte is left
        // out.
        return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
    }
    case VarType::Object: throw vbError(errc::TypeMismatch);
    }
    throw vbError(errc::TypeMismatch);
}

QByteArray Variant::toBytes() const
{
    switch (m_type) {
    case VarType::ByteArray: return std::get<QByteArray>(m_value);
    case VarType::Null: throw vbError(errc::InvalidUseOfNull);
    case VarType::String: {
        const QString s = text();
        // This is the reverse of ByteArray's toString: each UTF-16 code unit becomes two bytes.
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    }
    default: throw vbError(errc::TypeMismatch);
    }
}

}  // namespace automation
