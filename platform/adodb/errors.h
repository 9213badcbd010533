#pragma once
// ADO's own errors with ADO's numbers and texts.
#include "adodb/adodb_export.h"
#include "automation/runtime_error.h"

namespace adodb {

namespace adoerr {
constexpr int32_t InvalidArgument = 3001;                                  // out of range, wrong type
constexpr int32_t CantFetchBackward = static_cast<int32_t>(0x80040E24);    // forward-only rowset
constexpr int32_t RowNotFound = static_cast<int32_t>(0x80040E38);          // row changed or gone at the source
}  // namespace adoerr

ADODB_EXPORT automation::RuntimeError adoError(int32_t number, const QString& detail = {});

// Error 3251 for a feature the cursor type does not offer ("bookmarks",
// "fetching backward" ...).
ADODB_EXPORT automation::RuntimeError featureNotAvailable(const QString& feature);

// The SQLSTATE a provider gives an error that means the connection is gone
// (the server closed it, the network failed, or a statement that did not
// answer its cancel was dropped with its connection): SQL Server's
// "communication link failure". Nothing more can run on that connection.
inline const QString kConnectionLostState = QStringLiteral("08S01");

// The SQLSTATE of a statement cancelled at its CommandTimeout on a
// connection that stays usable.
inline const QString kTimeoutState = QStringLiteral("HYT00");

inline bool isConnectionLost(const automation::RuntimeError& e)
{
    return e.sqlState() == kConnectionLostState;
}

}  // namespace adodb
