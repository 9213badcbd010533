/*
 * Reads and writes persisted-XML rowsets. For openFile, readFile parses the whole file through a
 * RowsetReader into a RowTable, and the resulting XmlRows is shared by XmlRowStream (in order,
 * rewindable) and XmlRowPages (by position); XmlSource reads the file again for each request after
 * the first. For openFileForward, a ForwardFile's reader stops after the schema, ForwardRowStream
 * pulls rows through a ReadAhead, and a row count opens the file a second time. writeFile checks
 * names and values, lays the document out by hand, and commits through AtomicFile only after the
 * whole document was written without error.
 */
#include "persisted_xml.h"

#include "attribute_text.h"
#include "adodb/read_ahead.h"
#include "row_counter.h"
#include "rowset_reader.h"

#include "automation/atomic_file.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamWriter>
#include <optional>

namespace adodb::persisted {

using namespace automation;

namespace {

// The rows of a persisted file, kept in memory since Open in their compact
// form; a row's values are made when the row is read.
class XmlRows {
public:
    XmlRows(QString path, std::vector<ColumnInfo> columns, std::vector<ValueCodec> codecs,
            std::shared_ptr<const RowTable> table)
        : m_path(std::move(path)), m_columns(std::move(columns)), m_codecs(std::move(codecs)), m_table(std::move(table))
    {
    }

    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    long count() const { return m_table->rowCount(); }

    // Builds a row's values from the table's stored text with the column's codec: a missing text
    // becomes Null, a cell for which the table holds an apart value is parsed with
    // parseApartValue, and any other cell is parsed from its text; `problem` receives the parser's
    // reason.
    void read(long index, Row& row) const
    {
        const int columns = m_table->columnCount();
        // The row is resized to the column count and every field is assigned below, so a reused
        // Row keeps no stale values.
        row.resize(static_cast<size_t>(columns));
        QString problem;
        for (int c = 0; c < columns; ++c) {
            const auto text = m_table->value(index, c);
            Variant& field = row[static_cast<size_t>(c)];
            // No text means the attribute was absent, which is how writeFile stores a Null or
            // Empty field.
            if (!text) {
                field = Variant::null();
                continue;
            }
            const auto apart = m_table->apartValue(index, c);
            auto value = apart ? parseApartValue(m_codecs[static_cast<size_t>(c)], *apart, problem)
                               : parseValue(m_codecs[static_cast<size_t>(c)], *text, problem);
            // The message counts rows from 1: index 0 is reported as "row 1".
            if (!value)  // every value was checked at Open: only a fault of this reader gets here
                throw invalidRowsetError(m_path, QStringLiteral("row %1: the value \"%2\" of the field \"%3\" %4")
                                                     .arg(index + 1)
                                                     .arg(QString::fromUtf8(*text), m_columns[static_cast<size_t>(c)].name,
                                                          problem));
            field = std::move(*value);
        }
    }

private:
    QString m_path;
    std::vector<ColumnInfo> m_columns;
    std::vector<ValueCodec> m_codecs;
    std::shared_ptr<const RowTable> m_table;
};

// A cursor over shared XmlRows: the count is known at once, and rewinding only resets the next
// index to 0.
class XmlRowStream : public RowStream {
public:
    explicit XmlRowStream(std::shared_ptr<const XmlRows> rows) : m_rows(std::move(rows)) {}

    const std::vector<ColumnInfo>& columns() const override { return m_rows->columns(); }
    std::optional<long> count() override { return m_rows->count(); }
    bool canRewind() const override { return true; }
    void rewind() override { m_next = 0; }

    bool next(Row& row) override
    {
        // Once m_next reaches the count, every later call returns false until rewind.
        if (m_next >= m_rows->count())
            return false;
        m_rows->read(m_next++, row);
        return true;
    }

private:
    std::shared_ptr<const XmlRows> m_rows;
    long m_next = 0;
};

class XmlRowPages : public RowPages {
public:
    explicit XmlRowPages(std::shared_ptr<const XmlRows> rows) : m_rows(std::move(rows)) {}

    long count() override { return m_rows->count(); }

    // Appends to `rows` without clearing it, for the range [first, first+count) clipped to the
    // table. Example: 10 rows, first 8, count 5 gives end = min(10, 13) = 10, so rows 8 and 9;
    // first -2, count 5 gives end 3, so rows 0 to 2.
    void read(long first, long count, std::vector<Row>& rows) override
    {
        const long end = std::min(m_rows->count(), first + count);
        for (long i = std::max(0L, first); i < end; ++i)
            m_rows->read(i, rows.emplace_back());
    }

private:
    std::shared_ptr<const XmlRows> m_rows;
};

// XML 1.0 cannot carry most control characters, not even as references.
std::optional<char32_t> firstInvalidXmlChar(const QString& text)
{
    // Judges each UTF-16 unit with isXmlChar, except that a valid surrogate pair is stepped over
    // as one character; the first unit that fails is returned.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // Only a high surrogate directly followed by a low one is skipped; a high surrogate at the
        // end or before another unit falls through to isXmlChar.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!isXmlChar(u))  // a lone surrogate too
            return u;
    }
    return std::nullopt;
}

RuntimeError writeError(const QString& path, const QString& detail)
{
    return RuntimeError(errc::UnspecifiedError, QStringLiteral("File could not be written. (%1: %2)").arg(path, detail),
                        QStringLiteral("ADODB"));
}

// The whole document is read and checked at once, so that a broken file
// fails before anyone acts on its rows, and the count is known.
std::shared_ptr<const XmlRows> readFile(const QString& path)
{
    QFile file;
    openRowsetFile(file, path);
    // readSchema must come before nextRow; readToEnd after the last row makes a fault after the
    // rows fail Open as well.
    RowsetReader reader(path, file);
    reader.readSchema();
    const auto columnCount = static_cast<int>(reader.columns().size());
    auto table = std::make_shared<RowTable>(columnCount);

    // Each call adds one row to the table; the loop body is empty.
    while (reader.nextRow(*table)) {
    }
    reader.readToEnd();
    table->squeeze();
    return std::make_shared<const XmlRows>(path, reader.columns(), reader.codecs(), std::move(table));
}

// The rows read at Open serve the first read; a requery reads the file
// again, which must still hold the same fields.
class XmlSource {
public:
    // m_path is declared before m_rows, so it is already set when readFile(m_path) runs in this
    // initializer.
    explicit XmlSource(QString path) : m_path(std::move(path)), m_rows(readFile(m_path)) {}

    const std::vector<ColumnInfo>& columns() const { return m_rows->columns(); }

    // The first call returns the rows read at construction; each later call reads the file again.
    // If the reread throws, m_rows keeps the earlier rows.
    std::shared_ptr<const XmlRows> rows()
    {
        if (m_served) {
            auto again = readFile(m_path);
            // Only names and types are compared; other column details may differ.
            if (!sameFields(again->columns(), m_rows->columns()))
                throw invalidRowsetError(m_path, QStringLiteral("its fields changed since the recordset was opened"));
            // Streams made earlier keep the old rows alive through their own shared_ptr.
            m_rows = std::move(again);
        }
        m_served = true;
        return m_rows;
    }

private:
    static bool sameFields(const std::vector<ColumnInfo>& a, const std::vector<ColumnInfo>& b)
    {
        // The four-iterator form makes lists of different lengths compare unequal.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ColumnInfo& x, const ColumnInfo& y) {
            return x.name == y.name && x.type == y.type;
        });
    }

    QString m_path;
    std::shared_ptr<const XmlRows> m_rows;
    bool m_served = false;
};

// A file read forward: its reader stops after the schema until rows are asked for.
class ForwardFile {
public:
    // m_file is declared before m_reader, so the reader is destroyed before the file it reads.
    explicit ForwardFile(const QString& path) : m_path(path)
    {
        openRowsetFile(m_file, path);
        m_reader = std::make_unique<RowsetReader>(path, m_file);
        m_reader->readSchema();
    }

    const QString& path() const { return m_path; }
    RowsetReader& reader() { return *m_reader; }
    qint64 position() const { return m_file.pos(); }

    // Rows in the file; a document the quick count does not follow is
    // counted by a second reader, row by row.
    long count()
    {
        // A second QFile, so the forward reader's position in m_file is not moved.
        QFile file;
        openRowsetFile(file, m_path);
        if (const auto quick = countRowsQuickly(file, m_reader->rowElement()))
            return *quick;
        // The quick count has already read from this file, so the row-by-row count starts again at
        // 0.
        file.seek(0);
        RowsetReader counter(m_path, file);
        counter.readSchema();
        // A one-row table cleared after each row, so the slow count keeps only one row in memory.
        RowTable row(static_cast<int>(counter.columns().size()));
        long rows = 0;
        while (counter.nextRow(row)) {
            row.clear();
            ++rows;
        }
        return rows;
    }

private:
    QString m_path;
    QFile m_file;
    std::unique_ptr<RowsetReader> m_reader;
};

class ForwardRowStream : public RowStream {
public:
    // The rows are parsed ahead on a thread of their own.
    explicit ForwardRowStream(std::unique_ptr<ForwardFile> file)
        : m_file(std::move(file)),
          m_ahead(
              [f = m_file.get()](Row& row) {
                  if (f->reader().nextRow(row))
                      return true;
                  f->reader().readToEnd();  // a broken tail fails the reading too
                  return false;
              },
              [f = m_file.get()] { return f->position(); })
    {
    }

    const std::vector<ColumnInfo>& columns() const override { return m_file->reader().columns(); }

    std::optional<long> count() override
    {
        // Counted on first request only, then cached; the count opens the file again.
        if (!m_count)
            m_count = m_file->count();
        return m_count;
    }

    bool next(Row& row) override { return m_ahead.next(row); }

private:
    std::unique_ptr<ForwardFile> m_file;
    ReadAhead m_ahead;  // stopped before the file closes
    std::optional<long> m_count;
};

}  // namespace

OpenedSource openFile(const QString& path)
{
    // The file is read and checked here, so a broken file raises at open. Both rows and pages call
    // rows(), so after one of them has been served, any further request reads the file again.
    auto file = std::make_shared<XmlSource>(path);
    OpenedSource source;
    source.columns = file->columns();
    source.rows = [file] { return std::make_unique<XmlRowStream>(file->rows()); };
    source.pages = [file] { return std::make_unique<XmlRowPages>(file->rows()); };
    return source;
}

OpenedSource openFileForward(const QString& path)
{
    // The file opened here serves the first read; later reads open it again.
    auto first = std::make_shared<std::unique_ptr<ForwardFile>>(std::make_unique<ForwardFile>(path));
    OpenedSource source;
    source.columns = (*first)->reader().columns();
    const std::vector<ColumnInfo> columns = source.columns;
    source.rows = [first, path, columns]() -> std::unique_ptr<RowStream> {
        std::unique_ptr<ForwardFile> file = *first ? std::move(*first) : std::make_unique<ForwardFile>(path);
        // Only the number of columns is compared; names and types are not checked here.
        if (file->reader().columns().size() != columns.size())
            throw invalidRowsetError(path, QStringLiteral("its fields changed since the recordset was opened"));
        return std::make_unique<ForwardRowStream>(std::move(file));
    };
    return source;
}

void writeFile(const QString& path, const std::vector<ColumnInfo>& columns, const std::vector<Row>& rows)
{
    std::vector<QString> attributeNames;
    QSet<QString> seen;
    // All names are checked before the output file is created, so a bad name leaves nothing on
    // disk.
    for (const ColumnInfo& c : columns) {
        if (c.name.isEmpty())
            throw writeError(path, QStringLiteral("a field has no name"));
        if (const auto bad = firstInvalidXmlChar(c.name))
            throw writeError(path, QStringLiteral("the field name \"%1\" holds the character U+%2, which XML cannot carry")
                                       .arg(c.name)
                                       .arg(static_cast<uint>(*bad), 4, 16, QLatin1Char('0')));
        attributeNames.push_back(xmlAttributeName(c.name));
        // Duplicates are judged on the attribute names, ignoring case: "ID" and "id" clash, as do
        // two names that xmlAttributeName maps to the same attribute.
        if (seen.contains(attributeNames.back().toLower()))
            throw writeError(path, QStringLiteral("two fields are named \"%1\"").arg(c.name));
        seen.insert(attributeNames.back().toLower());
    }

    // Held in an optional so a FileWriteError from construction can be rethrown as this function's
    // error.
    std::optional<AtomicFile> file;
    try {
        file.emplace(path);
    } catch (const FileWriteError& e) {
        throw writeError(path, e.reason());
    }

    // Layout by hand: one element a line, indented one blank a level, and no
    // line before the document element.
    QXmlStreamWriter xml(&file->device());
    // Writes a newline and `depth` blanks as character data; depth 3 gives "\n" followed by three
    // spaces.
    const auto newLine = [&xml](int depth) { xml.writeCharacters(QLatin1Char('\n') + QString(depth, QLatin1Char(' '))); };
    xml.writeStartElement(QStringLiteral("xml"));
    xml.writeNamespace(kSchemaNs, QStringLiteral("s"));
    xml.writeNamespace(kDataTypeNs, QStringLiteral("dt"));
    xml.writeNamespace(kRowsetNs, QStringLiteral("rs"));
    xml.writeNamespace(kRowNs, QStringLiteral("z"));

    newLine(1);
    xml.writeStartElement(kSchemaNs, QStringLiteral("Schema"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    newLine(2);
    xml.writeStartElement(kSchemaNs, QStringLiteral("ElementType"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    xml.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    xml.writeAttribute(kRowsetNs, QStringLiteral("updatable"), QStringLiteral("true"));
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        newLine(3);
        xml.writeStartElement(kSchemaNs, QStringLiteral("AttributeType"));
        xml.writeAttribute(QStringLiteral("name"), attributeNames[i]);
        // The original name is written as rs:name only when the attribute name differs from it.
        if (attributeNames[i] != c.name)
            xml.writeAttribute(kRowsetNs, QStringLiteral("name"), c.name);
        // Column numbers start at 1: column index 0 is written as "1".
        xml.writeAttribute(kRowsetNs, QStringLiteral("number"), QString::number(i + 1));
        if (c.nullable)
            xml.writeAttribute(kRowsetNs, QStringLiteral("nullable"), QStringLiteral("true"));
        // Each column gets exactly one of rs:autoincrement or rs:write.
        if (c.autoIncrement)
            xml.writeAttribute(kRowsetNs, QStringLiteral("autoincrement"), QStringLiteral("true"));
        else
            xml.writeAttribute(kRowsetNs, QStringLiteral("write"), QStringLiteral("true"));
        newLine(4);
        writeDataType(xml, c);
        newLine(3);
        xml.writeEndElement();
    }
    newLine(3);
    xml.writeEmptyElement(kSchemaNs, QStringLiteral("extends"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    newLine(2);
    xml.writeEndElement();  // ElementType
    newLine(1);
    xml.writeEndElement();  // Schema

    newLine(1);
    xml.writeStartElement(kRowsetNs, QStringLiteral("data"));
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        // A row of the wrong size stops writing before its element, and commit is never reached.
        if (row.size() != columns.size())
            throw writeError(path, QStringLiteral("row %1 has %2 values for %3 fields").arg(r + 1).arg(row.size()).arg(columns.size()));
        newLine(2);
        xml.writeEmptyElement(kRowNs, QStringLiteral("row"));
        for (size_t i = 0; i < columns.size(); ++i) {
            const Variant& v = row[i];
            if (v.isNull() || v.isEmpty())
                continue;  // an absent attribute is a Null field
            QString text;
            // A formatting error keeps its error number and gains the path, the row counted from 1
            // and the field name.
            try {
                text = formatValue(columns[i].type, v);
            } catch (const RuntimeError& e) {
                throw RuntimeError(e.number(), QStringLiteral("File could not be written. (%1: row %2, field \"%3\": %4)")
                                                   .arg(path)
                                                   .arg(r + 1)
                                                   .arg(columns[i].name, e.description()),
                                   QStringLiteral("ADODB"));
            }
            if (const auto bad = firstInvalidXmlChar(text))
                throw writeError(path, QStringLiteral("row %1, field \"%2\": the value holds the character U+%3, which XML cannot carry")
                                           .arg(r + 1)
                                           .arg(columns[i].name)
                                           .arg(static_cast<uint>(*bad), 4, 16, QLatin1Char('0')));
            xml.writeAttribute(attributeNames[i], text);
        }
    }
    newLine(1);
    xml.writeEndElement();  // rs:data
    newLine(0);
    xml.writeEndElement();  // xml
    xml.writeEndDocument();
    // Checked before commit, so a document with a write fault is never committed.
    if (xml.hasError())
        throw writeError(path, QStringLiteral("the document could not be written whole"));
    try {
        file->commit();
    } catch (const FileWriteError& e) {
        throw writeError(path, e.reason());
    }
}

}  // namespace adodb::persisted
