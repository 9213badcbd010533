#include "large_value_device.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cstring>

namespace adodb::persisted {

namespace {

bool isBlank(unsigned char b)
{
    return b == ' ' || b == '\t' || b == '\r' || b == '\n';
}

bool breaksName(unsigned char b)
{
    return b == '=' || b == '"' || b == '\'' || b == '<';
}

bool endsName(unsigned char b)
{
    return isBlank(b) || breaksName(b) || b == '>' || b == '/';
}

}  // namespace

LargeValueDevice::LargeValueDevice(QFile& file) : m_file(file)
{
    // A marker no file can hold by chance or on purpose: it is made anew for each reading.
    m_markerPrefix = "set-aside-";
    for (int i = 0; i < 4; ++i)
        m_markerPrefix += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    m_markerPrefix += '-';
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool LargeValueDevice::atEnd() const
{
    return m_eof && m_outRead == m_out.size();
}

qint64 LargeValueDevice::bytesAvailable() const
{
    return (m_out.size() - m_outRead) + QIODevice::bytesAvailable();
}

qint64 LargeValueDevice::readData(char* data, qint64 maxSize)
{
    while (m_outRead == m_out.size() && !m_eof) {
        m_out.truncate(0);
        m_outRead = 0;
        char chunk[64 * 1024];
        const qint64 got = m_file.read(chunk, sizeof chunk);
        if (got < 0) {
            setErrorString(m_file.errorString());
            return -1;
        }
        if (got == 0) {
            m_eof = true;
            endOfFile();
            break;
        }
        scan(chunk, static_cast<qsizetype>(got));
    }
    const qint64 n = std::min<qint64>(maxSize, m_out.size() - m_outRead);
    std::memcpy(data, m_out.constData() + m_outRead, static_cast<size_t>(n));
    m_outRead += static_cast<qsizetype>(n);
    return n;
}

void LargeValueDevice::pass(const char* bytes, qsizetype count)
{
    m_out.append(bytes, count);
}

void LargeValueDevice::advanceOver(const char* bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        advancePlace(m_filePlace, m_afterCr, static_cast<unsigned char>(bytes[i]));
}

void LargeValueDevice::scan(const char* bytes, qsizetype count)
{
    // The bytes pass in runs; a run ends where a value's bytes are held
    // back, and the next begins after them.
    qsizetype runFrom = 0;
    qsizetype i = 0;
    const char* const end = bytes + count;
    while (i < count && m_state != State::Off) {
        const char* const at = bytes + i;
        if (m_state == State::Content) {
            // Text between tags goes as it is, up to the next tag.
            const auto* lt = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(count - i)));
            const qsizetype n = (lt ? lt : end) - at;
            advanceOver(at, n);
            i += n;
            if (!lt)
                break;
        } else if (m_state == State::AttributeName || m_state == State::ElementName) {
            // Name bytes change nothing but the name's likeness to "xmlns:".
            qsizetype k = i;
            while (k < count && !endsName(static_cast<unsigned char>(bytes[k]))) {
                if (m_state == State::AttributeName)
                    addNameByte(static_cast<unsigned char>(bytes[k]));
                ++k;
            }
            advanceOver(at, k - i);
            i = k;
            if (i == count)
                break;
        } else if (m_state == State::Value || m_state == State::SetAside) {
            const char* stop = at;
            if (m_state == State::Value)
                while (stop != end && *stop != m_quote && *stop != '<')
                    ++stop;
            else
                stop = std::find(at, end, m_quote);
            const qsizetype n = stop - at;
            const bool decoding = m_state == State::SetAside;
            // A value passes as it is when it ends here and keeps the tag's
            // values under the set-aside size together.
            const bool passes = m_state == State::Value
                                && (m_namespaceDeclaration
                                    || (m_held.isEmpty() && stop != end && m_tagValueBytes + n < kSetAsideBytes));
            if (passes)
                m_tagValueBytes += n;
            else {
                if (runFrom < i)
                    pass(bytes + runFrom, i - runFrom);
                runFrom = i + n;
                if (m_state == State::Value) {
                    m_held.append(at, n);
                    if (m_held.size() >= kSetAsideBytes)
                        beginSetAside();
                }
            }
            if (decoding)
                decodeOver(at, n);  // moves the place too
            else
                advanceOver(at, n);  // held bytes set aside just now were decoded from the value's start
            i += n;
            if (stop == end)
                break;
        }
        step(static_cast<unsigned char>(bytes[i]));
        ++i;
    }
    if (runFrom < count)
        pass(bytes + runFrom, count - runFrom);
}

void LargeValueDevice::step(unsigned char b)
{
    const TextPlace here = m_filePlace;
    advancePlace(m_filePlace, m_afterCr, b);

    switch (m_state) {
    case State::Start: return startOfFile(b, here);
    case State::Content: return inContent(b);
    case State::Open: return afterOpen(b);
    case State::Bang: return afterBang(b);
    case State::Comment:
    case State::CData: return inCommentOrSection(b);
    case State::Instruction: return inInstruction(b);
    case State::EndTag: return inEndTag(b);
    case State::ElementName:
    case State::InTag: return inTag(b);
    case State::EmptyEnd: return afterEmptyEndSlash(b);
    case State::AttributeName: return inAttributeName(b);
    case State::AfterName: return afterAttributeName(b);
    case State::AfterEquals: return afterEquals(b);
    case State::Value: return atValueEnd(b, here);
    case State::SetAside: return endSetAside(here);  // its closing quote
    case State::Off: return;
    }
}

// The first byte: a byte-order mark, a UTF-16 or UTF-32 file, a tag or text.
void LargeValueDevice::startOfFile(unsigned char b, TextPlace here)
{
    if (b == 0xEF || b == 0xBB || b == 0xBF) {  // a byte-order mark takes no column
        m_filePlace = here;
        return;
    }
    if (b == 0x00 || b == 0xFE || b == 0xFF) {  // UTF-16 or UTF-32
        m_state = State::Off;
        return;
    }
    m_state = b == '<' ? State::Open : State::Content;
    m_atStart = b == '<';
}

// Text between tags: a tag begins at '<'.
void LargeValueDevice::inContent(unsigned char b)
{
    m_atStart = false;
    if (b == '<')
        m_state = State::Open;
}

// The byte after '<': what kind of tag it is.
void LargeValueDevice::afterOpen(unsigned char b)
{
    m_recent.clear();
    m_tagValueBytes = 0;
    if (b == '!') {
        m_state = State::Bang;
    } else if (b == '?') {
        m_state = State::Instruction;
        m_declaration.clear();
        return;  // m_atStart says whether this may be the XML declaration
    } else if (b == '/') {
        m_state = State::EndTag;
    } else if (b == '>' || isBlank(b) || breaksName(b)) {
        m_state = State::Off;
    } else {
        m_state = State::ElementName;
    }
    m_atStart = false;
}

// After "<!": a comment, a CDATA section, or something not followed.
void LargeValueDevice::afterBang(unsigned char b)
{
    m_recent.append(static_cast<char>(b));
    static const QByteArray comment("--");
    static const QByteArray section("[CDATA[");
    if (m_recent == comment) {
        m_state = State::Comment;
        m_recent.clear();
    } else if (m_recent == section) {
        m_state = State::CData;
        m_recent.clear();
    } else if (!comment.startsWith(m_recent) && !section.startsWith(m_recent)) {
        m_state = State::Off;  // a document type declaration, or something this scanner does not follow
    }
}

// Inside a comment or CDATA section, up to "-->" or "]]>".
void LargeValueDevice::inCommentOrSection(unsigned char b)
{
    const char mark = m_state == State::Comment ? '-' : ']';
    if (b == '>' && m_recent.size() == 2 && m_recent[0] == mark && m_recent[1] == mark) {
        m_state = State::Content;
        return;
    }
    m_recent.append(static_cast<char>(b));
    if (m_recent.size() > 2)
        m_recent.remove(0, 1);
}

// Inside a processing instruction (the XML declaration among them), up to "?>".
void LargeValueDevice::inInstruction(unsigned char b)
{
    if (m_atStart && m_declaration.size() < 512)
        m_declaration.append(static_cast<char>(b));
    if (b == '>' && m_recent == "?") {
        if (m_atStart)
            checkDeclaration();
        m_atStart = false;
        if (m_state == State::Instruction)
            m_state = State::Content;
        return;
    }
    m_recent = QByteArray(1, static_cast<char>(b));
}

// Inside an end tag, up to '>'.
void LargeValueDevice::inEndTag(unsigned char b)
{
    if (b == '>')
        m_state = State::Content;
}

// After the element's name or a value: the tag ends, or an attribute begins.
void LargeValueDevice::inTag(unsigned char b)
{
    if (b == '>')
        m_state = State::Content;
    else if (b == '/')
        m_state = State::EmptyEnd;
    else if (breaksName(b))
        m_state = State::Off;
    else if (isBlank(b))
        m_state = State::InTag;
    else if (m_state == State::InTag) {
        m_state = State::AttributeName;
        m_nameLength = 0;
        m_xmlnsSoFar = true;
        addNameByte(b);
    }
}

// After the '/' of an empty element's tag.
void LargeValueDevice::afterEmptyEndSlash(unsigned char b)
{
    m_state = b == '>' ? State::Content : State::Off;
}

// An attribute's name.
void LargeValueDevice::inAttributeName(unsigned char b)
{
    if (isBlank(b))
        m_state = State::AfterName;
    else if (b == '=')
        m_state = State::AfterEquals;
    else if (b == '>' || b == '/' || breaksName(b))
        m_state = State::Off;
    else
        addNameByte(b);
}

// Blanks after an attribute's name, up to '='.
void LargeValueDevice::afterAttributeName(unsigned char b)
{
    if (b == '=')
        m_state = State::AfterEquals;
    else if (!isBlank(b))
        m_state = State::Off;
}

// Blanks after '=', up to the value's opening quote.
void LargeValueDevice::afterEquals(unsigned char b)
{
    if (b == '"' || b == '\'') {
        m_state = State::Value;
        m_quote = static_cast<char>(b);
        m_namespaceDeclaration = m_xmlnsSoFar && m_nameLength >= 5;
        m_valueStart = m_filePlace;
        m_held.truncate(0);
    } else if (!isBlank(b)) {
        m_state = State::Off;
    }
}

// The byte that ends a value: its closing quote, or a '<'.
void LargeValueDevice::atValueEnd(unsigned char b, TextPlace here)
{
    if (b == static_cast<unsigned char>(m_quote) && m_tagValueBytes + m_held.size() >= kSetAsideBytes) {
        // Short, but the tag's values together are not.
        beginSetAside();
        return endSetAside(here);
    }
    m_tagValueBytes += m_held.size();
    emitHeld();
    m_state = b == static_cast<unsigned char>(m_quote) ? State::InTag : State::Off;
}

void LargeValueDevice::endSetAside(TextPlace quotePlace)
{
    m_decoder->finish();
    const TextPlace readerStart = readerPlaceOf(m_valueStart);
    const QByteArray marker = m_markerPrefix + QByteArray::number(static_cast<qulonglong>(m_setAside.size()));
    SetAside s;
    s.value = Value{std::move(m_decoder->text()), m_decoder->error(), m_decoder->errorPlace()};
    s.readerEnd = {readerStart.line, readerStart.column + marker.size()};
    s.fileEnd = quotePlace;
    m_setAside.push_back(std::move(s));
    m_decoder.reset();
    pass(marker.constData(), marker.size());
    m_state = State::InTag;
}

void LargeValueDevice::addNameByte(unsigned char b)
{
    // Whether the name so far is "xmlns", or begins with "xmlns:".
    static constexpr char kPrefix[] = "xmlns:";
    if (m_nameLength < 6)
        m_xmlnsSoFar = m_xmlnsSoFar && b == static_cast<unsigned char>(kPrefix[m_nameLength]);
    ++m_nameLength;
}

void LargeValueDevice::emitHeld()
{
    pass(m_held.constData(), m_held.size());
    m_held.truncate(0);
}

void LargeValueDevice::decodeOver(const char* bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        m_decoder->add(b, m_filePlace);
        advancePlace(m_filePlace, m_afterCr, b);
    }
}

void LargeValueDevice::beginSetAside()
{
    // The held bytes are decoded from the value's start, their places walked again.
    m_decoder.emplace();
    TextPlace place = m_valueStart;
    bool afterCr = false;
    for (const char c : std::as_const(m_held)) {
        m_decoder->add(static_cast<unsigned char>(c), place);
        advancePlace(place, afterCr, static_cast<unsigned char>(c));
    }
    m_held = QByteArray();
    m_state = State::SetAside;
}

void LargeValueDevice::endOfFile()
{
    if (m_state == State::Value) {
        emitHeld();
    } else if (m_state == State::SetAside) {
        // The value never ends: the reader meets the end of the file where
        // the value began, which is the end of the file.
        SetAside s;
        s.readerEnd = readerPlaceOf(m_valueStart);
        s.fileEnd = m_filePlace;
        m_setAside.push_back(std::move(s));
        m_decoder.reset();
    }
    m_state = State::Off;
}

void LargeValueDevice::checkDeclaration()
{
    if (!m_declaration.startsWith("xml"))
        return;
    const qsizetype at = m_declaration.indexOf("encoding");
    if (at < 0)
        return;
    qsizetype i = at + 8;
    while (i < m_declaration.size() && (isBlank(static_cast<unsigned char>(m_declaration[i])) || m_declaration[i] == '='))
        ++i;
    if (i >= m_declaration.size() || (m_declaration[i] != '"' && m_declaration[i] != '\'')) {
        m_state = State::Off;
        return;
    }
    const qsizetype end = m_declaration.indexOf(m_declaration[i], i + 1);
    const QByteArray name = m_declaration.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
    if (name != "utf-8" && name != "utf8")
        m_state = State::Off;
}

TextPlace LargeValueDevice::readerPlaceOf(TextPlace filePlace) const
{
    if (m_setAside.empty())
        return filePlace;
    const SetAside& s = m_setAside.back();
    if (filePlace.line == s.fileEnd.line)
        return {s.readerEnd.line, s.readerEnd.column + (filePlace.column - s.fileEnd.column)};
    return {filePlace.line - (s.fileEnd.line - s.readerEnd.line), filePlace.column};
}

TextPlace LargeValueDevice::filePlace(TextPlace readerPlace) const
{
    const auto after = std::upper_bound(m_setAside.begin(), m_setAside.end(), readerPlace,
                                        [](TextPlace p, const SetAside& s) { return p < s.readerEnd; });
    if (after == m_setAside.begin())
        return readerPlace;
    const SetAside& s = *(after - 1);
    if (readerPlace.line == s.readerEnd.line)
        return {s.fileEnd.line, s.fileEnd.column + (readerPlace.column - s.readerEnd.column)};
    return {readerPlace.line + (s.fileEnd.line - s.readerEnd.line), readerPlace.column};
}

std::optional<LargeValueDevice::Value> LargeValueDevice::take(QStringView text)
{
    if (!text.startsWith(QLatin1StringView(m_markerPrefix)))
        return std::nullopt;
    bool ok = false;
    const qulonglong index = text.mid(m_markerPrefix.size()).toULongLong(&ok);
    if (!ok || index >= m_setAside.size())
        return std::nullopt;
    return std::exchange(m_setAside[static_cast<size_t>(index)].value, std::nullopt);
}

}  // namespace adodb::persisted
