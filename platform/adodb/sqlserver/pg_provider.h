#pragma once
// The SQL Server Native Client providers, answered by PostgreSQL through libpq.
#include "adodb/provider.h"

namespace adodb::sqlserver {

std::shared_ptr<Provider> makeProvider();

}  // namespace adodb::sqlserver
