#pragma once
// The installer's table loader: copies the rows of the shipped data files
// (ADO persisted-XML recordsets in TABSTD beside the program) into the
// product's tables, row by row and field by field by position, showing its
// progress on the wizard window through the narrow interfaces below.
#include "table_map.h"

#include "progress_view.h"

#include "adodb/connection.h"

#include <QString>

namespace dunvale {

// Status texts of a table-list item.
namespace TableStatus {
inline const QString Waiting = QStringLiteral("Installazione da eseguire ... ");
inline const QString Running = QStringLiteral("Installazione in corso ....");
inline const QString Done = QStringLiteral("Installazione eseguita correttamente");
inline const QString Failed = QStringLiteral("Installazione terminata in modo anomalo");
}  // namespace TableStatus

// What the loader writes on the window beyond the progress: the bar's and
// the label's visibility, the bar's minimum and the mouse pointer.
class TableLoadForm : public virtual ProgressView {
public:
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMin(double min) = 0;
    virtual void setStatusVisible(bool visible) = 0;
    virtual void setBusyPointer(bool busy) = 0;  // hourglass while true
};

// One table list being loaded (LwTab or LwTab2) and the button that started it.
class TableListTarget {
public:
    virtual ~TableListTarget() = default;
    virtual int itemCount() const = 0;
    virtual QString itemKey(int item) const = 0;
    virtual void setItemIcon(int item, const QString& imageKey) = 0;
    virtual void setItemStatus(int item, const QString& text) = 0;
    virtual void ensureItemVisible(int item) = 0;
    virtual void setStartButtonEnabled(bool enabled) = 0;
};

// The data file of a list item: <program directory>/TABSTD/<key>.XML.
QString dataFilePath(const QString& key);

// Loads every item of the list in order through `conn` (reopened per table
// when closed; may be null, which fails each table) and closes `conn` at the
// end. True when every table loaded. The starting button stays disabled. A
// lost connection ends the list at the table that met it: the tables after
// it are marked failed without being attempted.
bool InstallTableList(TableLoadForm& form, TableListTarget& list, adodb::Connection* conn, bool deleteExisting);

// Copies one data file into one table: its delete and all its rows in one
// transaction. With `skipFirstField` the first field of each row is neither
// read nor written (the server generates it). Every failure rolls the table
// back to the rows it held before, shows a message box naming the table and
// the error, writes three log lines and returns false.
bool LoadTableFromXml(TableLoadForm& form, adodb::Connection* conn, const QString& path, bool deleteExisting,
                      const QString& table, bool skipFirstField);

}  // namespace dunvale
