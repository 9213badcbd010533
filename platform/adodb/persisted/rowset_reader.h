#pragma once
// One forward pass over a persisted-XML rowset document with the XML stream
// reader: the schema first, then the rows of the data section one at a
// time. The reader reads the file through a LargeValueDevice, so that long
// values reach the row table without passing through the reader. Every fault (bad XML, a missing schema, a value that does not fit
// its column) raises a run-time error naming the file, the line and the
// column.
#include "large_value_device.h"
#include "row_table.h"
#include "rowset_datatypes.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace adodb::persisted {

// Opens a rowset file for reading; raises 0x80004005 when it cannot be opened.
void openRowsetFile(QFile& file, const QString& path);

class RowsetReader {
public:
    // Reads the open file `file`, named `path` in errors.
    RowsetReader(const QString& path, QFile& file);

    // Reads the schema and stops at the start of the data section.
    void readSchema();
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    const std::vector<ValueCodec>& codecs() const { return m_codecs; }

    // Adds the next row of the data section to `table`, each value checked
    // against its column's type; false after its last row. Rows inside
    // rs:insert and rs:update count as rows; deleted rows and the original
    // values of updated rows do not.
    bool nextRow(RowTable& table);
    // The same, straight into the values of `row` (one a column, Null where
    // the row has no attribute), for a reader that keeps no rows.
    bool nextRow(Row& row);

    // The local name of the row element (in the row namespace), once the
    // schema is read.
    const QString& rowElement() const { return m_rowElement; }

    // Reads on after the data section to the end of the document, so that a
    // truncated or broken tail is found too.
    void readToEnd();

private:
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(TextPlace readerPlace, const QString& what) const;
    // The text a set-aside value's marker stands for; nullopt for any other
    // value. A fault inside the value fails the reading at its place.
    std::optional<QByteArray> takeSetAside(QStringView value);
    // The attributes of the current element, any set-aside value put back.
    QXmlStreamAttributes attributes();
    void failOnXmlError() const;
    bool isElement(const QString& ns, QLatin1String name) const;
    void readElementType();
    void readAttributeType();
    void skipElement();
    // Reads on to the start of the data section's next row; false after its last.
    bool toNextRow();
    // The column of a row's attribute, or -1; `expected` is the column
    // after the one found last.
    int columnOf(QStringView name, size_t& expected) const;
    // Calls onField(column, its codec, the attribute's text, its set-aside
    // value if any) for each attribute of the current z:row that is a field.
    template <class OnField>
    void forEachField(OnField&& onField);
    void fillRow(RowTable& table);
    void fillRow(Row& row);
    [[noreturn]] void failOnValue(QStringView text, int index, const QString& problem) const;

    QString m_path;
    LargeValueDevice m_device;
    QXmlStreamReader m_xml;
    std::vector<ColumnInfo> m_columns;
    std::vector<ValueCodec> m_codecs;
    std::vector<QString> m_attributeNames;  // the attribute of each column in z:row
    std::vector<int> m_numbers;             // rs:number of each column, 0 when absent
    QHash<QString, int> m_byAttribute;
    QString m_rowElement = QStringLiteral("row");
    bool m_haveSchema = false;
    bool m_dataDone = false;

};

// The error raised for a file that is not a readable rowset.
automation::RuntimeError invalidRowsetError(const QString& path, const QString& detail);

}  // namespace adodb::persisted
