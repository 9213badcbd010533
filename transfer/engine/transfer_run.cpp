/*
 * Drives one transfer for the window through RunForm. FillTableList loads the table list, and the
 * start tool leads to StartTransfer. StartTransfer tests both connections, runs a count pass that
 * writes each table's row count and sizes the total progress tool, then runs a copy pass that
 * hands each table to TransferTable and records its result, and finally runs the two merges.
 * m_busy stays set for the whole run, so the window refuses to close and ignores tool clicks. The
 * timer, enabled for the same span, shows the time elapsed since m_start.
 */
#include "transfer_run.h"

#include "merges.h"
#include "module1.h"
#include "table_copy.h"
#include "transfer_list.h"

#include "../log_category.h"

#include "automation/resume_next.h"
#include "automation/runtime_error.h"
#include "automation/vb_strings.h"
#include "win/msgbox.h"
#include "win/system.h"

namespace fennoch {

namespace {

const QString kTitle = QStringLiteral("Trasferimento dati Meridel");

// These are the sub-item indexes used by both passes: the row count, which the count pass writes
// and the copy pass reads back, the status text, and the seconds each table took.
enum SubItem { Count = 1, Status = 2, Seconds = 3 };

}  // namespace

void TransferRun::FillTableList()
{
    TableList& list = m_form.tableList();
    list.clear();
    for (const QString& table : transferTables()) {
        list.addItem(table, table, QStringLiteral("TABELLA"));
        // Only the item whose key equals kFilteredTable gets a tag. It goes on the item just
        // added, at count() - 1, because addItem returns no index. The copy pass trims the tag and
        // passes it to TransferTable as its filter.
        if (table == QStringView(kFilteredTable))
            list.setTag(list.count() - 1, QString::fromUtf16(kFilterTag));
    }
}

void TransferRun::toolClick(const QString& toolKey)
{
    // Any key other than the exact "tbStart" does nothing.
    if (toolKey != QLatin1String("tbStart"))
        return;
    m_form.barraTrasf().setValue(0);
    StartTransfer();
}

// Splits whole seconds by integer division. For example, 3725 gives h = 1, m = (3725 - 3600) / 60
// = 2 and r = 3725 - 3600 - 120 = 5, which reads "1 ore, 2 min, 5 sec".
QString TransferRun::elapsedText(qint64 s)
{
    const qint64 h = s / 3600;
    const qint64 m = (s - 3600 * h) / 60;
    const qint64 r = s - 3600 * h - 60 * m;
    return QStringLiteral("Tempo trascorso : ") + QString::number(h) + QStringLiteral(" ore, ") + QString::number(m) +
           QStringLiteral(" min, ") + QString::number(r) + QStringLiteral(" sec");
}

void TransferRun::timerTick()
{
    // Each step on its own: a failing one is passed over.
    automation::ResumeNext onError(lcTransfer(), "Timer1_Timer");
    onError.step([&] { m_form.setElapsedCaption(elapsedText(m_start.secsTo(m_now()))); });
    onError.step([&] { m_form.refresh(); });
    // Lets pending events run after the repaint.
    win::doEvents();
}

void TransferRun::StartTransfer()
{
    // Any RuntimeError from the connection tests, either pass or the merges ends the run here. The
    // cursor is restored, the error is shown, and the busy flag and timer are cleared. Unlike the
    // success path, the program keeps running afterwards.
    try {
        m_form.setHourglass(true);
        // Set before the connection tests, so a close request or another tool click during them is
        // refused.
        m_busy = true;
        m_start = m_now();
        m_form.setTimerEnabled(true);
        // Both tests run even when the first one fails, so each pane's status label is updated.
        // With closeAfterOpen false, the connections they open stay open for the passes.
        const bool accessOk = m_form.testAccessConnection(false);
        const bool sqlOk = m_form.testSqlConnection(false);
        if (!(accessOk && sqlOk)) {
            m_form.setHourglass(false);
            m_busy = false;
            m_form.setTimerEnabled(false);
            return;
        }
        runPasses();
    } catch (const automation::RuntimeError& e) {
        m_form.setHourglass(false);
        win::MsgBox(e.description(), win::vbCritical | win::vbOKOnly, kTitle);
        m_busy = false;
        m_form.setTimerEnabled(false);
        return;
    }
    m_busy = false;
    m_form.setTimerEnabled(false);
    win::MsgBox(QStringLiteral("Trasferimento dati terminato"), win::vbInformation | win::vbOKOnly, kTitle);
    // Reached only when no RuntimeError escaped; the program ends after the message.
    m_form.endProgram();
}

void TransferRun::runPasses()
{
    TableList& list = m_form.tableList();

    // Count pass: every table counted, whole, before any is copied.
    int32_t total = 0;
    for (int i = 0; i < list.count(); ++i) {
        // The key is trimmed before it goes into the count query. A query that returns no row
        // writes "0" and leaves the icon and status unchanged, and only tables that return a row
        // add to the total.
        const auto rows = Module1::cnAccess->Execute(
            QStringLiteral("Select count(*) as Tot from ") + automation::vbTrim(list.key(i)), adodb::adOptionUnspecified);
        if (rows->Eof()) {
            list.setSubItem(i, Count, QStringLiteral("0"));
        } else {
            // The count is taken as a 32-bit value, and the running int32_t total becomes
            // BarraTrasf's maximum.
            const int32_t n = rows->Fields(QStringLiteral("Tot")).Value().toLong();
            list.setSubItem(i, Count, QString::number(n));
            list.setSubItem(i, Status, QStringLiteral("In pausa..."));
            list.setSmallIcon(i, QStringLiteral("PAUSE"));
            total += n;
        }
        m_form.refresh();
        win::doEvents();
    }

    // m_totRecord is the run-wide row counter that TransferTable advances across all tables. The
    // maximum is set before the minimum and the value, so a value of 0 lies within min..max (a
    // value outside that range raises 380).
    m_totRecord = 0;
    m_form.barraTrasf().setMax(total);
    m_form.barraTrasf().setMin(0);
    m_form.barraTrasf().setValue(0);

    // Copy pass: a failed table does not stop it.
    for (int i = 0; i < list.count(); ++i) {
        const QDateTime started = m_now();
        list.ensureVisible(i);
        list.setSmallIcon(i, QStringLiteral("RUN"));
        list.setSubItem(i, Status, QStringLiteral("In corso..."));
        const QString name = list.key(i);
        // The expected row count is read back from the Count column the count pass wrote, which is
        // "0" when the count query returned no row.
        const int32_t count = automation::Variant::fromString(list.subItem(i, Count)).toLong();
        const QString tag = automation::vbTrim(list.tag(i));
        // A false result marks only this table as failed, and the loop goes on to the next one. An
        // error that TransferTable lets through ends the whole run in StartTransfer's catch.
        const bool ok = TransferTable(m_form, m_totRecord, name, count, tag);
        list.setSmallIcon(i, ok ? QStringLiteral("OK") : QStringLiteral("ERRORE"));
        list.setSubItem(i, Status, ok ? QStringLiteral("Trasferito") : QStringLiteral("Errori"));
        list.setSubItem(i, Seconds, QString::number(started.secsTo(m_now())));
        m_form.refresh();
        win::doEvents();
    }

    // The two merges run only after every table has gone through TransferTable.
    UpsertPdcParmTable();
    UpsertMcTable();
}

}  // namespace fennoch
