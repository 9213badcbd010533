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

bool TransferTable(CopyForm& form, int32_t& totRecord, const QString& tableName, int32_t expectedRows,
                   const QString& filter)
{
    const QString name = automation::vbTrim(tableName);
    RowErrors errors(QStringLiteral("Trasferimento tabella ") + tableName);
    std::unique_ptr<Recordset> source;
    std::unique_ptr<Recordset> destination;
    int32_t tableRows = 0;
    const bool windowed = g_copyStores == CopyStores::Windowed;
    CommitWindow window(form, tableRows, totRecord);
    if (windowed)
        errors.setBeforePrompt([&] { window.beforePrompt(destination.get()); });
    const auto from = [&]() -> Recordset* { return windowed ? window.source(source.get()) : source.get(); };

    CopyStep step = CopyStep::SourceStatement;
    while (step != CopyStep::Return) {
        CopyStep next = transition(step).next;
        StepOutcome outcome = StepOutcome::Done;
        try {
        switch (step) {
        case CopyStep::SourceStatement:
            outcome = errors.attempt([&] {
                if (!Module1::cnAccess)
                    throw automation::RuntimeError(automation::errc::ObjectRequired, QStringLiteral("Object required"));
                source = Module1::cnAccess->Execute(QStringLiteral("select * from ") + name + QLatin1Char(' ') + filter,
                                                    adodb::adOptionUnspecified);
            });
            break;
        case CopyStep::TabMax: outcome = errors.attempt([&] { form.barraTab().setMax(expectedRows); }); break;
        case CopyStep::TabMin: outcome = errors.attempt([&] { form.barraTab().setMin(0); }); break;
        case CopyStep::TabValue: outcome = errors.attempt([&] { form.barraTab().setValue(0); }); break;
        case CopyStep::DestinationOpen:
            outcome = errors.attempt([&] {
                destination = std::make_unique<Recordset>();
                destination->Open(QStringLiteral("select * from ") + name, Module1::cnSql.get(), adodb::adOpenStatic,
                                  windowed ? adodb::adLockBatchOptimistic : adodb::adLockOptimistic,
                                  adodb::adOptionUnspecified);
            });
            break;
        case CopyStep::EndOfRowsTest:
            outcome = errors.attempt([&] {
                if ((from() ? *from() : open(source)).Eof())
                    next = CopyStep::FinishTab;
            });
            if (windowed && outcome == StepOutcome::Done && next == CopyStep::FinishTab)
                window.commit(destination.get());  // the table ends
            else if (windowed && outcome != StepOutcome::Abort)
                window.rowBegins(source.get(), destination.get(), outcome == StepOutcome::Done);
            break;
        case CopyStep::Add:
            outcome = errors.attempt([&] {
                if (windowed && destination)
                    window.beforeAdd(*destination);
                open(destination).AddNew();
            });
            break;
        case CopyStep::Columns:
            switch (applyColumnRule(from(), destination.get(), errors)) {
            case RuleOutcome::Completed: break;
            case RuleOutcome::Integrity: outcome = StepOutcome::Integrity; break;
            case RuleOutcome::Abort: outcome = StepOutcome::Abort; break;
            }
            break;
        case CopyStep::Store:
            outcome = errors.attempt([&] {
                if (windowed && destination && window.alreadyStored()) {
                    destination->CancelUpdate();  // stored before the window went back
                    return;
                }
                if (windowed && destination)
                    window.beforeStore(*destination);
                open(destination).Update();
            });
            break;
        case CopyStep::Counters:
            ++tableRows;
            ++totRecord;
            if (tableRows % 200 != 0)
                next = CopyStep::Events;
            else if (windowed && window.send(destination.get()))
                next = CopyStep::Events;  // the progress is shown once the window is confirmed
            break;
        case CopyStep::TabProgress: outcome = errors.attempt([&] { form.barraTab().setValue(tableRows); }); break;
        case CopyStep::TotalProgress: outcome = errors.attempt([&] { form.barraTrasf().setValue(totRecord); }); break;
        case CopyStep::Repaint: outcome = errors.attempt([&] { form.refresh(); }); break;
        case CopyStep::Events: win::doEvents(); break;
        case CopyStep::Move:
            if (windowed && !window.moveOn())
                break;
            outcome = errors.attempt([&] {
                open(source).MoveNext();
                if (windowed)
                    window.sourceMoved();
            });
            break;
        case CopyStep::FinishTab:
            outcome = errors.attempt([&] { form.barraTab().setValue(form.barraTab().max()); });
            break;
        case CopyStep::FinishTotal: outcome = errors.attempt([&] { form.barraTrasf().setValue(totRecord); }); break;
        case CopyStep::Return: break;
        }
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
            break;
        case StepOutcome::Abort: return false;
        case StepOutcome::Integrity:
            // The refused row is dropped; an error here reaches the caller.
            open(destination).CancelUpdate();
            step = CopyStep::Counters;
            break;
        }
    }
    // Ignore anywhere, in the column rule too, marks the table as failed.
    return !errors.ignored();
}

}  // namespace fennoch
