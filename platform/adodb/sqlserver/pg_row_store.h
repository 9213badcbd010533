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

class PgCopyStream;
class PgSentStatement;

class PgRowStore final : public RowStore {
public:
    PgRowStore(std::shared_ptr<PgLink> link, QByteArray table, std::vector<StoreColumn> columns,
               int tableKeyColumns);
    ~PgRowStore() override;

    void insert(Row& values, const std::vector<bool>& assigned) override;
    void update(const Row& original, Row& values, const std::vector<bool>& changed) override;
    void remove(const Row& original) override;
    // Pipelined: one round trip and one commit for all the rows.
    bool storesBatches() const override { return true; }
    void insertBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned,
                     size_t& stored) override;
    // The multi-row INSERT sent ahead (pg_sent_statement.h).
    void sendBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned) override;
    void awaitBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned,
                    size_t& stored) override;
    // A COPY of the rows (pg_copy_stream.h).
    bool streamsRows() const override { return true; }
    void streamRow(const Row& values, const std::vector<bool>& assigned) override;
    void endStream() override;
    void cancelStream() override;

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
    // m_key: the columns of `set` that the table has; false when none.
    bool setKey(const std::vector<bool>& set);
    // Empties the parameter buffers before binding.
    void clearParameters();
    ResultPtr execute(Plan& plan, const Row& values, const Row* original);
    // The text parameters of `plan` for `values`, appended to the batch buffers.
    std::vector<Oid> parameterTypes(const Plan& plan) const;
    void bind(Plan& plan, const Row& values, const Row* original);
    // Gives back the generated values of `result` into `values`.
    void takeGenerated(const Plan& plan, const PGresult* result, Row& values, int tuple = 0) const;
    // Sends rows [0, count) of the batch pipelined; `failed` as PgLink's.
    std::vector<ResultPtr> sendBatch(size_t count, size_t& failed);
    // Keeps the stored values in their column types, as read back they would be.
    // `first`: where the plan's parameters start in the buffers.
    void normalise(const Plan& plan, Row& values, size_t first = 0) const;
    // Points the libpq parameter arrays at the bound texts.
    void point();
    // Normalises the stored rows of a batch and gives back their generated values.
    void finishBatch(std::vector<Row>& rows, const std::vector<ResultPtr>& results);
    // Stores the rows of a batch, all with `plan`, as one multi-row INSERT;
    // false when the statement would take too many parameters.
    bool insertTogether(Plan& plan, std::vector<Row>& rows);
    // The multi-row INSERT for `rows` (all with `plan`) with its parameters
    // bound; null when it would take too many parameters.
    Plan* bindTogether(Plan& plan, const std::vector<Row>& rows);
    // Normalises the rows stored together and gives back their generated values.
    void finishTogether(Plan& plan, std::vector<Row>& rows, const PGresult* result);
    // The plan of a batch whose rows all set the same columns, outside a
    // transaction; null for any other batch.
    Plan* togetherPlan(const std::vector<std::vector<bool>>& assigned);

    std::shared_ptr<PgLink> m_link;
    QByteArray m_table;
    std::vector<StoreColumn> m_columns;
    bool m_locateByKey = false;
    std::map<std::vector<bool>, Plan> m_inserts;
    std::map<std::vector<bool>, Plan> m_updates;
    std::map<std::pair<std::vector<bool>, size_t>, Plan> m_together;  // multi-row INSERTs by columns and rows
    std::optional<Plan> m_delete;
    std::vector<bool> m_key;
    std::vector<QByteArray> m_texts;
    std::vector<const char*> m_values;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;  // 1 where binary data goes as it is, not as hexadecimal text
    std::vector<char> m_isNull;
    // The batch being sent: each row's plan and its parameters' place in the buffers.
    struct BatchRow {
        Plan* plan;
        size_t first;
    };
    std::vector<BatchRow> m_batch;
    std::unique_ptr<PgCopyStream> m_copy;
    std::unique_ptr<PgSentStatement> m_sent;  // the batch on its way
    Plan* m_sentPlan = nullptr;
    bool m_tryTogether = true;  // false while a refused batch goes again row by row
};

}  // namespace adodb::sqlserver
