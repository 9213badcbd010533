#pragma once
// Writes the rows of a recordset into the table its columns come from: one
// prepared INSERT per new row (of the columns the caller set, giving back
// the identity values the server generated) and one UPDATE per changed row,
// located by the table's primary key, or by all original values when it has
// none; a deleted row is located the same way. Each statement commits on
// its own (or with the caller's transaction).
#include "pg_link.h"
#include "adodb/provider.h"

#include <map>
#include <memory>
#include <optional>

namespace adodb::sqlserver {

struct StoreColumn {
    bool writable = false;   // a column of the target table
    QByteArray name;         // quoted column name in that table
    Oid type = 0;
    int typmod = -1;
    bool autoIncrement = false;
    bool primaryKey = false;
};

class PgRowStore final : public RowStore {
public:
    PgRowStore(std::shared_ptr<PgLink> link, QByteArray table, std::vector<StoreColumn> columns,
               int tableKeyColumns);

    void insert(Row& values, const std::vector<bool>& assigned) override;
    void update(const Row& original, Row& values, const std::vector<bool>& changed) override;
    void remove(const Row& original) override;

private:
    struct Param {
        int column;     // recordset column bound to $n
        bool original;  // its value as read (locating the row), else as set
    };
    struct Plan {
        QByteArray sql;
        QByteArray name;           // server-side statement, empty until prepared
        std::vector<Param> params;
        std::vector<int> results;  // recordset columns of RETURNING
    };
    Plan& insertPlan(const std::vector<bool>& key);
    Plan& updatePlan(const std::vector<bool>& key);
    // The condition that finds a fetched row, its parameters added to `plan`.
    QByteArray locate(Plan& plan) const;
    // Raises 0x80040E38 when `result` touched no row.
    void checkLocated(const PGresult* result, const Plan& plan) const;
    ResultPtr execute(Plan& plan, const Row& values, const Row* original);
    // Keeps the stored values in their column types, as read back they would be.
    void normalise(const Plan& plan, Row& values) const;

    std::shared_ptr<PgLink> m_link;
    QByteArray m_table;
    std::vector<StoreColumn> m_columns;
    bool m_locateByKey = false;
    std::map<std::vector<bool>, Plan> m_inserts;
    std::map<std::vector<bool>, Plan> m_updates;
    std::optional<Plan> m_delete;
    std::vector<bool> m_key;
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
};

}  // namespace adodb::sqlserver
