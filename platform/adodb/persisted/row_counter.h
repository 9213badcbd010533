#pragma once
// Counts the rows of a persisted rowset file without reading it as XML: a
// pass over its bytes that follows tags, quoted values, comments, character
// data sections and processing instructions, and counts the row elements of
// the data section as the rowset reader takes them (those inside rs:insert
// and rs:update too; none inside rs:delete, rs:original or another row).
// Costs about what reading the file costs, and keeps nothing.
//
// It follows only the documents that ADO writes: UTF-8 text, namespace
// declarations on the document element only, no document type declaration.
// For anything else it gives up (nullopt) and the caller counts with the
// rowset reader. A broken document is the reader's to find: the count of
// one may be anything.
#include <QFile>
#include <QString>
#include <optional>

namespace adodb::persisted {

// `file` is open and at its start; `rowElement` is the local name of the
// row element in the row namespace (the schema's s:ElementType).
std::optional<long> countRowsQuickly(QFile& file, const QString& rowElement);

}  // namespace adodb::persisted
