#pragma once
// A fast reader for the data section of a persisted rowset in its plain
// form, as ADO and writeFile lay it out: empty row elements separated by
// white space, unprefixed attributes named in the schema, values of UTF-8
// text with the predefined entities and character references. It reads the
// bytes directly instead of through the general XML reader, and gives up on
// anything else (the caller then reads the section with the XML reader,
// which also gives the precise error for a broken file): whatever it
// accepts, the XML reader reads the same way.
#include "row_table.h"
#include "rowset_datatypes.h"

#include <QByteArrayView>
#include <functional>
#include <vector>

namespace adodb::persisted {

// What the scanner needs to know of the document, taken from its start.
struct RowSyntax {
    QByteArray rootTag;  // qualified names as the document writes them
    QByteArray dataTag;
    QByteArray rowTag;
    std::vector<QByteArray> attributeNames;  // per column, UTF-8; empty when isPlainName refused it
    std::vector<ValueCodec> codecs;          // per column
};

// The document's bytes from just after the data section's start tag on, a
// part at a time: fills `to` with up to `max` bytes and returns how many, 0
// at the end of the document, -1 when it cannot be read.
using ReadMore = std::function<qint64(char* to, qint64 max)>;

// Reads every row of the data section into `table`, checking each value
// against its column's type, and checks that only white space follows the
// document element. Returns false for anything outside the plain form
// (other markup, a prefixed or unknown attribute, a duplicate attribute,
// another entity, bytes that are not well-formed UTF-8 or not XML
// characters, a value its column refuses, a truncated file, a tail of more
// than kMaxTail bytes); `table` then holds part of the rows. Holds a few
// rows of the document at a time, not all of it.
bool scanRows(const ReadMore& read, const RowSyntax& syntax, RowTable& table);
constexpr qsizetype kMaxTail = 64 * 1024;

// The byte offset in a UTF-8 document of a character offset as the XML
// reader counts it (UTF-16 units after any byte-order mark); -1 when the
// bytes before it are not well-formed UTF-8.
qsizetype utf8Offset(QByteArrayView document, qint64 characters);

// Names the scanner matches byte for byte: ASCII letters, digits, '_', '-'
// and '.', and other letters and digits of the Basic Multilingual Plane; a
// letter, '_' or a non-ASCII letter or digit first; not "xmlns".
bool isPlainName(const QString& name);

}  // namespace adodb::persisted
