#pragma once
// The texts of statements as the provider rewrites them before the server
// sees them (no libpq here: tests read these without linking it).
#include "adodb/adodb_export.h"
#include <QString>

namespace adodb::sqlserver {

// The statement a source stands for: a bare table name is read whole.
ADODB_EXPORT QString sourceStatement(const QString& source);

// The statement with its "?" marks (outside quoted texts and names)
// numbered as PostgreSQL's $n.
ADODB_EXPORT QString numberedParameters(const QString& statement);

}  // namespace adodb::sqlserver
