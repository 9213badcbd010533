/*
 * Reads the table list from the catalog table at its fixed definition page through CheckedTable,
 * so damage in the catalog raises an error instead of hiding rows, and looks tables up by name.
 * readCatalog finds the Id, Name and Type columns by name and exact type, then keeps the rows
 * whose Type marks a table, each recorded as a UTF-8 name with its definition page.
 */
#include "catalog.h"

#include "jet_text.h"
#include "output.h"

#include <cstring>
#include <memory>
#include <set>

namespace mdbreader {

namespace {

constexpr uint32_t CatalogDefinitionPage = 2;
constexpr int ObjectTypeTable = 1;

struct GFree {
    void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFree>;

// g_utf8_casefold allocates a new string, which GText frees when it goes out of scope.
GText folded(const std::string& s)
{
    return GText(g_utf8_casefold(s.c_str(), gssize(s.size())));
}

// Matches the name ignoring ASCII case and requires the exact libmdb type; a missing or mistyped
// column marks the catalog as damaged.
int columnIndex(MdbTableDef* def, const char* name, int type, const std::string& where)
{
    for (unsigned i = 0; i < def->num_cols; ++i) {
        const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(def->columns, i));
        if (g_ascii_strcasecmp(col->name, name) == 0) {
            if (col->col_type != type)
                damaged(where, std::string("its column ") + name + " has the wrong type");
            return int(i);
        }
    }
    damaged(where, std::string("it has no column ") + name);
}

}  // namespace

std::vector<CatalogTable> readCatalog(JetFile& file)
{
    const std::string where = "the catalog of '" + file.path() + "'";
    CheckedTable catalog(file, where, "MSysObjects", CatalogDefinitionPage);
    MdbTableDef* def = catalog.def();
    const int id = columnIndex(def, "Id", MDB_LONGINT, where);
    const int name = columnIndex(def, "Name", MDB_TEXT, where);
    const int type = columnIndex(def, "Type", MDB_INT, where);

    std::vector<CatalogTable> tables;
    std::set<uint32_t> definitions;
    std::u16string text;
    catalog.walk([&](const MdbField* fields) {
        // Field offsets point into the page buffer that walk has just loaded, so the values are
        // read from pg_buf while the callback runs.
        const unsigned char* pg = file.mdb()->pg_buf;
        const MdbField& t = fields[type];
        if (t.is_null || t.siz < 2 || (get16(pg + t.start) & 0x7F) != ObjectTypeTable)
            return;
        const MdbField& i = fields[id];
        const MdbField& n = fields[name];
        if (i.is_null || i.siz < 4 || n.is_null || n.siz <= 0)
            damaged(where, "a table's row lacks its definition page or its name");
        const uint32_t page = get32(pg + i.start) & 0x00FFFFFF;
        // Two table rows that name the same definition page are treated as damage.
        if (!definitions.insert(page).second)
            damaged(where, "two tables name the same definition page " + std::to_string(page));
        decodeText(pg + n.start, size_t(n.siz), text);
        tables.push_back({utf8(text), page});
    });
    return tables;
}

const CatalogTable* findTable(const std::vector<CatalogTable>& tables, const char* name)
{
    // Folding both sides compares names without case beyond ASCII; a fold that yields null matches
    // nothing.
    const GText wanted = folded(name);
    for (const CatalogTable& t : tables) {
        const GText have = folded(t.name);
        if (wanted && have && std::strcmp(wanted.get(), have.get()) == 0)
            return &t;
    }
    return nullptr;
}

}  // namespace mdbreader
