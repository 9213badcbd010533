#include "table_loader.h"

#include "install_log.h"
#include "module_state.h"

#include "../log_category.h"

#include "automation/resume_next.h"
#include "automation/vb_strings.h"

#include "adodb/errors.h"
#include "adodb/recordset.h"
#include "automation/runtime_error.h"
#include "win/msgbox.h"
#include "win/system.h"

namespace dunvale {

using automation::RuntimeError;

namespace {

enum class TableOutcome { Loaded, Failed, ConnectionLost };

bool connectionLost(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeError& e) {
        return adodb::isConnectionLost(e);
    } catch (...) {
        return false;
    }
}

// The text a load failure reports, whatever was thrown.
QString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RuntimeError& e) {
        return e.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

// The rows stream to the server as one bulk load (COPY) while the file is
// read on: the table's load is one transaction that fails whole, so a row
// refused anywhere fails the table as it would at its own Update, and the
// server's error names the row.
void copyRows(TableLoadForm& form, adodb::Recordset& source, adodb::Recordset& dest, bool skipFirstField)
{
    const int first = skipFirstField ? 1 : 0;
    dest.setStreamedAppend(true);
    try {
        while (!source.Eof()) {
            dest.AddNew();
            adodb::Fields& from = source.Fields();
            adodb::Fields& to = dest.Fields();
            const int count = from.Count();
            for (int i = first; i < count; ++i)
                to.Item(i).setValue(from.Item(i).Value());
            dest.Update();
            form.setProgressValue(form.progressValue() + 1);
            win::doEvents();
            source.MoveNext();
        }
        dest.UpdateBatch();
    } catch (...) {
        // The table's transaction is rolled back: the rows sent are dropped.
        automation::ResumeNext(lcInstaller(), "LoadTableFromXml").step([&] { dest.CancelBatch(); });
        throw;
    }
}

}  // namespace

QString dataFilePath(const QString& key)
{
    return Global::programDirectory() + QStringLiteral("/TABSTD/") + key + QStringLiteral(".XML");
}

namespace {

// One table's load. Its delete and all its rows form one transaction, so a
// table that fails keeps exactly the rows it held before.
TableOutcome loadTable(TableLoadForm& form, adodb::Connection* conn, const QString& path, bool deleteExisting,
                       const QString& table, bool skipFirstField)
{
    int errorCount = 0;
    bool inTransaction = false;
    std::exception_ptr failure;
    try {
        if (!conn)
            throw RuntimeError(91, QStringLiteral("Object variable or With block variable not set"));
        if (conn->State() != adodb::adStateOpen)
            conn->Open();

        form.setStatusText(QStringLiteral("Installazione tabella ") + automation::vbTrim(table).left(4) +
                           QStringLiteral(" in corso ..."));
        Global::WriteLog(QStringLiteral("Installazione tabella ") + table, 1);
        form.refresh();

        // Read forward as the rows go: memory does not grow with the file.
        adodb::Recordset source;
        source.Open(path, nullptr, adodb::adOpenForwardOnly);
        form.setProgressValue(0);
        const long records = source.RecordCount();
        if (records == 0)
            return TableOutcome::Loaded;  // nothing to load, and nothing deleted

        conn->BeginTrans();
        inTransaction = true;
        if (deleteExisting)
            conn->Execute(QStringLiteral("Delete from ") + table);
        form.setProgressMax(double(records));
        Global::WriteLog(QStringLiteral("Record da elaborare : ") + QString::number(records), 1);

        adodb::Recordset dest;
        dest.Open(QStringLiteral("Select * from ") + automation::vbTrim(table), conn, adodb::adOpenStatic,
                  adodb::adLockBatchOptimistic);
        copyRows(form, source, dest, skipFirstField);
        dest.Close();
        source.Close();
        conn->CommitTrans();
        inTransaction = false;

        Global::WriteLog(QStringLiteral("Tabella ") + table + QStringLiteral(" installata correttamente"), 1);
        return TableOutcome::Loaded;
    } catch (...) {
        failure = std::current_exception();
    }

    if (inTransaction) {
        // On a lost connection the server has rolled back already.
        automation::ResumeNext(lcInstaller(), "LoadTableFromXml").step([&] { conn->RollbackTrans(); });
    }
    const QString description = describe(failure);
    win::MsgBox(QStringLiteral("Tabella ") + table + QLatin1Char('\n') + description, win::vbOKOnly);
    ++errorCount;
    Global::WriteLog(QStringLiteral("*** Errore :  ") + description, 1);
    Global::WriteLog(QStringLiteral("*** N° Errori occorsi : ") + QString::number(errorCount), 1);
    Global::WriteLog(QStringLiteral("*** Tabella ") + table + QStringLiteral(" installata con anomalie. "), 1);
    return connectionLost(failure) ? TableOutcome::ConnectionLost : TableOutcome::Failed;
}

}  // namespace

bool LoadTableFromXml(TableLoadForm& form, adodb::Connection* conn, const QString& path, bool deleteExisting,
                      const QString& table, bool skipFirstField)
{
    return loadTable(form, conn, path, deleteExisting, table, skipFirstField) == TableOutcome::Loaded;
}

bool InstallTableList(TableLoadForm& form, TableListTarget& list, adodb::Connection* conn, bool deleteExisting)
{
    form.setProgressVisible(true);
    form.setStatusVisible(true);
    form.setBusyPointer(true);
    list.setStartButtonEnabled(false);

    bool listResult = true;
    for (int item = 0; item < list.itemCount(); ++item) {
        list.setItemIcon(item, QStringLiteral("RUN"));
        list.setItemStatus(item, TableStatus::Running);
        const QString key = list.itemKey(item);
        const QString path = dataFilePath(key);
        list.ensureItemVisible(item);

        // Each item starts as failed: a key without a table installs nothing
        // and must not inherit the previous item's success.
        TableOutcome outcome = TableOutcome::Failed;
        if (const auto mapping = lookupTable(key)) {
            outcome = loadTable(form, conn, path, deleteExisting, mapping->table, mapping->skipFirstField);
        } else {
            Global::WriteLog(QStringLiteral("*** Nessuna tabella prevista per la voce ") + key, 1);
        }
        const bool itemResult = outcome == TableOutcome::Loaded;

        list.setItemIcon(item, itemResult ? QStringLiteral("OK") : QStringLiteral("NO"));
        list.setItemStatus(item, itemResult ? TableStatus::Done : TableStatus::Failed);
        listResult = listResult && itemResult;

        // Without the connection no later table can load: the one box shown
        // is enough, and the tables not attempted are marked failed.
        if (outcome == TableOutcome::ConnectionLost) {
            for (int rest = item + 1; rest < list.itemCount(); ++rest) {
                list.setItemIcon(rest, QStringLiteral("NO"));
                list.setItemStatus(rest, TableStatus::Failed);
            }
            break;
        }
    }

    form.setProgressMin(0);
    form.setProgressValue(0);
    form.setProgressVisible(false);
    form.setStatusVisible(false);
    // The last table may have left the connection closed (a failed reopen).
    if (conn && conn->State() == adodb::adStateOpen)
        automation::ResumeNext(lcInstaller(), "InstallTableList").step([&] { conn->Close(); });
    form.setBusyPointer(false);
    return listResult;
}

}  // namespace dunvale
