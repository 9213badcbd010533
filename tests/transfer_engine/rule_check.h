#pragma once
// What a destination table must hold after a copy: the Access rows (with
// the filter) put through the column transfer rule, less the rows that a
// unique key of the server refuses, compared column by column with what the
// server holds (auto-increment columns left out). Values are compared in a
// canonical text per destination type.
#include "adodb/connection.h"

#include <QString>
#include <QStringList>

namespace transfertest {

// Differences, one line each; empty when the table holds exactly the rows.
QStringList ruleDifferences(adodb::Connection& access, adodb::Connection& sql, const QString& table,
                            const QString& filter);

// Rows of a table on a connection.
long rowCount(adodb::Connection& connection, const QString& table);

}  // namespace transfertest
