/*
 * Counts the rows of a rowset file by scanning its bytes without building a document. Counter is a
 * byte-level state machine fed successive chunks, whose state, including half-read names and
 * marks, carries over between feed calls. It keeps a stack of element kinds and counts elements of
 * the row namespace with the row name placed directly under rs:data or under an rs:insert or
 * rs:update inside it. It gives up on anything it does not follow, such as a document type
 * declaration, a non-UTF-8 encoding, a namespace declared below the document element, a reference
 * in a namespace name or a stray end tag, and then countRowsQuickly returns nullopt so the caller
 * counts another way. Scanning stops once rs:data closes.
 */
#include "row_counter.h"

#include "rowset_datatypes.h"

#include <QByteArray>
#include <cstring>
#include <map>
#include <vector>

namespace adodb::persisted {

namespace {

class Counter {
public:
    explicit Counter(const QString& rowElement)
        : m_rowElement(rowElement.toUtf8()), m_rowNs(kRowNs.toUtf8()), m_rowsetNs(kRowsetNs.toUtf8())
    {
    }

    // False when the document holds something this counter does not follow.
    bool feed(const char* p, const char* end)
    {
        // Ends at the chunk's end, at the close of rs:data, or on giving up.
        while (p < end && !m_done && !m_giveUp) {
            switch (m_state) {
            case State::Text: {
                // Text is skipped wholesale to the next '<'.
                const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
                if (!lt)
                    return true;
                p = static_cast<const char*>(lt) + 1;
                m_state = State::Open;
                break;
            }
            case State::Open: {
                const char c = *p++;
                m_name.truncate(0);  // keeps the buffers
                m_tag.truncate(0);
                if (c == '!') {
                    m_state = State::Bang;
                } else if (c == '?') {
                    m_state = State::Instruction;
                } else if (c == '/') {
                    m_state = State::EndTag;
                } else {
                    m_name.append(c);
                    m_state = State::Name;
                }
                break;
            }
            // Collects the bytes after "<!": "--" opens a comment and "[CDATA[" a section, while
            // "-" and any prefix of "[CDATA[" wait for more. Anything else, like the "D" of
            // "<!DOCTYPE", makes the counter give up.
            case State::Bang:
                m_name.append(*p++);
                if (m_name == "--") {
                    m_state = State::Comment;
                    m_recent.clear();
                } else if (m_name == "[CDATA[") {
                    m_state = State::CData;
                    m_recent.clear();
                } else if (!QByteArray("[CDATA[").startsWith(m_name) && m_name != "-") {
                    m_giveUp = true;  // a document type declaration
                }
                break;
            case State::Comment: p = skipTo(p, end, "-->"); break;
            case State::CData: p = skipTo(p, end, "]]>"); break;
            // Collects the instruction up to "?>"; the check is applied when the collected text
            // begins with "xml".
            case State::Instruction: {
                // Only the XML declaration matters: its encoding must be UTF-8.
                const char c = *p++;
                m_tag.append(c);
                if (m_tag.endsWith("?>")) {
                    if (m_tag.startsWith("xml") && !utf8Declaration(m_tag))
                        m_giveUp = true;
                    m_state = State::Text;
                }
                break;
            }
            // The byte that ends the name is not consumed here; InTag handles it. At a chunk's end
            // the partial name stays in m_name.
            case State::Name: {
                const char* const from = p;
                while (p < end && !isBlank(*p) && *p != '/' && *p != '>')
                    ++p;
                m_name.append(from, p - from);
                if (p < end) {
                    m_state = State::InTag;
                    m_slash = false;
                    m_xmlns = false;
                    m_xmlnsMatched = 0;
                }
                break;
            }
            // Bytes are kept only for the document element (empty stack), for readDeclarations.
            case State::InTag: {
                const char c = *p++;
                if (m_stack.empty())
                    m_tag.append(c);  // the document element's declarations are read
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = State::Quoted;
                } else if (c == '>') {
                    m_state = State::Text;
                    startElement(m_slash);
                } else {
                    // m_slash is true only when the byte before '>' was '/', so "<a/>" is an empty
                    // element. m_xmlnsMatched counts the leading "xmlns" characters of an
                    // attribute name: "xmlns:z" reaches 5 and sets m_xmlns for the rest of the
                    // tag, "xmn" drops to -1 until the next blank or '=' resets it.
                    m_slash = c == '/';
                    // An attribute name that begins with "xmlns" declares a namespace.
                    if (isBlank(c) || c == '=')
                        m_xmlnsMatched = 0;
                    else if (m_xmlnsMatched >= 0 && m_xmlnsMatched < 5 && c == "xmlns"[m_xmlnsMatched])
                        m_xmlns = ++m_xmlnsMatched == 5 || m_xmlns;
                    else if (m_xmlnsMatched < 5)
                        m_xmlnsMatched = -1;
                }
                break;
            }
            case State::Quoted: {
                // Attribute values are skipped in one step up to the matching quote, which may lie
                // in a later chunk.
                const void* q = std::memchr(p, m_quote, static_cast<size_t>(end - p));
                const char* stop = q ? static_cast<const char*>(q) + 1 : end;
                if (m_stack.empty())
                    m_tag.append(p, stop - p);
                p = stop;
                if (q) {
                    m_state = State::InTag;
                    m_xmlnsMatched = 0;
                }
                break;
            }
            case State::EndTag: {
                // The end tag's name is not read or matched; the '>' alone closes the innermost
                // element.
                const char c = *p++;
                if (c == '>') {
                    endElement();
                    m_state = State::Text;
                }
                break;
            }
            }
        }
        return !m_giveUp;
    }

    bool done() const { return m_done; }
    long count() const { return m_count; }

private:
    enum class State { Text, Open, Bang, Comment, CData, Instruction, Name, InTag, Quoted, EndTag };
    enum class Kind { Other, Data, Chain, Row };

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Skips to just after `mark`, which may be split between two reads.
    const char* skipTo(const char* p, const char* end, const char* mark)
    {
        // m_recent holds the last n bytes seen, so a mark split across two chunks still matches.
        // Example: "--" ending one chunk and ">" starting the next give "-->".
        const size_t n = std::strlen(mark);
        while (p < end) {
            m_recent.append(*p++);
            if (m_recent.size() > qsizetype(n))
                m_recent.remove(0, 1);
            if (m_recent == mark) {
                m_state = State::Text;
                break;
            }
        }
        return p;
    }

    static bool utf8Declaration(const QByteArray& declaration)
    {
        // With no encoding, UTF-8 is assumed. Otherwise the value's first byte is its quote and
        // the next five are compared case-insensitively: `encoding = "utf-8"?>` yields
        // `"utf-8"?>`, whose bytes 1 to 5 are "utf-8".
        const qsizetype at = declaration.indexOf("encoding");
        if (at < 0)
            return true;
        const QByteArray rest = declaration.mid(at + 8).trimmed();
        if (!rest.startsWith('='))
            return false;
        const QByteArray value = rest.mid(1).trimmed();
        return value.size() > 6 && value.mid(1, 5).compare("UTF-8", Qt::CaseInsensitive) == 0;
    }

    // The namespace declarations of the document element.
    void readDeclarations()
    {
        // Scans the saved document-element tag for each "xmlns": "xmlns:z" records prefix "z",
        // plain "xmlns" records the default namespace under the empty prefix, and a name like
        // "xmlnsx" is skipped. A declaration it cannot parse ends the scan.
        qsizetype at = 0;
        while ((at = m_tag.indexOf("xmlns", at)) >= 0) {
            qsizetype eq = m_tag.indexOf('=', at);
            if (eq < 0)
                break;
            QByteArray prefix = m_tag.mid(at + 5, eq - at - 5).trimmed();
            if (prefix.startsWith(':'))
                prefix = prefix.mid(1);
            else if (!prefix.isEmpty()) {
                at = eq;
                continue;  // an attribute that only begins with "xmlns"
            }
            qsizetype open = eq + 1;
            while (open < m_tag.size() && isBlank(m_tag[open]))
                ++open;
            if (open >= m_tag.size() || (m_tag[open] != '"' && m_tag[open] != '\''))
                break;
            const qsizetype close = m_tag.indexOf(m_tag[open], open + 1);
            if (close < 0)
                break;
            const QByteArray uri = m_tag.mid(open + 1, close - open - 1);
            if (uri.contains('&'))
                m_giveUp = true;  // a reference in a namespace name
            m_prefixes[prefix] = uri;
            at = close;
        }
    }

    bool isElement(const QByteArray& ns, const QByteArray& local) const
    {
        // A name without a colon uses the empty prefix, and mid(colon + 1) with colon -1 is
        // mid(0), the whole name: "row" is looked up under the default namespace, "z:row" under
        // "z".
        const qsizetype colon = m_name.indexOf(':');
        const QByteArray prefix = colon < 0 ? QByteArray() : m_name.left(colon);
        const auto found = m_prefixes.find(prefix);
        const QByteArray uri = found == m_prefixes.end() ? QByteArray() : found->second;
        return uri == ns && m_name.mid(colon + 1) == local;
    }

    void startElement(bool empty)
    {
        // For the document element only its declarations are read; it is pushed as Other unless
        // empty.
        if (m_stack.empty()) {
            readDeclarations();
            if (!empty)
                m_stack.push_back(Kind::Other);
            return;
        }
        if (m_xmlns) {
            m_giveUp = true;  // a namespace declared below the document element
            return;
        }
        const Kind parent = m_stack.back();
        Kind kind = Kind::Other;
        // Rows count only as direct children of rs:data or of a chain element inside it. rs:data
        // is recognized only as the first such child of the document element.
        if (parent == Kind::Data || parent == Kind::Chain) {
            if (isElement(m_rowNs, m_rowElement)) {
                ++m_count;
                kind = Kind::Row;
            } else if (isElement(m_rowsetNs, "insert") || isElement(m_rowsetNs, "update")) {
                kind = Kind::Chain;
            }
        } else if (m_stack.size() == 1 && !m_dataSeen && isElement(m_rowsetNs, "data")) {
            m_dataSeen = true;
            kind = Kind::Data;
            if (empty)
                m_done = true;
        }
        if (!empty)
            m_stack.push_back(kind);
    }

    void endElement()
    {
        // An end tag with no element open is something this counter does not follow.
        if (m_stack.empty()) {
            m_giveUp = true;
            return;
        }
        // Closing rs:data ends the count; whatever follows it is not read.
        if (m_stack.back() == Kind::Data)
            m_done = true;
        m_stack.pop_back();
    }

    QByteArray m_rowElement;
    QByteArray m_rowNs;
    QByteArray m_rowsetNs;
    State m_state = State::Text;
    QByteArray m_name;
    QByteArray m_tag;
    QByteArray m_recent;
    int m_xmlnsMatched = 0;  // characters of "xmlns" that the attribute name began with; -1 none
    char m_quote = '"';
    bool m_slash = false;
    bool m_xmlns = false;
    std::map<QByteArray, QByteArray> m_prefixes;
    std::vector<Kind> m_stack;
    bool m_dataSeen = false;
    bool m_done = false;
    bool m_giveUp = false;
    long m_count = 0;
};

}  // namespace

std::optional<long> countRowsQuickly(QFile& file, const QString& rowElement)
{
    Counter counter(rowElement);
    // Read in 64 KiB chunks until the count is done, the file ends, or a read fails.
    QByteArray chunk(qsizetype{64} * 1024, Qt::Uninitialized);
    bool first = true;
    while (!counter.done()) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        const char* p = chunk.constData();
        // A UTF-8 byte-order mark is skipped, and only in the first chunk.
        if (first && n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
            p += 3;  // a byte-order mark
        // A first byte of 0xFE or 0xFF, or a zero in either of the first two bytes, marks UTF-16
        // text, which this byte scan does not follow.
        if (first && n >= 2 && (uchar(p[0]) == 0xFE || uchar(p[0]) == 0xFF || p[0] == 0 || p[1] == 0))
            return std::nullopt;  // UTF-16 text
        first = false;
        // The end stays at the chunk's end, so skipping the mark only moves the start.
        if (!counter.feed(p, chunk.constData() + n))
            return std::nullopt;
    }
    // A file that ends before rs:data closes gives no quick count.
    if (!counter.done())
        return std::nullopt;  // the reader will say what is wrong
    return counter.count();
}

}  // namespace adodb::persisted
