#pragma once
// ADO's Recordset over a provider's row source.
//
// A recordset opened on a connection learns its columns at Open and fetches
// rows only when they are first read: one opened to append rows costs the
// same whatever the table holds. Rows appended with AddNew/Update are stored
// at once and not kept beyond the current row. A recordset opened on a file
// path without a connection reads ADO's persisted XML format.
#include "field.h"
#include "provider.h"

#include <map>
#include <memory>

namespace adodb {

class Command;
class Connection;

class Recordset {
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
    // Rows of the source (-1 for a forward-only source).
    long RecordCount();
    // One-based position of the current row; -3 (adPosEOF) past the end.
    long AbsolutePosition();
    void MoveNext();
    void MoveFirst();
    void Requery();

    void AddNew();
    void Update();
    void CancelUpdate();
    EditModeEnum EditMode() const { return m_editMode; }

    adodb::Fields& Fields();
    Field& Fields(int index) { return Fields().Item(index); }
    Field& Fields(const QString& name) { return Fields().Item(name); }

    CursorTypeEnum CursorType() const { return m_cursorType; }
    LockTypeEnum LockType() const { return m_lockType; }

    // Wraps a stream the caller already has (Connection::Execute).
    void openStream(std::unique_ptr<RowStream> stream, CursorTypeEnum cursor);

private:
    friend class Field;
    friend class adodb::Fields;
    const ColumnInfo& column(int index) const;
    Variant value(int index);
    void setValue(int index, const Variant& value);
    void ensureOpen() const;
    bool fetchCurrent();  // makes sure the current row is loaded; false at end
    void startRows();
    void resetState();
    void adopt(OpenedSource opened, CursorTypeEnum cursorType, LockTypeEnum lockType);

    bool m_open = false;
    CursorTypeEnum m_cursorType = adOpenForwardOnly;
    LockTypeEnum m_lockType = adLockReadOnly;
    std::vector<ColumnInfo> m_columns;
    std::function<std::unique_ptr<RowStream>()> m_rowFactory;
    std::unique_ptr<RowStream> m_stream;
    std::unique_ptr<RowStore> m_store;
    std::shared_ptr<Session> m_session;  // keeps the connection's session alive

    // Rows read so far are kept only when the stream cannot rewind and the
    // cursor can move back (static cursors); otherwise only the current one.
    bool m_buffering = false;
    std::vector<Row> m_buffer;
    bool m_streamDone = false;
    bool m_started = false;
    long m_position = 0;  // zero-based index of the current row
    Row m_current;
    bool m_haveCurrent = false;
    long m_appended = 0;  // rows added through this recordset

    EditModeEnum m_editMode = adEditNone;
    Row m_edit;
    std::vector<bool> m_assigned;
    bool m_onAddedRow = false;  // current row is the row last added
    bool m_pastAdded = false;   // moved past the row last added: at the end
    std::map<long, Row> m_updated;  // rows changed by Update, when not buffered

    adodb::Fields m_fields{this};
};

}  // namespace adodb
