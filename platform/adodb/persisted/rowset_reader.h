#pragma once
// One forward pass over a persisted-XML rowset file: the schema first, then
// the rows of the data section one at a time. Every fault (a file that will
// not open, bad XML, a missing schema, a value that does not fit its column)
// raises a run-time error naming the file and, for content, the line and
// column.
#include "rowset_datatypes.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

namespace adodb::persisted {

class RowsetReader {
public:
    // Opens the file; raises 0x80004005 when it cannot be opened.
    explicit RowsetReader(const QString& path);

    // Reads the schema and stops at the start of the data section.
    void readSchema();
    const std::vector<ColumnInfo>& columns() const { return m_columns; }

    // The next row of the data section; false after its last row. Rows inside
    // rs:insert and rs:update count as rows; deleted rows and the original
    // values of updated rows do not.
    bool nextRow(Row& row);

    // Rows read from now on are only checked: nextRow leaves their values Null.
    void setCheckOnly(bool checkOnly) { m_checkOnly = checkOnly; }

    // Reads on after the data section to the end of the document, so that a
    // truncated or broken tail is found too.
    void readToEnd();

private:
    [[noreturn]] void fail(const QString& what) const;
    void failOnXmlError() const;
    bool isElement(const QString& ns, QLatin1String name) const;
    void readElementType();
    void readAttributeType();
    void skipElement();
    void fillRow(Row& row);
    [[noreturn]] void failOnValue(const QXmlStreamAttribute& a, int index, const QString& problem) const;

    QString m_path;
    QFile m_file;
    QXmlStreamReader m_xml;
    std::vector<ColumnInfo> m_columns;
    std::vector<ValueCodec> m_codecs;
    std::vector<QString> m_attributeNames;  // the attribute of each column in z:row
    std::vector<int> m_numbers;             // rs:number of each column, 0 when absent
    QHash<QString, int> m_byAttribute;
    QString m_rowElement = QStringLiteral("row");
    bool m_haveSchema = false;
    bool m_dataDone = false;
    bool m_checkOnly = false;
};

// The error raised for a file that is not a readable rowset.
automation::RuntimeError invalidRowsetError(const QString& path, const QString& detail);

}  // namespace adodb::persisted
