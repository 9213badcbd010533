#pragma once
// A rowset file as the XML reader reads it, with every attribute value of
// more than kSetAsideBytes set aside, and every value that would bring a
// tag's values together past that size: the reader gets a short marker in its
// place, and the value, decoded to UTF-8 as it streams past, waits here to
// be taken. Such a value then costs its size once, instead of once as read,
// twice more as the reader's UTF-16 and again as a copy.
//
// Between the set-aside values the reader gets the file's bytes unchanged,
// so it still judges the whole document and places its errors; places after
// a set-aside value are mapped back to the file's. Namespace declarations
// are never set aside. After anything this scanner does not follow (a
// document type declaration, a text encoding other than UTF-8, markup it
// cannot place) it hands the rest of the file on untouched.
#include "attribute_text.h"

#include <QFile>
#include <QIODevice>
#include <optional>
#include <vector>

namespace adodb::persisted {

class LargeValueDevice final : public QIODevice {
public:
    static constexpr qsizetype kSetAsideBytes = qsizetype{64} * 1024;

    // Reads `file`, which must be open.
    explicit LargeValueDevice(QFile& file);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;

    struct Value {
        QByteArray text;   // UTF-8, as the XML reader would give it
        QString error;     // the value's first fault; empty when well-formed
        TextPlace errorPlace;
    };
    // The value that `text` (an attribute value as the reader gave it) stands
    // for, moved out; nullopt when `text` is not one of this device's markers.
    std::optional<Value> take(QStringView text);

    // The file's place for a place in what the reader read.
    TextPlace filePlace(TextPlace readerPlace) const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    enum class State {
        Start, Content, Open, Bang, Comment, CData, Instruction, EndTag, ElementName, InTag, EmptyEnd,
        AttributeName, AfterName, AfterEquals, Value, SetAside, Off
    };

    void scan(const char* bytes, qsizetype count);
    void advanceOver(const char* bytes, qsizetype count);
    void decodeOver(const char* bytes, qsizetype count);
    void step(unsigned char byte);
    // One member per state, each given the byte that follows (and where it stood).
    void startOfFile(unsigned char b, TextPlace here);
    void inContent(unsigned char b);
    void afterOpen(unsigned char b);
    void afterBang(unsigned char b);
    void inCommentOrSection(unsigned char b);
    void inInstruction(unsigned char b);
    void inEndTag(unsigned char b);
    void inTag(unsigned char b);
    void afterEmptyEndSlash(unsigned char b);
    void inAttributeName(unsigned char b);
    void afterAttributeName(unsigned char b);
    void afterEquals(unsigned char b);
    void atValueEnd(unsigned char b, TextPlace here);
    void pass(const char* bytes, qsizetype count);
    void addNameByte(unsigned char b);
    void emitHeld();
    void beginSetAside();
    void endSetAside(TextPlace quotePlace);
    void endSetAside();
    void endOfFile();
    void checkDeclaration();
    TextPlace readerPlaceOf(TextPlace filePlace) const;

    QFile& m_file;
    QByteArray m_out;  // scanned bytes not yet read
    qsizetype m_outRead = 0;
    bool m_eof = false;

    State m_state = State::Start;
    TextPlace m_filePlace;  // of the next byte of the file
    bool m_afterCr = false;
    QByteArray m_recent;  // the last bytes of a comment, section or instruction
    int m_nameLength = 0;        // of the attribute name being read
    bool m_xmlnsSoFar = false;   // and whether it may be a namespace declaration
    QByteArray m_declaration;  // the XML declaration, to see its encoding
    bool m_atStart = true;     // no byte but a byte-order mark seen yet
    char m_quote = 0;
    bool m_namespaceDeclaration = false;
    QByteArray m_held;  // the bytes of the value being read, before its end or its setting aside
    qsizetype m_tagValueBytes = 0;  // of the values of this tag that passed as they are
    TextPlace m_valueStart;
    std::optional<AttributeTextDecoder> m_decoder;

    // Each set-aside value, and where its marker ends in what the reader reads
    // and where the value ends in the file.
    struct SetAside {
        std::optional<Value> value;
        TextPlace readerEnd;
        TextPlace fileEnd;
    };
    std::vector<SetAside> m_setAside;
    QByteArray m_markerPrefix;
};

}  // namespace adodb::persisted
