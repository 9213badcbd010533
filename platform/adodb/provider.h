#pragma once
// What a data provider offers the Connection and Recordset classes. A
// provider opens sessions; a session runs statements and opens row sources.
// Rows come as streams, so a caller that reads forward never holds more than
// the row it reads, and a recordset opened only to append never reads rows.
#include "adodb/adodb_export.h"
#include "types.h"
#include "automation/variant.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace adodb {

using automation::Variant;
using Row = std::vector<Variant>;

struct ADODB_EXPORT ColumnInfo {
    QString name;
    DataTypeEnum type = adVarWChar;
    bool autoIncrement = false;  // the field property "ISAUTOINCREMENT"
    bool nullable = true;
    long definedSize = 0;        // characters for texts, bytes otherwise
    int precision = 0;
    int numericScale = 0;
};

// A forward stream of rows. Streams that can go back to the start and know
// their size say so.
class ADODB_EXPORT RowStream {
public:
    virtual ~RowStream() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills the next row (one Variant a column); false at the end.
    virtual bool next(Row& row) = 0;
    // Rows in all, when known without reading them.
    virtual std::optional<long> count() { return std::nullopt; }
    // Streams that can start over again from the first row.
    virtual bool canRewind() const { return false; }
    virtual void rewind() {}
};

// The rows of a scrollable (static) cursor, read by position a page at a
// time: the recordset's row cache asks only for the rows it needs.
class ADODB_EXPORT RowPages {
public:
    virtual ~RowPages() = default;
    // Appends to `rows` up to `count` rows from the zero-based position
    // `first`; fewer only at the end of the rows.
    virtual void read(long first, long count, std::vector<Row>& rows) = 0;
    // Rows in all (may cost a pass over the rows at the source, not a read).
    virtual long count() = 0;
};

// One field of a sort, by its position among the columns.
struct SortField {
    int column = 0;
    bool descending = false;
};

// Writes the rows of one updatable source.
class ADODB_EXPORT RowStore {
public:
    virtual ~RowStore() = default;
    // Stores a new row; `assigned` marks the columns the caller set. May give
    // back values the server generated (identity columns) in `values`.
    virtual void insert(Row& values, const std::vector<bool>& assigned) = 0;
    // Writes the changed columns of a fetched row.
    virtual void update(const Row& original, Row& values, const std::vector<bool>& changed) = 0;
    // Deletes a fetched row, located as update locates it.
    virtual void remove(const Row& original) = 0;
    // Stores new rows together, all or none: `stored` says how many of the
    // first rows took effect. On a failing row every row is undone, the rows
    // before it are stored again, and its error is raised with `stored` at
    // its index. Stores without batches (storesBatches false) store row by
    // row, and a recordset on them stores every row at its Update.
    virtual bool storesBatches() const { return false; }
    virtual void insertBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned,
                             size_t& stored);
    // insertBatch in two halves, so that the caller works while the server
    // stores: sendBatch starts it (`rows` stay the caller's, unchanged until
    // awaitBatch), awaitBatch ends it as insertBatch would. No other
    // statement may go to the server in between. By default sendBatch does
    // nothing and awaitBatch is insertBatch.
    virtual void sendBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned);
    virtual void awaitBatch(std::vector<Row>& rows, const std::vector<std::vector<bool>>& assigned,
                            size_t& stored);

    // A stream of new rows, sent as they come and stored by the server as it
    // reads them (a bulk load): all of them or, when one is refused, none.
    // streamRow sends a row (the server's generated values are not given
    // back) and may already raise a refusal the server has sent; endStream
    // waits for the server and raises the first refused row's error, naming
    // the row (counted from 1 in the stream) where the server names it;
    // cancelStream drops the rows sent. Stores without streams
    // (streamsRows false) raise 3251.
    virtual bool streamsRows() const { return false; }
    virtual void streamRow(const Row& values, const std::vector<bool>& assigned);
    virtual void endStream();
    virtual void cancelStream();
};

// A source opened as a recordset: columns known at once, rows fetched only
// when first read (each factory is called once per read from the start:
// at the first fetch and at every requery).
struct ADODB_EXPORT OpenedSource {
    std::vector<ColumnInfo> columns;
    // The rows in order, for forward-only cursors (and for static ones
    // when there are no pages).
    std::function<std::unique_ptr<RowStream>()> rows;
    // The rows by position, for static cursors; null when the source can
    // only stream them (the recordset then keeps the rows it has read).
    std::function<std::unique_ptr<RowPages>()> pages;
    // The rows by position in the order of the fields, sorted by the source
    // (the query run again with an ORDER BY): Null first ascending and last
    // descending, ties by the table's key where the rows carry it. Null
    // when the source cannot sort; the recordset then sorts the rows.
    std::function<std::unique_ptr<RowPages>(const std::vector<SortField>&)> sortedPages;
    std::unique_ptr<RowStore> store;  // null for read-only sources
};

// Connection-string properties, keys in lower case.
using ConnectionProperties = std::map<QString, QString>;

class ADODB_EXPORT Session {
public:
    virtual ~Session() = default;
    // Runs a command; rows when it returns some, else null.
    virtual std::unique_ptr<RowStream> execute(const QString& commandText) = 0;
    virtual OpenedSource openSource(const QString& source, CursorTypeEnum cursor, LockTypeEnum lock) = 0;
    // A statement whose "?" marks take `parameters` in order as bound values.
    // Providers without bound parameters raise 3251.
    virtual OpenedSource openCommand(const QString& statement, const std::vector<Variant>& parameters,
                                     CursorTypeEnum cursor, LockTypeEnum lock);
    virtual void close() = 0;
    // The longest a statement may run, in seconds (0: no limit). Providers
    // without statements of their own ignore it.
    virtual void setCommandTimeout(int seconds);
    // An explicit transaction; providers without transactions raise 3251.
    virtual void beginTransaction();
    virtual void commitTransaction();
    virtual void rollbackTransaction();
};

class ADODB_EXPORT Provider {
public:
    virtual ~Provider() = default;
    virtual std::unique_ptr<Session> open(const ConnectionProperties& props, const QString& user,
                                          const QString& password, ConnectModeEnum mode) = 0;
};

// Names under which providers can be found; "Provider=" in a connection
// string picks one. An unknown name raises error 3706.
class ADODB_EXPORT ProviderRegistry {
public:
    using Factory = std::function<std::shared_ptr<Provider>()>;
    static ProviderRegistry& instance();

    void add(const QString& name, Factory factory);
    void remove(const QString& name);
    bool contains(const QString& name) const;
    std::shared_ptr<Provider> find(const QString& name) const;  // throws 3706
    // Registers the built-in providers under their default names.
    void reset();
    // Keeps only these names (of those registered now).
    void keepOnly(const std::vector<QString>& names);

private:
    ProviderRegistry();
    std::map<QString, Factory> m_factories;  // keys upper case
};

// Parses "key=value;..." as OLE DB does: blanks around keys ignored, keys
// case-insensitive (returned lower case), values kept as written.
ADODB_EXPORT ConnectionProperties parseConnectionString(const QString& text);

}  // namespace adodb
