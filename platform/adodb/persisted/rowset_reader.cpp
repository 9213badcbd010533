/*
 * Reads a persisted rowset XML document from a file and turns it into columns and rows, throwing
 * an ADODB RuntimeError with a file line and column on anything it cannot accept. readSchema must
 * come first: it checks the <xml> root and fills m_columns, m_codecs, m_attributeNames and
 * m_numbers (kept parallel) plus the m_byAttribute index from the first s:ElementType, and stops
 * on the rs:data start. nextRow then streams one z:row at a time, either into a RowTable as
 * checked UTF-8 text or into a Row of parsed Variants. readToEnd drains whatever is left so errors
 * later in the file still surface. Large attribute values may be held aside by m_device and are
 * fetched through takeSetAside.
 */
#include "rowset_reader.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <unistd.h>

namespace adodb::persisted {

using namespace automation;

namespace {

// Accepts "true" in any case or "1", ignoring surrounding whitespace; anything else, including the
// empty value of an absent attribute, counts as not true.
bool isTrue(QStringView v)
{
    return v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.trimmed() == u"1";
}

// Like isTrue: an absent or empty value is not false, so a missing rs:maybenull never marks a
// column as not nullable.
bool isFalse(QStringView v)
{
    return v.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || v.trimmed() == u"0";
}

// Keeps error messages readable: a 100-character value is shown as its first 60 characters
// followed by "...".
QString shortened(QStringView text)
{
    constexpr qsizetype kMax = 60;
    return text.size() <= kMax ? text.toString() : text.left(kMax).toString() + QStringLiteral("...");
}

}  // namespace

// The path and the detail are appended to ADO's own wording, with "ADODB" as the error source.
RuntimeError invalidRowsetError(const QString& path, const QString& detail)
{
    return RuntimeError(errc::UnspecifiedError,
                        QStringLiteral("Recordset cannot be created. Source XML is incomplete or invalid. (%1: %2)")
                            .arg(path, detail),
                        QStringLiteral("ADODB"));
}

// An empty path is rejected without trying to open it, and the message then shows "no file name"
// in place of the path.
void openRowsetFile(QFile& file, const QString& path)
{
    file.setFileName(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw RuntimeError(errc::UnspecifiedError,
                           QStringLiteral("File could not be opened. (%1: %2)")
                               .arg(path.isEmpty() ? QStringLiteral("no file name") : path, file.errorString()),
                           QStringLiteral("ADODB"));
}

// Namespace processing must be on, because every element and attribute check below compares
// namespace URIs such as kSchemaNs and kRowsetNs.
RowsetReader::RowsetReader(const QString& path, QFile& file) : m_path(path), m_device(file)
{
    m_xml.setDevice(&m_device);
    m_xml.setNamespaceProcessing(true);
}

// Always throws. The stream reader's current position is translated by the device into a place in
// the file.
void RowsetReader::fail(const QString& what) const
{
    const TextPlace place = m_device.filePlace({m_xml.lineNumber(), m_xml.columnNumber()});
    failAt(place, what);
}

void RowsetReader::failAt(TextPlace place, const QString& what) const
{
    throw invalidRowsetError(m_path, QStringLiteral("line %1, column %2: %3").arg(place.line).arg(place.column).arg(what));
}

// Returns nullopt when the device holds nothing for this value. An error met while the value was
// set aside is reported at the place where it happened, not at the current position.
std::optional<QByteArray> RowsetReader::takeSetAside(QStringView value)
{
    std::optional<LargeValueDevice::Value> large = m_device.take(value);
    if (!large)
        return std::nullopt;
    if (!large->error.isEmpty())
        failAt(large->errorPlace, large->error);
    return std::move(large->text);
}

// Same as m_xml.attributes(), except that set-aside values are replaced by their full text decoded
// from UTF-8; used for schema elements, where values are small.
QXmlStreamAttributes RowsetReader::attributes()
{
    QXmlStreamAttributes attrs = m_xml.attributes();
    for (QXmlStreamAttribute& a : attrs)
        if (const auto large = takeSetAside(a.value()))
            a = QXmlStreamAttribute(a.namespaceUri().toString(), a.name().toString(), QString::fromUtf8(*large));
    return attrs;
}

// Returns only when the reader has no error. fail throws, so the generic message is reached only
// when the error is not a premature end.
void RowsetReader::failOnXmlError() const
{
    if (!m_xml.hasError())
        return;
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        fail(QStringLiteral("the file ends before the document does (%1)").arg(m_xml.errorString()));
    fail(m_xml.errorString());
}

// Meaningful only while the current token is a start or end element.
bool RowsetReader::isElement(const QString& ns, QLatin1String name) const
{
    return m_xml.namespaceUri() == ns && m_xml.name() == name;
}

// Must be called on a start element; it consumes everything up to the matching end, and a
// well-formedness error met on the way is thrown.
void RowsetReader::skipElement()
{
    m_xml.skipCurrentElement();
    failOnXmlError();
}

// Returns only with the reader on the rs:data start element; every other outcome throws.
void RowsetReader::readSchema()
{
    bool root = false;
    // Skips the prolog (declaration, comments, whitespace) up to the first start element; an end
    // token before one means the file holds no element.
    while (!root && m_xml.readNext() != QXmlStreamReader::Invalid) {
        if (m_xml.isEndElement() || m_xml.isEndDocument())
            break;
        root = m_xml.isStartElement();
    }
    if (!root) {
        failOnXmlError();
        fail(QStringLiteral("the file holds no XML element"));
    }
    if (!m_xml.namespaceUri().isEmpty() || m_xml.name() != QLatin1String("xml"))
        fail(QStringLiteral("the document element is <%1>, not <xml>").arg(m_xml.qualifiedName()));

    while (m_xml.readNextStartElement()) {
        // Only the first s:ElementType of the only s:Schema is read; later ElementTypes are
        // skipped, and a second schema is rejected.
        if (isElement(kSchemaNs, QLatin1String("Schema"))) {
            if (m_haveSchema)
                fail(QStringLiteral("the document holds a second schema"));
            while (m_xml.readNextStartElement()) {
                if (isElement(kSchemaNs, QLatin1String("ElementType")) && !m_haveSchema)
                    readElementType();
                else
                    skipElement();
            }
            failOnXmlError();
            if (!m_haveSchema)
                fail(QStringLiteral("the schema does not describe the row element (s:ElementType)"));
        } else if (isElement(kRowsetNs, QLatin1String("data"))) {
            if (!m_haveSchema)
                fail(QStringLiteral("the data section comes before any schema"));
            // rs:data is left open so that toNextRow reads its children.
            return;
        } else {
            skipElement();
        }
    }
    failOnXmlError();
    fail(m_haveSchema ? QStringLiteral("the document has no data section (rs:data)")
                      : QStringLiteral("the document has no rowset schema (s:Schema)"));
}

// A missing or empty name leaves m_rowElement as it was.
void RowsetReader::readElementType()
{
    const QString name = attributes().value(QLatin1String("name")).toString();
    if (!name.isEmpty())
        m_rowElement = name;
    while (m_xml.readNextStartElement()) {
        if (isElement(kSchemaNs, QLatin1String("AttributeType")))
            readAttributeType();
        else
            skipElement();
    }
    failOnXmlError();
    m_haveSchema = true;

    // Fields come in the order of rs:number when every column has one.
    std::vector<size_t> order(m_columns.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (std::all_of(m_numbers.begin(), m_numbers.end(), [](int n) { return n > 0; }))
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return m_numbers[a] < m_numbers[b]; });
    std::vector<ColumnInfo> columns;
    std::vector<ValueCodec> codecs;
    std::vector<QString> names;
    for (size_t i : order) {
        columns.push_back(m_columns[i]);
        codecs.push_back(m_codecs[i]);
        names.push_back(m_attributeNames[i]);
    }
    m_columns = std::move(columns);
    m_codecs = std::move(codecs);
    m_attributeNames = std::move(names);
    // Rebuilt after the reordering so that each name maps to its new position.
    m_byAttribute.clear();
    for (size_t i = 0; i < m_attributeNames.size(); ++i)
        m_byAttribute.insert(m_attributeNames[i], static_cast<int>(i));
}

// The plain name attribute is the XML attribute used in rows; rs:name, when present, is the field
// name shown to users. A repeated attribute name is rejected.
void RowsetReader::readAttributeType()
{
    const QXmlStreamAttributes attrs = attributes();
    const QString attributeName = attrs.value(QLatin1String("name")).toString();
    if (attributeName.isEmpty())
        fail(QStringLiteral("a column (s:AttributeType) has no name"));
    if (std::find(m_attributeNames.begin(), m_attributeNames.end(), attributeName) != m_attributeNames.end())
        fail(QStringLiteral("the column \"%1\" is described twice").arg(attributeName));

    ColumnInfo column;
    column.name = attrs.hasAttribute(kRowsetNs, QLatin1String("name"))
                      ? attrs.value(kRowsetNs, QLatin1String("name")).toString()
                      : attributeName;
    // A column is nullable when rs:nullable or rs:maybenull says true, or when nothing says false;
    // only a maybenull of false alone makes it not nullable.
    bool nullableSaid = isTrue(attrs.value(kRowsetNs, QLatin1String("nullable")));
    bool notNullSaid = false;
    column.autoIncrement = isTrue(attrs.value(kRowsetNs, QLatin1String("autoincrement")));
    bool ok = true;
    // A missing rs:number gives 0, which turns off reordering in readElementType; non-numeric or
    // negative text fails.
    const int number = attrs.hasAttribute(kRowsetNs, QLatin1String("number"))
                           ? attrs.value(kRowsetNs, QLatin1String("number")).toInt(&ok)
                           : 0;
    if (!ok || number < 0)
        fail(QStringLiteral("the column \"%1\" has a bad rs:number").arg(attributeName));

    // The type may sit on the AttributeType itself or on its s:datatype child.
    XmlTypeDescription type;
    // Captured before the children are read, so the unknown-type message points at the
    // s:AttributeType.
    const QString line = QString::number(m_xml.lineNumber());
    // Applied first to the s:AttributeType and then to each s:datatype child, so a child's values
    // overwrite the parent's. Non-numeric precision or scale becomes 0, since toInt returns 0 on
    // failure.
    auto takeType = [&](const QXmlStreamAttributes& a) {
        if (a.hasAttribute(kDataTypeNs, QLatin1String("type")))
            type.dtType = a.value(kDataTypeNs, QLatin1String("type")).toString();
        if (a.hasAttribute(kRowsetNs, QLatin1String("dbtype")))
            type.dbType = a.value(kRowsetNs, QLatin1String("dbtype")).toString();
        if (a.hasAttribute(kRowsetNs, QLatin1String("fixedlength")))
            type.fixedLength = isTrue(a.value(kRowsetNs, QLatin1String("fixedlength")));
        if (a.hasAttribute(kRowsetNs, QLatin1String("long")))
            type.isLong = isTrue(a.value(kRowsetNs, QLatin1String("long")));
        if (a.hasAttribute(kDataTypeNs, QLatin1String("maxLength"))) {
            bool good = true;
            column.definedSize = a.value(kDataTypeNs, QLatin1String("maxLength")).toLong(&good);
            if (!good || column.definedSize < 0)
                fail(QStringLiteral("the column \"%1\" has a bad dt:maxLength").arg(attributeName));
        }
        if (a.hasAttribute(kRowsetNs, QLatin1String("precision")))
            column.precision = a.value(kRowsetNs, QLatin1String("precision")).toInt();
        if (a.hasAttribute(kRowsetNs, QLatin1String("scale")))
            column.numericScale = a.value(kRowsetNs, QLatin1String("scale")).toInt();
        if (a.hasAttribute(kRowsetNs, QLatin1String("maybenull"))) {
            const QStringView v = a.value(kRowsetNs, QLatin1String("maybenull"));
            notNullSaid = isFalse(v);
            nullableSaid = nullableSaid || isTrue(v);
        }
        if (isTrue(a.value(kRowsetNs, QLatin1String("autoincrement"))))
            column.autoIncrement = true;
    };
    takeType(attrs);
    // Each child is skipped to its end; for s:datatype its attributes are taken from the start
    // element first.
    while (m_xml.readNextStartElement()) {
        if (isElement(kSchemaNs, QLatin1String("datatype"))) {
            takeType(attributes());
        }
        skipElement();
    }
    failOnXmlError();

    const auto adoType = adoTypeOf(type);
    if (!adoType)
        fail(QStringLiteral("the column \"%1\" (described at line %2) has the unknown data type \"%3\"")
                 .arg(attributeName, line, type.dtType));
    column.type = *adoType;
    column.nullable = nullableSaid || !notNullSaid;

    m_columns.push_back(column);
    // Binary text is read as base64 only when dt:type is bin.base64 in any case, otherwise as
    // hexadecimal.
    m_codecs.push_back(ValueCodec{*adoType, type.dtType.trimmed().compare(QLatin1String("bin.base64"),
                                                                          Qt::CaseInsensitive) == 0});
    m_attributeNames.push_back(attributeName);
    m_numbers.push_back(number);
}

// Stops on a start element in kRowNs whose name is m_rowElement. Once rs:data has closed,
// m_dataDone makes every later call return false at once.
bool RowsetReader::toNextRow()
{
    while (!m_dataDone) {
        const auto token = m_xml.readNext();
        failOnXmlError();
        switch (token) {
        case QXmlStreamReader::StartElement:
            if (m_xml.namespaceUri() == kRowNs && m_xml.name() == m_rowElement)
                return true;
            if (isElement(kRowsetNs, QLatin1String("insert")) || isElement(kRowsetNs, QLatin1String("update")))
                continue;  // their rows are rows of the rowset
            skipElement();     // rs:delete, rs:original and anything unknown
            break;
        case QXmlStreamReader::EndElement:
            if (isElement(kRowsetNs, QLatin1String("data")))
                m_dataDone = true;
            break;
        case QXmlStreamReader::EndDocument:
        // fail throws, so these cases never fall through to default.
        case QXmlStreamReader::Invalid:
            fail(QStringLiteral("the data section (rs:data) is not closed"));
        default:
            break;
        }
    }
    return false;
}

// fillRow reads the attributes of the row's start element, and skipElement then moves to its end
// so that child elements are not taken for rows.
bool RowsetReader::nextRow(RowTable& table)
{
    if (!toNextRow())
        return false;
    fillRow(table);
    skipElement();  // nested child rows of a shaped rowset are not fields
    return true;
}

bool RowsetReader::nextRow(Row& row)
{
    if (!toNextRow())
        return false;
    fillRow(row);
    skipElement();
    return true;
}

// index must be a valid column index.
void RowsetReader::failOnValue(QStringView text, int index, const QString& problem) const
{
    fail(QStringLiteral("the value \"%1\" of the field \"%2\" %3")
             .arg(shortened(text), m_columns[static_cast<size_t>(index)].name, problem));
}

// For columns a,b,c and attributes in the order a,b,c, each lookup hits the fast path. With the
// order c,a, c is found through the map and sets expected to 3, and a then goes through the map
// too. An unknown name returns -1 and leaves expected unchanged.
int RowsetReader::columnOf(QStringView name, size_t& expected) const
{
    // Attributes usually come in column order: try the next column first.
    int index = -1;
    if (expected < m_attributeNames.size() && m_attributeNames[expected] == name)
        index = static_cast<int>(expected);
    else
        index = m_byAttribute.value(name.toString(), -1);
    if (index >= 0)
        expected = static_cast<size_t>(index) + 1;
    return index;
}

// Uses the raw attributes, not attributes(), so set-aside values stay as bytes. Namespaced
// attributes are never fields, and large is passed by reference so that the callback can move it.
template <class OnField>
void RowsetReader::forEachField(OnField&& onField)
{
    const QXmlStreamAttributes attrs = m_xml.attributes();
    size_t expected = 0;
    for (const QXmlStreamAttribute& a : attrs) {
        // A set-aside value is taken even when it is not a field's, so it is not kept.
        std::optional<QByteArray> large = takeSetAside(a.value());
        if (!a.namespaceUri().isEmpty())
            continue;
        const int index = columnOf(a.name(), expected);
        if (index < 0)
            continue;  // a field the schema does not describe is ignored, as ADO does
        onField(index, m_codecs[static_cast<size_t>(index)], a.value(), large);
    }
}

// Values are only checked here and kept as UTF-8 text; set-aside text is handed over whole. An
// error shows at most the first 512 bytes of the value.
void RowsetReader::fillRow(RowTable& table)
{
    table.beginRow();
    QString problem;
    forEachField([&](int index, const ValueCodec& codec, QStringView text, std::optional<QByteArray>& large) {
        if (large) {
            if (!checkValue(codec, QByteArrayView(*large), problem))
                failOnValue(QString::fromUtf8(large->left(512)), index, problem);
            table.addApart(index, std::move(*large));
            return;
        }
        if (!checkValue(codec, text, problem))
            failOnValue(text, index, problem);
        table.addValue(index, text.toUtf8());
    });
    if (!table.endRow())
        fail(QStringLiteral("the row holds more text than can be kept in memory"));
}

// Every column starts as null, so a field with no attribute in the row stays null.
void RowsetReader::fillRow(Row& row)
{
    row.assign(m_columns.size(), Variant::null());
    QString problem;
    forEachField([&](int index, const ValueCodec& codec, QStringView text, std::optional<QByteArray>& large) {
        std::optional<Variant> value =
            large ? parseApartValue(codec, *large, problem) : parseValue(codec, text, problem);
        if (!value)
            failOnValue(large ? QString::fromUtf8(large->left(512)) : text.toString(), index, problem);
        row[static_cast<size_t>(index)] = std::move(*value);
    });
}

// The remaining rows go into a throwaway RowTable, so their values are still checked. Reading on
// to the end of the document reports any malformed XML after rs:data.
void RowsetReader::readToEnd()
{
    RowTable rest(static_cast<int>(m_columns.size()));
    while (nextRow(rest)) {
    }
    while (!m_xml.atEnd()) {
        m_xml.readNext();
        failOnXmlError();
    }
    failOnXmlError();
}

}  // namespace adodb::persisted
