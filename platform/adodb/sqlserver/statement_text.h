#pragma once
// The texts of statements as the provider rewrites them before the server
// sees them (no libpq here: tests read these without linking it).
#include "adodb/adodb_export.h"
#include "adodb/provider.h"

#include <QString>
#include <vector>

namespace adodb::sqlserver {

// The statement a source stands for: a bare table name is read whole.
ADODB_EXPORT QString sourceStatement(const QString& source);

// The statement with its "?" marks (outside quoted texts and names)
// numbered as PostgreSQL's $n.
ADODB_EXPORT QString numberedParameters(const QString& statement);

// The statement's rows in the order of `fields`, for a cursor: the
// statement as a subquery whose `columns` columns are renamed by position
// (meridel_c1 ...), so that no field name becomes syntax and names that
// repeat still sort; the columns at the positions of `texts` by their lower
// case in code-point order, as the recordset's own sort compares texts
// without case; Null first ascending, last descending; then the columns at
// the positions of `tiebreak`, ascending.
ADODB_EXPORT QString sortedStatement(const QString& statement, int columns, const std::vector<SortField>& fields,
                                     const std::vector<int>& tiebreak, const std::vector<int>& texts);

}  // namespace adodb::sqlserver
