/*
 * Decodes an attribute value's bytes one at a time into UTF-8 text. add sends each byte to one of
 * three paths: an unfinished multi-byte UTF-8 sequence, a reference being gathered between '&' and
 * ';', or the plain-byte switch that normalises blanks. finish reports anything still open. The
 * first fault wins: fail records it with its place and drops the text, and every later byte is
 * ignored. Characters that arrive through sequences or references are written back out by addChar.
 */
#include "attribute_text.h"

#include <cctype>
#include <utility>

namespace adodb::persisted {

namespace {

// Gives "U+" and at least four upper-case hex digits; for example, 0xB becomes U+000B.
QString codePoint(char32_t c)
{
    return QStringLiteral("U+") + QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

}  // namespace

void AttributeTextDecoder::fail(const QString& what, TextPlace at)
{
    // Only the first fault is kept, together with its place.
    if (!m_error.isEmpty())
        return;
    m_error = what;
    m_errorPlace = at;
    // The partial text is dropped and its memory released.
    m_text.clear();
    m_text.squeeze();
}

void AttributeTextDecoder::addChar(char32_t c)
{
    // Encodes c as UTF-8 in one to four bytes, chosen by its range; for example, U+00E9 gives 0xC3
    // 0xA9.
    if (c < 0x80) {
        m_text.append(static_cast<char>(c));
    } else if (c < 0x800) {
        m_text.append(static_cast<char>(0xC0 | (c >> 6)));
        m_text.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        m_text.append(static_cast<char>(0xE0 | (c >> 12)));
        m_text.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        m_text.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        m_text.append(static_cast<char>(0xF0 | (c >> 18)));
        m_text.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        m_text.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        m_text.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AttributeTextDecoder::endReference()
{
    m_inReference = false;
    const QByteArray& r = m_reference;
    const QString shown = QStringLiteral("&") + QString::fromLatin1(r) + QStringLiteral(";");
    if (r.startsWith('#')) {
        // 'x' marks a hex reference: "&#x41;" reads "41" in base 16 and "&#65;" reads "65" in base
        // 10, and both give 'A'.
        const bool hex = r.size() > 1 && r[1] == 'x';
        const QByteArray digits = r.mid(hex ? 2 : 1);
        // Empty digits, or any byte that is not a digit of the base, make the reference a fault
        // before conversion.
        bool ok = !digits.isEmpty();
        for (const char d : digits)
            ok = ok && (hex ? std::isxdigit(static_cast<unsigned char>(d)) : std::isdigit(static_cast<unsigned char>(d)));
        // A number too large for 64 bits also leaves ok false.
        const qulonglong value = ok ? digits.toULongLong(&ok, hex ? 16 : 10) : 0;
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a character reference").arg(shown), m_referencePlace);
        // The range is checked before the cast to char32_t, so a huge number cannot be truncated
        // into a valid character.
        if (value > 0x10FFFF || !isXmlChar(static_cast<char32_t>(value)))
            return fail(QStringLiteral("the reference \"%1\" names a character XML cannot carry").arg(shown),
                        m_referencePlace);
        addChar(static_cast<char32_t>(value));
        return;
    }
    // Only the five predefined XML entities are known; any other name is a fault.
    if (r == "lt")
        addChar('<');
    else if (r == "gt")
        addChar('>');
    else if (r == "amp")
        addChar('&');
    else if (r == "quot")
        addChar('"');
    else if (r == "apos")
        addChar('\'');
    else
        fail(QStringLiteral("the entity \"%1\" is not declared").arg(shown), m_referencePlace);
}

void AttributeTextDecoder::addSequenceByte(unsigned char byte, TextPlace here)
{
    // A lead byte C2–DF opens a two-byte sequence, E0–EF three and F0–F4 four, and its low bits
    // start m_code; C0, C1, F5–FF and stray continuation bytes are faults.
    if (m_missing == 0) {
        m_sequencePlace = here;
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_code = byte & 0x1F;
            m_missing = m_length = 2;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_code = byte & 0x0F;
            m_missing = m_length = 3;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_code = byte & 0x07;
            m_missing = m_length = 4;
        } else {
            return fail(QStringLiteral("the value holds bytes that are not UTF-8"), here);
        }
        // The lead byte counts as one of the sequence's bytes.
        --m_missing;
        return;
    }
    // Each later byte must be 10xxxxxx and adds six bits; E2 82 AC builds 0x2, then 0x82, then
    // 0x20AC.
    if ((byte & 0xC0) != 0x80)
        return fail(QStringLiteral("the value holds bytes that are not UTF-8"), m_sequencePlace);
    m_code = (m_code << 6) | (byte & 0x3F);
    if (--m_missing > 0)
        return;
    // Overlong forms, surrogates and values past U+10FFFF are rejected at the sequence's first
    // byte.
    const char32_t least = m_length == 2 ? 0x80 : m_length == 3 ? 0x800 : 0x10000;
    if (m_code < least || (m_code >= 0xD800 && m_code <= 0xDFFF) || m_code > 0x10FFFF)
        return fail(QStringLiteral("the value holds bytes that are not UTF-8"), m_sequencePlace);
    if (!isXmlChar(m_code))
        return fail(QStringLiteral("the value holds the character %1, which XML cannot carry").arg(codePoint(m_code)),
                    m_sequencePlace);
    addChar(m_code);
}

void AttributeTextDecoder::add(unsigned char byte, TextPlace here)
{
    // The CR flag moves on before any return, so it always describes this byte.
    const bool afterCr = std::exchange(m_afterCr, byte == '\r');
    if (!m_error.isEmpty())
        return;
    // An open sequence takes the next byte whatever it is, so ASCII there is a UTF-8 fault.
    if (m_missing > 0 || byte >= 0x80)
        return addSequenceByte(byte, here);
    if (m_inReference) {
        if (byte == ';')
            return endReference();
        // Names are limited to these characters and 64 bytes, so an '&' never closed fails
        // quickly.
        const bool fits = std::isalnum(byte) || byte == '#' || byte == '_' || byte == '-' || byte == '.' || byte == ':';
        if (!fits || m_reference.size() >= 64)
            return fail(QStringLiteral("\"&%1\" is not a complete reference").arg(QString::fromLatin1(m_reference)),
                        m_referencePlace);
        m_reference.append(static_cast<char>(byte));
        return;
    }
    switch (byte) {
    case '&':
        m_inReference = true;
        m_reference.clear();
        m_referencePlace = here;
        return;
    case '<': return fail(QStringLiteral("an attribute value holds '<'"), here);
    // White space in the file is a blank in the value; CR LF is one.
    case '\n':
        // An LF right after a CR adds nothing, because the CR already gave the blank.
        if (!afterCr)
            m_text.append(' ');
        return;
    case '\r':
    case '\t': m_text.append(' '); return;
    // Any other control byte below 0x20 is a fault.
    default:
        if (byte < 0x20)
            return fail(QStringLiteral("the value holds the character %1, which XML cannot carry").arg(codePoint(byte)),
                        here);
        m_text.append(static_cast<char>(byte));
    }
}

void AttributeTextDecoder::finish()
{
    if (!m_error.isEmpty())
        return;
    // An open reference or sequence is reported at the place where it began.
    if (m_inReference)
        fail(QStringLiteral("\"&%1\" is not a complete reference").arg(QString::fromLatin1(m_reference)),
             m_referencePlace);
    else if (m_missing > 0)
        fail(QStringLiteral("the value holds bytes that are not UTF-8"), m_sequencePlace);
}

}  // namespace adodb::persisted
