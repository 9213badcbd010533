#pragma once
// ADO's Recordset over a provider's row source.
//
// A recordset opened on a connection learns its columns at Open and reads
// rows only when they are first needed: one opened to append rows costs the
// same whatever the table holds. Its rows sit in a row cache (row_cache.h)
// that the cursor and an item model read by position without moving one
// another. A forward-only cursor streams (it keeps only the current row); a
// static cursor (any other cursor type) keeps the rows it has read, so that
// it moves both ways, knows its RecordCount and gives bookmarks. Rows added
// before any row was read are not kept beyond the current row: the first
// read finds them among the source's rows. A recordset opened on a file
// path without a connection reads ADO's persisted XML format (static,
// read-only).
//
// BOF and EOF follow ADO: both True on an empty recordset; MovePrevious from
// the first row gives BOF, MoveNext from the last EOF; moving on from BOF or
// EOF, and reading fields there, raise 3021. After Delete the deleted row
// stays current (without fields) until the cursor moves.
#include "adodb/adodb_export.h"
#include "field.h"
#include "provider.h"
#include "row_cache.h"

#include <memory>
#include <vector>

namespace adodb {

class Command;
class Connection;

// Told about rows changed through a recordset (Update, AddNew + Update,
// Delete) and about all of its rows being replaced (Open, Requery, Close).
// Positions are the row cache's; the "about to" notices come while the rows
// are still as they were.
class ADODB_EXPORT RowObserver {
public:
    virtual ~RowObserver() = default;
    virtual void rowsAdded(long first, long count) = 0;
    virtual void rowsChanged(long first, long count) = 0;
    virtual void rowsAboutToBeDeleted(long first, long count) = 0;
    virtual void rowsDeleted(long first, long count) = 0;
    virtual void rowsAboutToBeReset() = 0;
    virtual void rowsReset() = 0;
    // The recordset is being destroyed; the observer must forget it.
    virtual void recordsetDestroyed() = 0;
};

enum BookmarkEnum { adBookmarkCurrent = 0, adBookmarkFirst = 1, adBookmarkLast = 2 };
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };

class ADODB_EXPORT Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Source is a statement on `connection`, or with no connection the path
    // of a persisted-XML file.
    void Open(const QString& source, Connection* activeConnection = nullptr,
              CursorTypeEnum cursorType = adOpenUnspecified, LockTypeEnum lockType = adLockUnspecified,
              long options = adOptionUnspecified);
    // The command's statement with its parameters bound, on its connection.
    void Open(Command& command, CursorTypeEnum cursorType = adOpenUnspecified,
              LockTypeEnum lockType = adLockUnspecified);
    void Close();
    ObjectStateEnum State() const { return m_open ? adStateOpen : adStateClosed; }

    // EOF is a C macro, hence Eof/Bof.
    bool Eof();
    bool Bof();
    // Rows of the recordset (-1 for a forward-only cursor).
    long RecordCount();
    // One-based position of the current row; adPosBOF, adPosEOF, or
    // adPosUnknown on a deleted row. Setting it needs a static cursor and a
    // position from 1 to RecordCount (else 3001).
    long AbsolutePosition();
    void setAbsolutePosition(long position);
    // The current row's identity, a Double that compares equal only for
    // the same row; setting it makes that row current (3001 for a deleted
    // row or a value that is not a bookmark of this recordset).
    automation::Variant Bookmark();
    void setBookmark(const automation::Variant& bookmark);

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Moves `numRecords` rows from `start`: Empty or adBookmarkCurrent (a
    // Long) the current row, adBookmarkFirst / adBookmarkLast, or a
    // bookmark. Beyond the rows the cursor stops at BOF or EOF.
    void Move(long numRecords, const automation::Variant& start = automation::Variant());
    // Runs the source again. The cursor stays on the row at the same
    // position, or the last row when there are fewer (the rows are counted
    // first); from BOF or EOF it goes to the first row.
    void Requery();

    // ADO's Sort: field names separated by commas, each optionally followed
    // by ASC or DESC (sort_order.h). The source sorts where it can (its
    // query runs again with an ORDER BY: texts in the server's own order),
    // else the recordset sorts the rows it reads (texts without case); Null
    // comes first ascending, last descending. The rows are read again in
    // that order and the cursor stands on the first row (bookmarks taken
    // before do not survive); Requery keeps the order; "" gives back the
    // source's own. Set on a closed recordset, it is kept for the next Open.
    // Raises 3265 for a name that is not a field, 3001 for an item without a
    // name, 3251 on a forward-only cursor; a sort the source refuses raises
    // its error and leaves the order as it was. Setting the order in force
    // again only goes to the first row.
    QString Sort() const { return m_sort; }
    void setSort(const QString& criteria);
    // The fields of the order in force while open (none: the source's own).
    const std::vector<SortField>& sortFields() const { return m_sortFields; }
    // The same with the fields by position (3265 for a position that is
    // not a field).
    void sortBy(const std::vector<SortField>& fields);

    // A row being added or edited is stored first, as ADO does, unless its
    // own Update was refused: that row is dropped, so that none of its
    // values reaches the new one.
    void AddNew();
    // On failure the row stays being added or edited (for CancelUpdate or
    // another Update).
    void Update();
    void CancelUpdate();

    // Batch updating (batch-optimistic locking): Update keeps a new row
    // pending instead of storing it; UpdateBatch stores the pending rows
    // together, sent at once and committed together. When one of them fails,
    // none of them is kept at first: the rows before it are stored again and
    // leave the pending rows, the failing row and those after it stay pending
    // (PendingRecords says how many), and its error is raised. A lost
    // connection leaves every row pending. Providers that cannot store rows
    // together store each at its Update. Pending rows join the recordset's
    // rows when stored. Close stores them first; destroying the recordset
    // stores them too, as far as they go.
    void UpdateBatch();
    // UpdateBatch in two halves: SendBatch hands the pending rows to the
    // server and returns at once; they stay apart (SentRecords) until
    // AwaitBatch, which waits for them as UpdateBatch does (a refused row:
    // the rows before it stored, it and those after it pending again ahead
    // of the rows updated meanwhile, its error raised). Rows updated in
    // between are pending as usual. UpdateBatch, CancelBatch (sent rows
    // cannot be called back), Close and destroying the recordset wait first.
    // Nothing else may use the connection in between.
    void SendBatch();
    void AwaitBatch();
    long SentRecords() const { return static_cast<long>(m_sent.size()); }
    void CancelBatch();
    long PendingRecords() const { return static_cast<long>(m_pending.size()) + m_streamed; }
    // With batch-optimistic locking: false makes Update store at once (after
    // the pending rows), as with optimistic locking. True by default.
    void setBatchUpdates(bool deferred) { m_batchUpdates = deferred; }
    bool batchUpdates() const { return m_batchUpdates; }
    // With batch-optimistic locking and a provider that streams rows (a
    // bulk load, RowStore::streamRow): true makes Update send each new row
    // at once into one stream that the server stores as it reads, instead of
    // keeping it pending. The recordset keeps none of those rows and shows
    // no value the server generates for them; they count as pending until
    // UpdateBatch, which ends the stream: all of them stored, or none and the
    // first refused row's error raised (a refusal may come at an earlier
    // Update already). CancelBatch drops them. Elsewhere it changes nothing.
    void setStreamedAppend(bool streamed) { m_streamedAppend = streamed; }
    // Deletes the current row at the source; a pending AddNew is only
    // discarded, a pending edit dropped first.
    void Delete();
    EditModeEnum EditMode() const { return m_editMode; }

    adodb::Fields& Fields();
    Field& Fields(int index) { return Fields().Item(index); }
    Field& Fields(const QString& name) { return Fields().Item(name); }

    CursorTypeEnum CursorType() const { return m_cursorType; }
    LockTypeEnum LockType() const { return m_lockType; }

    // Wraps a stream the caller already has (Connection::Execute).
    void openStream(std::unique_ptr<RowStream> stream, CursorTypeEnum cursor);

    // The rows of an open static recordset, read from the source as they
    // are asked for; null for a closed or forward-only one. Reading them
    // does not move the cursor.
    RowCache* rows();
    const std::vector<ColumnInfo>& columns() const { return m_columns; }

    void addObserver(RowObserver* observer);
    void removeObserver(RowObserver* observer);

private:
    friend class Field;
    friend class adodb::Fields;

    // Where the cursor stands. Row: on the row at m_index, or at EOF when
    // there is none there (rows are read only when asked about). Deleted:
    // on a deleted row; the next one is at m_index (-1 for a row that was
    // never in the cache). Added: on a row added before the cache started.
    enum class Place { Bof, Row, Eof, Deleted, Added };

    const ColumnInfo& column(int index) const;
    Variant value(int index);
    void setValue(int index, const Variant& value);
    void ensureOpen() const;
    void ensureScrollable(const char* feature) const;
    void finishEdit();
    // Runs the store of the row being edited, noting whether it was refused.
    template <typename Store>
    void storeEdit(Store store);
    // Adds a stored new row to the recordset's rows and makes it current.
    void addStored(Row row);
    RowCache& cache();
    // The rows in the source's own order, and in the order of m_sortFields.
    std::unique_ptr<RowCache> sourceCache();
    std::unique_ptr<RowCache> sortedCache();
    void applySort(std::vector<SortField> fields, QString criteria);
    bool cacheStarted() const { return m_cache != nullptr; }
    void resetCache();
    void adopt(OpenedSource opened, std::shared_ptr<Session> session, CursorTypeEnum cursorType,
               LockTypeEnum lockType);
    // Settles an Added place once the cache runs: the added row is the last one.
    void settleAdded();
    const Row* currentRow();
    bool onRow() { return currentRow() != nullptr; }
    void moveTo(long index);
    template <typename Notice>
    void notify(Notice notice);

    bool m_open = false;
    CursorTypeEnum m_cursorType = adOpenForwardOnly;
    LockTypeEnum m_lockType = adLockReadOnly;
    std::vector<ColumnInfo> m_columns;
    std::function<std::unique_ptr<RowStream>()> m_rowFactory;
    std::function<std::unique_ptr<RowPages>()> m_pageFactory;
    std::function<std::unique_ptr<RowPages>(const std::vector<SortField>&)> m_sortedFactory;
    QString m_sort;                       // the Sort criteria as set
    std::vector<SortField> m_sortFields;  // what they stand for while open
    std::unique_ptr<RowStream> m_givenStream;  // openStream's, until the cache takes it
    std::unique_ptr<RowStore> m_store;
    std::shared_ptr<Session> m_session;  // keeps the connection's session alive
    std::unique_ptr<RowCache> m_cache;

    Place m_place = Place::Row;
    long m_index = 0;
    Row m_added;  // the row of an Added place

    EditModeEnum m_editMode = adEditNone;
    bool m_editRefused = false;  // the row's own store failed and it is unchanged since
    Row m_edit;
    std::vector<bool> m_assigned;

    bool m_batchUpdates = true;
    bool m_streamedAppend = false;
    long m_streamed = 0;  // rows sent in the open stream
    std::vector<Row> m_pending;
    std::vector<std::vector<bool>> m_pendingAssigned;
    std::vector<Row> m_sent;  // handed to the server, not yet confirmed
    std::vector<std::vector<bool>> m_sentAssigned;

    std::vector<RowObserver*> m_observers;
    adodb::Fields m_fields{this};
};

}  // namespace adodb
