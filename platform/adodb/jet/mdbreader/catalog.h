#pragma once
// The file's catalog (MSysObjects), read through the checked walk rather
// than through libmdb's catalog reader, which passes over rows it cannot
// read: a catalog that fails its checks is damage, and only a name missing
// from a catalog that passed them is a missing table.
#include "checked_table.h"

#include <string>
#include <vector>

namespace mdbreader {

struct CatalogTable {
    std::string name;  // UTF-8
    uint32_t definitionPage = 0;
};

// Every table the catalog lists (system tables included).
std::vector<CatalogTable> readCatalog(JetFile& file);

// The table called `name` (UTF-8), ignoring case as Jet does; null when the
// catalog has none.
const CatalogTable* findTable(const std::vector<CatalogTable>& tables, const char* name);

}  // namespace mdbreader
