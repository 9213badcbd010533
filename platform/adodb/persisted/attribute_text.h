#pragma once
// The text of an XML attribute value as an XML reader gives it, decoded from
// its UTF-8 bytes one at a time as they come: references replaced, white
// space normalised, every character checked. It serves values too long to
// be handed to the XML reader whole.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <compare>

namespace adodb::persisted {

// A place in a file as the XML reader counts it: lines from 1, columns in
// UTF-16 units from 0 at the start of each line.
struct TextPlace {
    qint64 line = 1;
    qint64 column = 0;
    auto operator<=>(const TextPlace&) const = default;
};

// Whether XML 1.0 can carry the character, as text or as a reference.
inline bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Moves `place` past one byte of UTF-8 text. `afterCr` carries a CR over to
// the next byte, so that CR LF is one line break.
inline void advancePlace(TextPlace& place, bool& afterCr, unsigned char byte)
{
    if (byte == '\r' || (byte == '\n' && !afterCr)) {
        ++place.line;
        place.column = 0;
    } else if (byte != '\n') {
        // Continuation bytes belong to the character before them; a
        // four-byte character is two UTF-16 units.
        if ((byte & 0xC0) != 0x80)
            place.column += (byte & 0xF8) == 0xF0 ? 2 : 1;
    }
    afterCr = byte == '\r';
}

class AttributeTextDecoder {
public:
    // The value's next byte, and its place in the file (for faults).
    void add(unsigned char byte, TextPlace here);
    // The closing quote has come: a reference or character left open is a fault.
    void finish();

    QByteArray& text() { return m_text; }
    // The first fault and its place; empty when the value is well-formed.
    const QString& error() const { return m_error; }
    TextPlace errorPlace() const { return m_errorPlace; }

private:
    void fail(const QString& what, TextPlace at);
    void addChar(char32_t c);
    void endReference();
    void addSequenceByte(unsigned char byte, TextPlace here);

    QByteArray m_text;
    bool m_afterCr = false;  // the last byte was a CR

    bool m_inReference = false;
    QByteArray m_reference;  // between '&' and ';'
    TextPlace m_referencePlace;

    char32_t m_code = 0;  // the UTF-8 sequence being read
    int m_missing = 0;    // its continuation bytes still to come
    int m_length = 0;     // its length
    TextPlace m_sequencePlace;

    QString m_error;
    TextPlace m_errorPlace;
};

}  // namespace adodb::persisted
