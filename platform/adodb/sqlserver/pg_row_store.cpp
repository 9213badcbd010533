/*
 * Turns recordset edits into SQL on one PgLink. Statements are built for each set of assigned or
 * changed columns, cached in maps keyed by that column mask, and prepared on the server the first
 * time they run. Parameters go into shared buffers: bind appends texts, and point then aims the
 * libpq pointers at them. normalise and takeGenerated read the same buffers and results back into
 * the rows. Insert batches first try one multi-row INSERT and fall back to pipelined single-row
 * INSERTs, while streamRow feeds a COPY instead.
 */
#include "pg_row_store.h"

#include "pg_copy_stream.h"
#include "pg_sent_statement.h"
#include "pg_types.h"

#include <algorithm>

namespace adodb::sqlserver {

using automation::RuntimeError;

PgRowStore::PgRowStore(std::shared_ptr<PgLink> link, QByteArray table, std::vector<StoreColumn> columns,
                       int tableKeyColumns)
    : m_link(std::move(link)), m_table(std::move(table)), m_columns(std::move(columns))
{
    // Locate by key only when every key column is among the recordset's.
    int present = 0;
    for (const StoreColumn& c : m_columns)
        present += c.writable && c.primaryKey;
    // For example, a table keyed on (a, b) whose recordset has only a gives present 1 against 2,
    // so rows are located by all their values instead.
    m_locateByKey = tableKeyColumns > 0 && present == tableKeyColumns;
}

PgRowStore::~PgRowStore() = default;

// Columns in the mask become $1..$n in column order. Writable auto-increment columns left unset
// come back through RETURNING. With mask {false,true,false} over columns a, b and id
// (auto-increment), the SQL is INSERT INTO t (b) VALUES ($1) RETURNING id.
PgRowStore::Plan& PgRowStore::insertPlan(const std::vector<bool>& key)
{
    const auto found = m_inserts.find(key);
    if (found != m_inserts.end())
        return found->second;
    Plan plan;
    QByteArray names;
    QByteArray placeholders;
    QByteArray returning;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const StoreColumn& c = m_columns[static_cast<size_t>(i)];
        if (key[static_cast<size_t>(i)]) {
            plan.params.push_back({i, false});
            names += (names.isEmpty() ? "" : ", ") + c.name;
            placeholders += (placeholders.isEmpty() ? "$" : ", $") + QByteArray::number(plan.params.size());
        } else if (c.writable && c.autoIncrement) {
            plan.results.push_back(i);
            returning += (returning.isEmpty() ? "" : ", ") + c.name;
        }
    }
    // A mask with no columns gives DEFAULT VALUES, and the server fills every column.
    plan.sql = "INSERT INTO " + m_table
               + (names.isEmpty() ? QByteArray(" DEFAULT VALUES") : " (" + names + ") VALUES (" + placeholders + ")");
    if (!returning.isEmpty())
        plan.sql += " RETURNING " + returning;
    // std::map keeps element addresses stable. The returned reference, and the Plan pointers held
    // in m_batch and m_sentPlan, stay valid as more plans are added.
    return m_inserts.emplace(key, std::move(plan)).first->second;
}

// SET parameters come first and the locating ones from locate follow, so the $ numbers run on, as
// in SET b = $1 WHERE id = $2.
PgRowStore::Plan& PgRowStore::updatePlan(const std::vector<bool>& key)
{
    const auto found = m_updates.find(key);
    if (found != m_updates.end())
        return found->second;
    Plan plan;
    QByteArray set;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        if (!key[static_cast<size_t>(i)])
            continue;
        plan.params.push_back({i, false});
        set += (set.isEmpty() ? "" : ", ") + m_columns[static_cast<size_t>(i)].name + " = $"
               + QByteArray::number(plan.params.size());
    }
    // The locating parameters are marked original, so they bind the values as read, not as
    // changed.
    const QByteArray where = locate(plan);
    if (m_locateByKey)
        plan.sql = "UPDATE " + m_table + " SET " + set + " WHERE " + where;
    else  // without a key, rows alike in every value are told apart by their position
        plan.sql = "UPDATE " + m_table + " SET " + set + " WHERE ctid = (SELECT ctid FROM " + m_table + " WHERE "
                   + where + " LIMIT 1)";
    return m_updates.emplace(key, std::move(plan)).first->second;
}

QByteArray PgRowStore::locate(Plan& plan) const
{
    QByteArray where;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        const StoreColumn& c = m_columns[static_cast<size_t>(i)];
        // By key, only primary-key columns take part. Otherwise every writable column whose type
        // comparable accepts takes part. With no usable column the condition is the literal false:
        // the statement touches no row and checkLocated raises.
        if (!c.writable || (m_locateByKey ? !c.primaryKey : !comparable(c.type)))
            continue;
        plan.params.push_back({i, true});
        where += (where.isEmpty() ? "" : " AND ") + c.name + (m_locateByKey ? " = $" : " IS NOT DISTINCT FROM $")
                 + QByteArray::number(plan.params.size());
    }
    return where.isEmpty() ? QByteArray("false") : where;
}

void PgRowStore::checkLocated(const PGresult* result, const Plan& plan) const
{
    // PQcmdTuples gives the affected count as text, and "0" means no row matched. The const_cast
    // is there because libpq's signature takes a non-const result.
    if (QByteArray(PQcmdTuples(const_cast<PGresult*>(result))) == "0")
        throw RuntimeError(static_cast<int32_t>(0x80040E38),
                           QStringLiteral("Row cannot be located for updating. Some values may have been changed "
                                          "since it was last read."),
                           QStringLiteral("Microsoft SQL Server Native Client"))
            .withStatement(QString::fromUtf8(plan.sql));
}

std::vector<Oid> PgRowStore::parameterTypes(const Plan& plan) const
{
    std::vector<Oid> types;
    for (const Param& p : plan.params)
        types.push_back(m_columns[static_cast<size_t>(p.column)].type);
    return types;
}

// Appends rather than replaces, so several rows can be bound one after another into the same
// buffers. Single statements clear the buffers first.
void PgRowStore::bind(Plan& plan, const Row& values, const Row* original)
{
    const size_t n = plan.params.size();
    const size_t at = m_texts.size();
    m_texts.resize(at + n);
    m_values.resize(at + n);
    m_lengths.resize(at + n);
    m_formats.resize(at + n);
    m_isNull.resize(at + n);
    for (size_t k = 0; k < n; ++k) {
        const Param& p = plan.params[k];
        const Row& row = p.original ? *original : values;
        const size_t col = static_cast<size_t>(p.column);
        const Variant& value = row[col];
        // Binary data goes as it is: as text it would take twice its size, and again in the send buffer.
        m_formats[at + k] = m_columns[col].type == oid::Bytea && value.type() == automation::VarType::ByteArray;
        if (m_formats[at + k]) {
            m_texts[at + k] = value.toBytes();
            m_isNull[at + k] = false;
        } else {
            // A false answer from valueToText marks the parameter as SQL NULL.
            m_isNull[at + k] = !valueToText(m_columns[col].type, value, m_texts[at + k]);
        }
    }
}

// Pointers are taken only after all binding, since appending to m_texts can move the stored
// arrays. A null entry gets a null pointer, which libpq sends as SQL NULL.
void PgRowStore::point()
{
    for (size_t k = 0; k < m_texts.size(); ++k) {
        m_values[k] = m_isNull[k] ? nullptr : m_texts[k].constData();
        m_lengths[k] = m_isNull[k] ? 0 : static_cast<int>(m_texts[k].size());
    }
}

// Result r belongs to m_batch[r]. When only a prefix was sent again, results is shorter and the
// later rows are left untouched.
void PgRowStore::finishBatch(std::vector<Row>& rows, const std::vector<ResultPtr>& results)
{
    for (size_t r = 0; r < results.size(); ++r) {
        normalise(*m_batch[r].plan, rows[r], m_batch[r].first);
        takeGenerated(*m_batch[r].plan, results[r].get(), rows[r]);
    }
}

// Assignments to columns outside the table are ignored. A false result lets update skip the
// statement entirely.
bool PgRowStore::setKey(const std::vector<bool>& set)
{
    m_key.resize(m_columns.size());
    bool any = false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_key[i] = set[i] && m_columns[i].writable;
        any = any || m_key[i];
    }
    return any;
}

void PgRowStore::clearParameters()
{
    m_texts.clear();
    m_values.clear();
    m_lengths.clear();
    m_formats.clear();
    m_isNull.clear();
}

ResultPtr PgRowStore::execute(Plan& plan, const Row& values, const Row* original)
{
    clearParameters();
    bind(plan, values, original);
    point();
    const size_t n = plan.params.size();
    // Prepared lazily, once per plan; later calls reuse the name stored in the plan.
    if (plan.name.isEmpty())
        plan.name = m_link->prepared(plan.sql, parameterTypes(plan));
    return m_link->runPrepared(plan.name, static_cast<int>(n), m_values.data(), m_lengths.data(), m_formats.data(),
                               plan.sql);
}

// Only values the caller set are touched. A value sent as NULL becomes Null. Otherwise, unless
// storedAsIs accepts it, the value is replaced by parsing back its own sent text, so the row holds
// what a fresh read would return.
void PgRowStore::normalise(const Plan& plan, Row& values, size_t first) const
{
    for (size_t k = 0; k < plan.params.size(); ++k) {
        const Param& p = plan.params[k];
        if (p.original)
            continue;
        const size_t col = static_cast<size_t>(p.column);
        const StoreColumn& c = m_columns[col];
        if (!m_values[first + k])
            values[col] = Variant::null();
        else if (m_formats[first + k])
            continue;  // binary data is stored as it is
        else if (!storedAsIs(c.type, c.typmod, values[col]))
            values[col] = valueFromText(c.type, m_values[first + k], m_lengths[first + k]);
    }
}

void PgRowStore::takeGenerated(const Plan& plan, const PGresult* result, Row& values, int tuple) const
{
    // Nothing is taken when the plan returns no columns or the result lacks row `tuple`.
    if (plan.results.empty() || PQntuples(result) <= tuple)
        return;
    for (int k = 0; k < static_cast<int>(plan.results.size()); ++k) {
        const size_t col = static_cast<size_t>(plan.results[static_cast<size_t>(k)]);
        // Field k of the result is the k-th RETURNING column, in the order of plan.results.
        values[col] = PQgetisnull(result, tuple, k)
                          ? Variant::null()
                          : valueFromText(m_columns[col].type, PQgetvalue(result, tuple, k),
                                          PQgetlength(result, tuple, k));
    }
}

void PgRowStore::insert(Row& values, const std::vector<bool>& assigned)
{
    setKey(assigned);
    Plan& plan = insertPlan(m_key);
    const ResultPtr result = execute(plan, values, nullptr);
    normalise(plan, values);
    takeGenerated(plan, result.get(), values);
}

// Each run points at its row's slice of the shared buffers, so point must already have run. The
// first row's SQL is passed along for error reports.
std::vector<ResultPtr> PgRowStore::sendBatch(size_t count, size_t& failed)
{
    std::vector<PgLink::PipelinedRun> runs(count);
    for (size_t r = 0; r < count; ++r) {
        const BatchRow& b = m_batch[r];
        runs[r] = {b.plan->name, static_cast<int>(b.plan->params.size()), m_values.data() + b.first,
                   m_lengths.data() + b.first, m_formats.data() + b.first};
    }
    return m_link->runPipelined(runs, count ? m_batch[0].plan->sql : QByteArray(), failed);
}

PgRowStore::Plan* PgRowStore::bindTogether(Plan& plan, const std::vector<Row>& rows)
{
    const size_t perRow = plan.params.size();
    // 65535 is the most parameters one PostgreSQL statement can carry. For example, 10 columns ×
    // 7000 rows gives 70000, which is refused.
    if (perRow == 0 || perRow * rows.size() > 65535)
        return nullptr;
    // Cached by column mask and row count, so a batch of a new size prepares a new statement.
    Plan& together = m_together[{m_key, rows.size()}];
    if (together.name.isEmpty()) {
        // Rebuilt from the single-row SQL: the text before VALUES, then one numbered group per
        // row, then any RETURNING clause. Two rows of two columns give VALUES ($1, $2), ($3, $4).
        const qsizetype values = plan.sql.indexOf(" VALUES (");
        const qsizetype returning = plan.sql.indexOf(" RETURNING ");
        together.sql = plan.sql.left(values) + " VALUES ";
        for (size_t r = 0; r < rows.size(); ++r) {
            together.sql += r ? ", (" : "(";
            for (size_t k = 0; k < perRow; ++k)
                together.sql += (k ? ", $" : "$") + QByteArray::number(qulonglong(r * perRow + k + 1));
            together.sql += ')';
        }
        if (returning >= 0)
            together.sql += plan.sql.mid(returning);
        std::vector<Oid> types;
        const std::vector<Oid> one = parameterTypes(plan);
        // The parameter types of one row, repeated once per row.
        for (size_t r = 0; r < rows.size(); ++r)
            types.insert(types.end(), one.begin(), one.end());
        together.name = m_link->prepared(together.sql, types);
    }
    clearParameters();
    for (const Row& row : rows)
        bind(plan, row, nullptr);
    point();
    return &together;
}

void PgRowStore::finishTogether(Plan& plan, std::vector<Row>& rows, const PGresult* result)
{
    const size_t perRow = plan.params.size();
    for (size_t r = 0; r < rows.size(); ++r) {
        // Row r's parameters start at r × perRow in the buffers, and its generated values are read
        // from tuple r.
        normalise(plan, rows[r], r * perRow);
        takeGenerated(plan, result, rows[r], static_cast<int>(r));
    }
}

bool PgRowStore::insertTogether(Plan& plan, std::vector<Row>& rows)
{
    Plan* together = bindTogether(plan, rows);
    if (!together)
        return false;
    const ResultPtr result = m_link->runPrepared(together->name, static_cast<int>(m_values.size()), m_values.data(),
                                                 m_lengths.data(), m_formats.data(), together->sql);
    finishTogether(plan, rows, result.get());
    return true;
}

PgRowStore::Plan* PgRowStore::togetherPlan(const std::vector<std::vector<bool>>& assigned)
{
    // Only batches of two or more rows, outside a transaction, whose rows all set exactly the same
    // columns qualify.
    if (assigned.size() < 2 || m_link->inTransaction()
        || !std::all_of(assigned.begin(), assigned.end(), [&](const std::vector<bool>& a) { return a == assigned[0]; }))
        return nullptr;
    setKey(assigned[0]);
    return &insertPlan(m_key);
}

void PgRowStore::sendBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned)
{
    // Sends the multi-row INSERT without waiting for it; awaitBatch collects the result. A batch
    // that does not qualify sends nothing and leaves m_sent empty.
    m_sent.reset();
    m_sentPlan = togetherPlan(assigned);
    Plan* together = m_sentPlan ? bindTogether(*m_sentPlan, rows) : nullptr;
    if (!together) {
        m_sentPlan = nullptr;
        return;  // stored at the wait, as insertBatch stores it
    }
    auto sent = std::make_unique<PgSentStatement>(*m_link, together->sql);
    sent->send(together->name, static_cast<int>(m_values.size()), m_values.data(), m_lengths.data(),
               m_formats.data());
    m_sent = std::move(sent);
}

void PgRowStore::awaitBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned, size_t& stored)
{
    stored = 0;
    if (!m_sent) {
        insertBatch(rows, assigned, stored);
        return;
    }
    // Moved out first, so the sent statement is never waited for twice, whatever happens below.
    const std::unique_ptr<PgSentStatement> sent = std::move(m_sent);
    Plan* plan = std::exchange(m_sentPlan, nullptr);
    try {
        const ResultPtr result = sent->wait();
        // The buffers still hold the batch's parameters: nothing was bound since.
        finishTogether(*plan, rows, result.get());
        stored = rows.size();
        return;
    } catch (const RuntimeError&) {
        // A lost connection is rethrown. Any other refusal falls through to the row-by-row retry.
        if (!m_link->isOpen())
            throw;
    }
    // Refused: row by row, pipelined, to find the refused row.
    m_tryTogether = false;
    try {
        insertBatch(rows, assigned, stored);
    } catch (...) {
        m_tryTogether = true;
        throw;
    }
    m_tryTogether = true;
}

void PgRowStore::insertBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned,
                             size_t& stored)
{
    stored = 0;
    // One statement for the whole batch when its rows set the same columns
    // (outside a transaction it commits on its own). When the server refuses
    // it, the batch goes again row by row, pipelined, to find the refused row.
    if (Plan* plan = m_tryTogether ? togetherPlan(assigned) : nullptr) {
        try {
            if (insertTogether(*plan, rows)) {
                stored = rows.size();
                return;
            }
        } catch (const RuntimeError&) {
            // A lost connection is rethrown. A refusal on an open link goes on to the pipelined
            // path.
            if (!m_link->isOpen())
                throw;
        }
    }
    clearParameters();
    m_batch.clear();
    for (size_t r = 0; r < rows.size(); ++r) {
        setKey(assigned[r]);
        Plan& plan = insertPlan(m_key);
        if (plan.name.isEmpty())
            plan.name = m_link->prepared(plan.sql, parameterTypes(plan));
        // Records where this row's parameters start, before they are bound.
        m_batch.push_back({&plan, m_texts.size()});
        bind(plan, rows[r], nullptr);
    }
    point();  // once every text is in place: the buffers grow while binding
    // failed starts past the end, so an error that names no failing row is rethrown as it is.
    size_t failed = rows.size();
    std::vector<ResultPtr> results;
    try {
        results = sendBatch(rows.size(), failed);
    } catch (const RuntimeError&) {
        if (failed >= rows.size() || !m_link->isOpen())
            throw;
        // The rows before the failing one go again, on their own.
        const std::exception_ptr error = std::current_exception();
        size_t again = rows.size();
        // For example, with 10 rows and row 4 failing, rows 0–3 are sent again, stored becomes 4,
        // and the error is rethrown.
        results = sendBatch(failed, again);
        finishBatch(rows, results);
        stored = failed;
        std::rethrow_exception(error);
    }
    finishBatch(rows, results);
    stored = rows.size();
}

void PgRowStore::update(const Row& original, Row& values, const std::vector<bool>& changed)
{
    // A change limited to columns outside the table sends nothing.
    if (!setKey(changed))
        return;
    Plan& plan = updatePlan(m_key);
    const ResultPtr result = execute(plan, values, &original);
    checkLocated(result.get(), plan);
    normalise(plan, values);
}

void PgRowStore::remove(const Row& original)
{
    // The DELETE plan is built once, since it depends on no column mask.
    if (!m_delete) {
        Plan plan;
        const QByteArray where = locate(plan);
        plan.sql = m_locateByKey ? "DELETE FROM " + m_table + " WHERE " + where
                                 : "DELETE FROM " + m_table + " WHERE ctid = (SELECT ctid FROM " + m_table
                                       + " WHERE " + where + " LIMIT 1)";
        m_delete = std::move(plan);
    }
    // The original row is given for both: the plan has only locating parameters, and they read
    // original values.
    const ResultPtr result = execute(*m_delete, original, &original);
    checkLocated(result.get(), *m_delete);
}

void PgRowStore::streamRow(const Row& values, const std::vector<bool>& assigned)
{
    if (!setKey(assigned)) {
        // A COPY names at least one column: a row of defaults only is an INSERT.
        Row row = values;
        insert(row, assigned);
        return;
    }
    // The COPY opens on the first streamed row and stays open across rows until endStream or
    // cancelStream.
    if (!m_copy)
        m_copy = std::make_unique<PgCopyStream>(*m_link, m_table, m_columns);
    try {
        m_copy->add(values, m_key);
    } catch (...) {
        // A failed add discards the stream, so the next streamed row opens a new COPY.
        m_copy.reset();
        throw;
    }
}

void PgRowStore::endStream()
{
    if (!m_copy)
        return;
    // Moved out first, so the store holds no COPY even when end raises.
    const std::unique_ptr<PgCopyStream> copy = std::move(m_copy);
    copy->end();
}

void PgRowStore::cancelStream()
{
    if (!m_copy)
        return;
    // Moved out first, so the store holds no COPY even when cancel raises.
    const std::unique_ptr<PgCopyStream> copy = std::move(m_copy);
    copy->cancel();
}

}  // namespace adodb::sqlserver
