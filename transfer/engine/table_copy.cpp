#include "table_copy.h"

#include "column_rule.h"
#include "commit_window.h"
#include "module1.h"

#include "automation/vb_strings.h"
#include "win/system.h"

#include <memory>

namespace fennoch {

using adodb::Recordset;

namespace {

// Where each step goes when it succeeds (`next`) and when the user ignores
// its error (`onIgnore`). The end-of-rows test branches on its result; the
// tile progress steps run only on every 200th row.
struct CopyTransition {
    CopyStep step;
    CopyStep next;
    CopyStep onIgnore;
};

constexpr CopyTransition kCopySteps[] = {
    {CopyStep::SourceStatement, CopyStep::TabMax, CopyStep::TabMax},
    {CopyStep::TabMax, CopyStep::TabMin, CopyStep::TabMin},
    {CopyStep::TabMin, CopyStep::TabValue, CopyStep::TabValue},
    {CopyStep::TabValue, CopyStep::DestinationOpen, CopyStep::DestinationOpen},
    {CopyStep::DestinationOpen, CopyStep::EndOfRowsTest, CopyStep::EndOfRowsTest},
    {CopyStep::EndOfRowsTest, CopyStep::Add, CopyStep::Add},  // past the last row: FinishTab
    {CopyStep::Add, CopyStep::Columns, CopyStep::Columns},
    {CopyStep::Columns, CopyStep::Store, CopyStep::Store},
    {CopyStep::Store, CopyStep::Counters, CopyStep::Counters},  // the row not stored is not cancelled
    {CopyStep::Counters, CopyStep::TabProgress, CopyStep::TabProgress},  // not a multiple of 200: Events
    {CopyStep::TabProgress, CopyStep::TotalProgress, CopyStep::TotalProgress},
    {CopyStep::TotalProgress, CopyStep::Repaint, CopyStep::Repaint},
    {CopyStep::Repaint, CopyStep::Events, CopyStep::Events},
    {CopyStep::Events, CopyStep::Move, CopyStep::Move},
    {CopyStep::Move, CopyStep::EndOfRowsTest, CopyStep::EndOfRowsTest},
    {CopyStep::FinishTab, CopyStep::FinishTotal, CopyStep::FinishTotal},
    {CopyStep::FinishTotal, CopyStep::Return, CopyStep::Return},
};

const CopyTransition& transition(CopyStep step)
{
    for (const auto& t : kCopySteps)
        if (t.step == step)
            return t;
    return kCopySteps[0];
}

Recordset& open(const std::unique_ptr<Recordset>& rs)
{
    if (!rs)
        throw automation::RuntimeError(automation::errc::ObjectClosed,
                                       QStringLiteral("Operation is not allowed when the object is closed."));
    return *rs;
}

CopyStores g_copyStores = CopyStores::Windowed;

}  // namespace

CopyStores copyStores()
{
    return g_copyStores;
}

void setCopyStores(CopyStores stores)
{
    g_copyStores = stores;
}

namespace {

// One table's copy: the state its steps share, and one member per phase of
// the steps (the source, the table's progress bar, the destination, a row,
// the counters after a row, the finish). `run` walks the steps.
class TableCopy {
public:
    TableCopy(CopyForm& form, int32_t& totRecord, const QString& tableName, int32_t expectedRows,
              const QString& filter)
        : m_form(form), m_totRecord(totRecord), m_name(automation::vbTrim(tableName)), m_expectedRows(expectedRows),
          m_filter(filter), m_errors(QStringLiteral("Trasferimento tabella ") + tableName),
          m_window(form, m_tableRows, totRecord)
    {
        if (m_windowed)
            m_errors.setBeforePrompt([this] { m_window.beforePrompt(m_destination.get()); });
    }

    bool run();

private:
    Recordset* from() { return m_windowed ? m_window.source(m_source.get()) : m_source.get(); }

    StepOutcome openSource();
    StepOutcome resetTabProgress(CopyStep step);
    StepOutcome openDestination();
    StepOutcome copyRow(CopyStep step, CopyStep& next);
    StepOutcome afterRow(CopyStep step, CopyStep& next);
    StepOutcome finish(CopyStep step);
    StepOutcome perform(CopyStep step, CopyStep& next);

    CopyForm& m_form;
    int32_t& m_totRecord;
    const QString m_name;
    const int32_t m_expectedRows;
    const QString m_filter;
    RowErrors m_errors;
    std::unique_ptr<Recordset> m_source;
    std::unique_ptr<Recordset> m_destination;
    int32_t m_tableRows = 0;
    const bool m_windowed = g_copyStores == CopyStores::Windowed;
    CommitWindow m_window;
};

StepOutcome TableCopy::openSource()
{
    return m_errors.attempt([&] {
        if (!Module1::cnAccess)
            throw automation::RuntimeError(automation::errc::ObjectRequired, QStringLiteral("Object required"));
        m_source = Module1::cnAccess->Execute(QStringLiteral("select * from ") + m_name + QLatin1Char(' ') + m_filter,
                                              adodb::adOptionUnspecified);
    });
}

StepOutcome TableCopy::resetTabProgress(CopyStep step)
{
    switch (step) {
    case CopyStep::TabMax: return m_errors.attempt([&] { m_form.barraTab().setMax(m_expectedRows); });
    case CopyStep::TabMin: return m_errors.attempt([&] { m_form.barraTab().setMin(0); });
    default: return m_errors.attempt([&] { m_form.barraTab().setValue(0); });
    }
}

StepOutcome TableCopy::openDestination()
{
    return m_errors.attempt([&] {
        m_destination = std::make_unique<Recordset>();
        m_destination->Open(QStringLiteral("select * from ") + m_name, Module1::cnSql.get(), adodb::adOpenStatic,
                            m_windowed ? adodb::adLockBatchOptimistic : adodb::adLockOptimistic,
                            adodb::adOptionUnspecified);
    });
}

// The end-of-rows test, AddNew, the column rule and Update, with the commit
// window told where each row begins and where the table ends.
StepOutcome TableCopy::copyRow(CopyStep step, CopyStep& next)
{
    StepOutcome outcome = StepOutcome::Done;
    switch (step) {
    case CopyStep::EndOfRowsTest:
        outcome = m_errors.attempt([&] {
            if ((from() ? *from() : open(m_source)).Eof())
                next = CopyStep::FinishTab;
        });
        if (m_windowed && outcome == StepOutcome::Done && next == CopyStep::FinishTab)
            m_window.commit(m_destination.get());  // the table ends
        else if (m_windowed && outcome != StepOutcome::Abort)
            m_window.rowBegins(m_source.get(), m_destination.get(), outcome == StepOutcome::Done);
        break;
    case CopyStep::Add:
        outcome = m_errors.attempt([&] {
            if (m_windowed && m_destination)
                m_window.beforeAdd(*m_destination);
            open(m_destination).AddNew();
        });
        break;
    case CopyStep::Columns:
        switch (applyColumnRule(from(), m_destination.get(), m_errors)) {
        case RuleOutcome::Completed: break;
        case RuleOutcome::Integrity: outcome = StepOutcome::Integrity; break;
        case RuleOutcome::Abort: outcome = StepOutcome::Abort; break;
        }
        break;
    default:  // Store
        outcome = m_errors.attempt([&] {
            if (m_windowed && m_destination && m_window.alreadyStored()) {
                m_destination->CancelUpdate();  // stored before the window went back
                return;
            }
            if (m_windowed && m_destination)
                m_window.beforeStore(*m_destination);
            open(m_destination).Update();
        });
        break;
    }
    return outcome;
}

// The counters, every 200th row's progress, the events and the move to the
// next source row.
StepOutcome TableCopy::afterRow(CopyStep step, CopyStep& next)
{
    switch (step) {
    case CopyStep::Counters:
        ++m_tableRows;
        ++m_totRecord;
        if (m_tableRows % 200 != 0)
            next = CopyStep::Events;
        else if (m_windowed && m_window.send(m_destination.get()))
            next = CopyStep::Events;  // the progress is shown once the window is confirmed
        return StepOutcome::Done;
    case CopyStep::TabProgress: return m_errors.attempt([&] { m_form.barraTab().setValue(m_tableRows); });
    case CopyStep::TotalProgress: return m_errors.attempt([&] { m_form.barraTrasf().setValue(m_totRecord); });
    case CopyStep::Repaint: return m_errors.attempt([&] { m_form.refresh(); });
    case CopyStep::Events: win::doEvents(); return StepOutcome::Done;
    default:  // Move
        if (m_windowed && !m_window.moveOn())
            return StepOutcome::Done;
        return m_errors.attempt([&] {
            open(m_source).MoveNext();
            if (m_windowed)
                m_window.sourceMoved();
        });
    }
}

StepOutcome TableCopy::finish(CopyStep step)
{
    if (step == CopyStep::FinishTab)
        return m_errors.attempt([&] { m_form.barraTab().setValue(m_form.barraTab().max()); });
    return m_errors.attempt([&] { m_form.barraTrasf().setValue(m_totRecord); });
}

StepOutcome TableCopy::perform(CopyStep step, CopyStep& next)
{
    switch (step) {
    case CopyStep::SourceStatement: return openSource();
    case CopyStep::TabMax:
    case CopyStep::TabMin:
    case CopyStep::TabValue: return resetTabProgress(step);
    case CopyStep::DestinationOpen: return openDestination();
    case CopyStep::EndOfRowsTest:
    case CopyStep::Add:
    case CopyStep::Columns:
    case CopyStep::Store: return copyRow(step, next);
    case CopyStep::Counters:
    case CopyStep::TabProgress:
    case CopyStep::TotalProgress:
    case CopyStep::Repaint:
    case CopyStep::Events:
    case CopyStep::Move: return afterRow(step, next);
    case CopyStep::FinishTab:
    case CopyStep::FinishTotal: return finish(step);
    case CopyStep::Return: break;
    }
    return StepOutcome::Done;
}

bool TableCopy::run()
{
    CopyStep step = CopyStep::SourceStatement;
    while (step != CopyStep::Return) {
        CopyStep next = transition(step).next;
        StepOutcome outcome = StepOutcome::Done;
        try {
            outcome = perform(step, next);
        } catch (const CommitWindow::Replay&) {
            // A row of the window was refused: its rows are copied again from the first.
            step = CopyStep::EndOfRowsTest;
            continue;
        } catch (const CommitWindow::GoBack& back) {
            // A deferred progress failed: it is shown again where it was due.
            step = back.step;
            continue;
        }

        switch (outcome) {
        case StepOutcome::Done: step = next; break;
        case StepOutcome::Ignore: step = transition(step).onIgnore; break;
        case StepOutcome::Abort: return false;
        case StepOutcome::Integrity:
            // The refused row is dropped; an error here reaches the caller.
            open(m_destination).CancelUpdate();
            step = CopyStep::Counters;
            break;
        }
    }
    // Ignore anywhere, in the column rule too, marks the table as failed.
    return !m_errors.ignored();
}

}  // namespace

bool TransferTable(CopyForm& form, int32_t& totRecord, const QString& tableName, int32_t expectedRows,
                   const QString& filter)
{
    return TableCopy(form, totRecord, tableName, expectedRows, filter).run();
}

}  // namespace fennoch
