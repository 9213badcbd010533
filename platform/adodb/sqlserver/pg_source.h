#pragma once
// A query opened as a recordset: its columns are learnt from the server's
// description of the prepared statement (no row is read), mapped to the
// columns of the table they come from for the identity, nullability and
// primary-key facts; its rows are read only when the recordset first needs them.
#include "pg_link.h"
#include "pg_reader.h"
#include "statement_text.h"
#include "adodb/provider.h"

#include <memory>

namespace adodb::sqlserver {

// Static recordsets read through `reader` while the connection is not in a
// transaction of its own (see pg_cursor.h).
OpenedSource openSource(const std::shared_ptr<PgLink>& link, const std::shared_ptr<PgReader>& reader,
                        const QString& source, bool updatable);

// A statement whose "?" marks (outside quoted texts and names) become the
// bound parameters $1, $2 ... with the values' texts.
OpenedSource openSource(const std::shared_ptr<PgLink>& link, const std::shared_ptr<PgReader>& reader,
                        const QString& statement, bool updatable, const std::vector<Variant>& parameters);

}  // namespace adodb::sqlserver
