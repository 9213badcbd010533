#include "row_scanner.h"

#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace adodb::persisted {

namespace {

using Byte = unsigned char;

constexpr bool isSpace(Byte c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isAsciiDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

// Bytes that stand for themselves in an attribute value: printable ASCII
// but the markup characters and quotes.
constexpr std::array<bool, 256> kPlainValueByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[static_cast<size_t>(c)] = c != '<' && c != '&' && c != '"' && c != '\'';
    return t;
}();

// Bytes of a name as the scanner reads it; isPlainName decides which names match.
constexpr std::array<bool, 256> kNameByte = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = isAsciiLetter(static_cast<char16_t>(c)) || isAsciiDigit(static_cast<char16_t>(c)) ||
                                    c == '_' || c == '-' || c == '.' || c >= 0x80;
    return t;
}();

// The length of the well-formed UTF-8 sequence at p and its code point; 0
// when it is not one (overlong forms, surrogates and code points beyond
// U+10FFFF are not).
int utf8Sequence(const Byte* p, const Byte* end, char32_t& code)
{
    const Byte b = *p;
    int length;
    Byte low = 0x80;
    Byte high = 0xBF;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        const Byte c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
        code = (code << 6) | (c & 0x3F);
    }
    return length;
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void appendUtf8(QByteArray& out, char32_t c)
{
    char buf[4];
    int n;
    if (c < 0x80) {
        buf[0] = static_cast<char>(c);
        n = 1;
    } else if (c < 0x800) {
        buf[0] = static_cast<char>(0xC0 | (c >> 6));
        buf[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        buf[0] = static_cast<char>(0xE0 | (c >> 12));
        buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        buf[0] = static_cast<char>(0xF0 | (c >> 18));
        buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    out.append(buf, n);
}

class Cursor {
public:
    Cursor(QByteArrayView document, qsizetype from)
        : m_p(reinterpret_cast<const Byte*>(document.data()) + from),
          m_end(reinterpret_cast<const Byte*>(document.data()) + document.size())
    {
    }

    bool atEnd() const { return m_p == m_end; }
    const Byte* position() const { return m_p; }
    bool at(char c) const { return m_p < m_end && *m_p == static_cast<Byte>(c); }
    bool take(char c)
    {
        if (!at(c))
            return false;
        ++m_p;
        return true;
    }
    bool take(QByteArrayView s)
    {
        if (m_end - m_p < s.size() || std::memcmp(m_p, s.data(), static_cast<size_t>(s.size())) != 0)
            return false;
        m_p += s.size();
        return true;
    }
    // Skips white space; whether there was any.
    bool skipSpace()
    {
        const Byte* from = m_p;
        while (m_p < m_end && isSpace(*m_p))
            ++m_p;
        return m_p != from;
    }
    std::string_view name()
    {
        const Byte* from = m_p;
        while (m_p < m_end && kNameByte[*m_p])
            ++m_p;
        return {reinterpret_cast<const char*>(from), static_cast<size_t>(m_p - from)};
    }
    // "</tag" + white space + ">"
    bool endTag(QByteArrayView tag)
    {
        if (!take('<') || !take('/') || !take(tag))
            return false;
        skipSpace();
        return take('>');
    }

    // An attribute value after its opening quote, up to and past the closing
    // one, appended to `out` as the XML reader gives it: references replaced,
    // tabs and line ends as blanks.
    bool value(Byte quote, QByteArray& out)
    {
        for (;;) {
            const Byte* run = m_p;
            while (m_p < m_end && kPlainValueByte[*m_p])
                ++m_p;
            if (m_p != run)
                out.append(reinterpret_cast<const char*>(run), m_p - run);
            if (m_p == m_end)
                return false;
            const Byte c = *m_p;
            if (c == quote) {
                ++m_p;
                return true;
            }
            if (c == '"' || c == '\'') {
                out.append(static_cast<char>(c));
                ++m_p;
            } else if (c == '&') {
                if (!reference(out))
                    return false;
            } else if (c == '\t' || c == '\n') {
                out.append(' ');
                ++m_p;
            } else if (c == '\r') {
                out.append(' ');
                ++m_p;
                take('\n');
            } else if (c >= 0x80) {
                char32_t code;
                const int n = utf8Sequence(m_p, m_end, code);
                if (n == 0 || !isXmlChar(code))
                    return false;
                out.append(reinterpret_cast<const char*>(m_p), n);
                m_p += n;
            } else {
                return false;  // '<' and control characters
            }
        }
    }

private:
    // A predefined entity or a character reference at '&'.
    bool reference(QByteArray& out)
    {
        ++m_p;
        static constexpr struct {
            const char* name;
            char value;
        } kEntities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
        for (const auto& e : kEntities)
            if (take(QByteArrayView(e.name))) {
                out.append(e.value);
                return true;
            }
        if (!take('#'))
            return false;
        const bool hex = take('x');
        char32_t code = 0;
        int digits = 0;
        for (; m_p < m_end && *m_p != ';'; ++m_p, ++digits) {
            const Byte c = *m_p;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            code = code * (hex ? 16 : 10) + static_cast<char32_t>(d);
            if (code > 0x10FFFF)
                return false;
        }
        if (digits == 0 || !take(';') || !isXmlChar(code))
            return false;
        appendUtf8(out, code);
        return true;
    }

    const Byte* m_p;
    const Byte* m_end;
};

// Column of an attribute name: the one after the last is tried first, as
// attributes usually come in column order.
class ColumnLookup {
public:
    explicit ColumnLookup(const std::vector<QByteArray>& names) : m_names(names)
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (!names[i].isEmpty())
                m_byName.emplace(std::string_view(names[i].constData(), static_cast<size_t>(names[i].size())),
                                 static_cast<int>(i));
    }
    int find(std::string_view name, int expected) const
    {
        if (expected < static_cast<int>(m_names.size())) {
            const QByteArray& n = m_names[static_cast<size_t>(expected)];
            if (static_cast<size_t>(n.size()) == name.size() && std::memcmp(n.constData(), name.data(), name.size()) == 0)
                return expected;
        }
        const auto it = m_byName.find(name);
        return it == m_byName.end() ? -1 : it->second;
    }

private:
    const std::vector<QByteArray>& m_names;
    std::unordered_map<std::string_view, int> m_byName;
};

}  // namespace

namespace {

// The document from the data section on, read a chunk at a time; the
// window holds the unread part of what was read.
class Window {
public:
    explicit Window(const ReadMore& read) : m_read(read) {}

    QByteArrayView bytes() const { return QByteArrayView(m_buffer).sliced(m_pos); }
    bool atEnd() const { return m_end; }
    bool failed() const { return m_failed; }
    void consume(qsizetype n) { m_pos += n; }

    // Index in bytes() of the first '<' at or after `from`, reading on as
    // needed; -1 when the document has none.
    qsizetype find(qsizetype from)
    {
        for (;;) {
            const QByteArrayView b = bytes();
            if (from < b.size()) {
                const void* lt = std::memchr(b.data() + from, '<', static_cast<size_t>(b.size() - from));
                if (lt)
                    return static_cast<const char*>(lt) - b.data();
            }
            from = std::max(from, b.size());
            if (!more())
                return -1;
        }
    }

    // Reads the rest of the document, up to `limit` bytes in the window.
    bool readAll(qsizetype limit)
    {
        while (more())
            if (bytes().size() > limit)
                return false;
        return !m_failed;
    }

private:
    bool more()
    {
        if (m_end)
            return false;
        // Keep the unread part only; a chunk is added after it.
        if (m_pos > 0) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        const qsizetype have = m_buffer.size();
        m_buffer.resize(have + kChunk);
        const qint64 n = m_read(m_buffer.data() + have, kChunk);
        m_buffer.resize(have + std::max<qint64>(n, 0));
        if (n <= 0) {
            m_end = true;
            m_failed = n < 0;
        }
        return n > 0;
    }

    static constexpr qsizetype kChunk = 256 * 1024;
    const ReadMore& m_read;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_end = false;
    bool m_failed = false;
};

bool isSpaceOnly(QByteArrayView b)
{
    for (const char c : b)
        if (!isSpace(static_cast<Byte>(c)))
            return false;
    return true;
}

}  // namespace

bool scanRows(const ReadMore& read, const RowSyntax& syntax, RowTable& table)
{
    Window window(read);
    const ColumnLookup columns(syntax.attributeNames);
    QByteArray& text = table.text();
    QString problem;
    for (;;) {
        // White space, then a row or the end of the data section.
        const qsizetype lt = window.find(0);
        if (lt < 0 || !isSpaceOnly(window.bytes().first(lt)))
            return false;
        window.consume(lt);
        // A row is whole in the window once the next '<' is: its values
        // cannot hold one.
        if (window.find(1) < 0 && window.failed())
            return false;
        if (window.bytes().size() > 1 && window.bytes()[1] == '/')
            break;

        Cursor in(window.bytes(), 1);
        if (!in.take(syntax.rowTag))
            return false;
        table.beginRow();
        int expected = 0;
        for (;;) {
            // Attributes are set apart by white space, which also tells
            // "<z:row" from a longer name.
            const bool space = in.skipSpace();
            if (in.take('/')) {
                if (!in.take('>'))
                    return false;
                break;
            }
            if (!space)
                return false;
            const int column = columns.find(in.name(), expected);
            if (column < 0)
                return false;
            in.skipSpace();
            if (!in.take('='))
                return false;
            in.skipSpace();
            Byte quote;
            if (in.take('"'))
                quote = '"';
            else if (in.take('\''))
                quote = '\'';
            else
                return false;
            const qsizetype start = text.size();
            if (!in.value(quote, text))
                return false;
            const size_t c = static_cast<size_t>(column);
            if (!checkValue(syntax.codecs[c], QByteArrayView(text).sliced(start), problem))
                return false;
            if (!table.endValue(column, start))
                return false;
            expected = column + 1;
        }
        if (!table.endRow())
            return false;
        window.consume(reinterpret_cast<const char*>(in.position()) - window.bytes().data());
    }
    // The data section's end tag; then only the document element's end and
    // white space may follow.
    if (!window.readAll(kMaxTail))
        return false;
    Cursor in(window.bytes(), 0);
    if (!in.endTag(syntax.dataTag))
        return false;
    in.skipSpace();
    if (!in.endTag(syntax.rootTag))
        return false;
    in.skipSpace();
    return in.atEnd();
}

qsizetype utf8Offset(QByteArrayView document, qint64 characters)
{
    const auto* begin = reinterpret_cast<const Byte*>(document.data());
    const auto* end = begin + document.size();
    const Byte* p = begin;
    if (document.startsWith("\xEF\xBB\xBF"))
        p += 3;
    qint64 units = 0;
    while (units < characters && p < end) {
        if (*p < 0x80) {
            ++p;
            ++units;
            continue;
        }
        char32_t code;
        const int n = utf8Sequence(p, end, code);
        if (n == 0)
            return -1;
        p += n;
        units += code > 0xFFFF ? 2 : 1;
    }
    return units == characters ? p - begin : -1;
}

bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name.size() > 1024 || name == QLatin1String("xmlns"))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const char16_t u = c.unicode();
        const bool ok = u < 0x80 ? isAsciiLetter(u) || u == '_' || (i > 0 && (isAsciiDigit(u) || u == '-' || u == '.'))
                                 : !c.isSurrogate() && c.isLetterOrNumber();
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace adodb::persisted
