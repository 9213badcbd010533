/*
 * Test helpers for persisted-rowset documents: a gtest printer for Variant values, a builder that
 * wraps attribute types and a data section into a complete rowset document, a temporary folder to
 * write documents into, and a reader that drains a source's row stream. A test typically builds
 * text with document, writes it with Folder::write, opens the returned path and collects the rows
 * with readAll.
 */
#pragma once
// Small persisted-rowset documents written into a temporary folder.
#include "adodb/persisted/persisted_xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace automation {
// gtest finds this printer by argument-dependent lookup, so failed comparisons show the type name,
// then the text of non-Null, non-Empty values, or hex digits for byte arrays.
inline void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.typeName().toStdString();
    if (!v.isNull() && !v.isEmpty() && v.type() != VarType::ByteArray)
        *os << " " << v.toString().toStdString();
    if (v.type() == VarType::ByteArray)
        *os << " " << v.toBytes().toHex().toStdString();
}
}  // namespace automation

namespace rowset_test {

// The root element with ADO's four namespace declarations.
inline QByteArray document(const QString& attributeTypes, const QString& dataSection)
{
    return QStringLiteral(
               "<xml xmlns:s=\"uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882\"\n"
               "     xmlns:dt=\"uuid:C2F41010-65B3-11d1-A29F-00AA00C14882\"\n"
               "     xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">\n"
               "<s:Schema id=\"RowsetSchema\">\n"
               "<s:ElementType name=\"row\" content=\"eltOnly\" rs:updatable=\"true\">\n"
               "%1\n"
               "<s:extends type=\"rs:rowbase\"/>\n"
               "</s:ElementType>\n"
               "</s:Schema>\n"
               "<rs:data>\n"
               "%2\n"
               "</rs:data>\n"
               "</xml>\n")
        .arg(attributeTypes, dataSection)
        .toUtf8();
}

class Folder {
public:
    QString write(const QString& name, const QByteArray& content) const
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // A short write counts as a failure too; the failure is non-fatal, so the path is still
        // returned.
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Every row of a file, read through its stream.
inline std::vector<adodb::Row> readAll(const adodb::OpenedSource& source)
{
    std::vector<adodb::Row> rows;
    auto stream = source.rows();
    adodb::Row row;
    while (stream->next(row))
        rows.push_back(row);
    return rows;
}

}  // namespace rowset_test
