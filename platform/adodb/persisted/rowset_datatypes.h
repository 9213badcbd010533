#pragma once
// The XML-Data types of the persisted rowset format and how they map to
// ADO's field types and to values: reading a type description into a
// ColumnInfo, writing one back, and converting field values to and from the
// attribute text of a z:row.
#include "adodb/provider.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

class QXmlStreamWriter;

namespace adodb::persisted {

inline const QString kSchemaNs = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
inline const QString kDataTypeNs = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
inline const QString kRowsetNs = QStringLiteral("urn:schemas-microsoft-com:rowset");
inline const QString kRowNs = QStringLiteral("#RowsetSchema");

// The type attributes of one column as the schema gives them (dt:type,
// rs:dbtype, rs:fixedlength, rs:long).
struct XmlTypeDescription {
    QString dtType;
    QString dbType;
    bool fixedLength = false;
    bool isLong = false;
};

// ADO's type for a description; nullopt for a type this reader does not know.
std::optional<DataTypeEnum> adoTypeOf(const XmlTypeDescription& description);

// How one column's values are read: the ADO type, and for binary columns
// whether the text is base64 rather than hexadecimal.
struct ValueCodec {
    DataTypeEnum type = adVarWChar;
    bool base64 = false;
};

// The value of an attribute's text. On failure returns nullopt and says why
// in `problem`.
std::optional<Variant> parseValue(const ValueCodec& codec, QStringView text, QString& problem);

// Whether parseValue would accept the text, without making the value.
bool checkValue(const ValueCodec& codec, QStringView text, QString& problem);

// The same for text held as UTF-8.
std::optional<Variant> parseValue(const ValueCodec& codec, QByteArrayView utf8, QString& problem);
bool checkValue(const ValueCodec& codec, QByteArrayView utf8, QString& problem);
// The value of a text kept in its own buffer: a String shares the buffer.
std::optional<Variant> parseApartValue(const ValueCodec& codec, const QByteArray& utf8, QString& problem);

// The attribute text of a non-null value. Raises a run-time error when the
// value does not convert to the column's type.
QString formatValue(DataTypeEnum type, const Variant& value);

// Writes the s:datatype element of a column.
void writeDataType(QXmlStreamWriter& xml, const ColumnInfo& column);

// Column names as XML attribute names: characters that a name cannot hold
// become _xHHHH_, as ADO writes them.
QString xmlAttributeName(const QString& columnName);

}  // namespace adodb::persisted
