#include "table_loader.h"

#include "global.h"

#include "automation/vb_strings.h"

#include "adodb/recordset.h"
#include "automation/runtime_error.h"
#include "win/msgbox.h"
#include "win/system.h"

namespace dunvale {

using automation::RuntimeError;

namespace {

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

void copyRows(TableLoadForm& form, adodb::Recordset& source, adodb::Recordset& dest, bool skipFirstField)
{
    const int first = skipFirstField ? 1 : 0;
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
}

}  // namespace

QString dataFilePath(const QString& key)
{
    return Global::programDirectory() + QStringLiteral("/TABSTD/") + key + QStringLiteral(".XML");
}

bool LoadTableFromXml(TableLoadForm& form, adodb::Connection* conn, const QString& path, bool deleteExisting,
                      const QString& table, bool skipFirstField)
{
    int errorCount = 0;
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

        adodb::Recordset source;
        source.Open(path);
        form.setProgressValue(0);
        const long records = source.RecordCount();
        if (records == 0)
            return true;  // nothing to load, and nothing deleted

        if (deleteExisting)
            conn->Execute(QStringLiteral("Delete from ") + table);
        form.setProgressMax(double(records));
        Global::WriteLog(QStringLiteral("Record da elaborare : ") + QString::number(records), 1);

        adodb::Recordset dest;
        dest.Open(QStringLiteral("Select * from ") + automation::vbTrim(table), conn, adodb::adOpenStatic,
                  adodb::adLockOptimistic);
        copyRows(form, source, dest, skipFirstField);
        dest.Close();
        source.Close();

        Global::WriteLog(QStringLiteral("Tabella ") + table + QStringLiteral(" installata correttamente"), 1);
        return true;
    } catch (...) {
        failure = std::current_exception();
    }

    const QString description = describe(failure);
    win::MsgBox(description, win::vbOKOnly);
    ++errorCount;
    Global::WriteLog(QStringLiteral("*** Errore :  ") + description, 1);
    Global::WriteLog(QStringLiteral("*** N° Errori occorsi : ") + QString::number(errorCount), 1);
    Global::WriteLog(QStringLiteral("*** Tabella ") + table + QStringLiteral(" installata con anomalie. "), 1);
    return false;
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
        bool itemResult = false;
        if (const auto mapping = lookupTable(key)) {
            itemResult = LoadTableFromXml(form, conn, path, deleteExisting, mapping->table, mapping->skipFirstField);
        } else {
            Global::WriteLog(QStringLiteral("*** Nessuna tabella prevista per la voce ") + key, 1);
        }

        list.setItemIcon(item, itemResult ? QStringLiteral("OK") : QStringLiteral("NO"));
        list.setItemStatus(item, itemResult ? TableStatus::Done : TableStatus::Failed);
        listResult = listResult && itemResult;
    }

    form.setProgressMin(0);
    form.setProgressValue(0);
    form.setProgressVisible(false);
    form.setStatusVisible(false);
    // The last table may have left the connection closed (a failed reopen).
    if (conn && conn->State() == adodb::adStateOpen) {
        try {
            conn->Close();
        } catch (const RuntimeError&) {
        }
    }
    form.setBusyPointer(false);
    return listResult;
}

}  // namespace dunvale
