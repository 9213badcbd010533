#pragma once
// TransferTable: appends every row of one Access table to the SQL Server
// table of the same name through the column transfer rule, moving the two
// progress tools, with the per-row error handling of row_errors.h.
#include "transfer_form.h"

#include <QString>
#include <cstdint>

namespace fennoch {

// The steps of the copy, as the error table names them.
enum class CopyStep {
    SourceStatement,
    TabMax, TabMin, TabValue,
    DestinationOpen,
    EndOfRowsTest,
    Add, Columns, Store,
    Counters,
    TabProgress, TotalProgress, Repaint,
    Events,
    Move,
    FinishTab, FinishTotal,
    Return,
};

// How the copy stores its rows: in commit windows (batch updating, one
// commit for up to 200 rows; the default) or row by row (each Update its own
// commit). Both count, prompt and store alike.
enum class CopyStores { Windowed, RowByRow };
CopyStores copyStores();
void setCopyStores(CopyStores stores);

// False when the user answered Abort or Ignore to an error; rows dropped as
// integrity violations leave it True. `totRecord` is the run's row total.
// An error while cancelling a refused row reaches the caller.
bool TransferTable(CopyForm& form, int32_t& totRecord, const QString& tableName, int32_t expectedRows,
                   const QString& filter);

}  // namespace fennoch
