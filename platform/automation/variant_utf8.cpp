// A String held as its UTF-8 text, and UTF-8 read as text.
#include "variant.h"

#include <QStringDecoder>

namespace automation {

// The bytes are kept undecoded: text decodes them on each read, and toUtf8 hands them back
// unchanged.
Variant Variant::fromUtf8(QByteArray utf8)
{
    Variant r;
    r.m_type = VarType::String;
    r.m_value = Utf8Text{std::move(utf8)};
    return r;
}

QByteArray Variant::toUtf8() const
{
    if (const auto* held = std::get_if<Utf8Text>(&m_value))
        return held->bytes;
    return toString().toUtf8();
}

QString utf8Text(QByteArrayView utf8)
{
    // Text that starts with a UTF-8 byte-order mark is decoded with ConvertInitialBom, which keeps
    // the mark as the character U+FEFF instead of dropping it.
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

// Returns the string from either form the value may hold: UTF-8 bytes or a QString.
QString Variant::text() const
{
    if (const auto* held = std::get_if<Utf8Text>(&m_value))
        return utf8Text(held->bytes);
    return std::get<QString>(m_value);
}

}  // namespace automation
