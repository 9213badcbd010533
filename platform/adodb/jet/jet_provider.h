#pragma once
// The provider "Microsoft.Jet.OLEDB.4.0": read-only access to Access files.
#include "adodb/provider.h"

namespace adodb::jet {

std::shared_ptr<Provider> makeProvider();

}  // namespace adodb::jet
