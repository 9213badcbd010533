/*
 * Merges the two parameter tables from the Access connection into the SQL Server one, row by row.
 * Merge walks a step table: each step runs through RowErrors::attempt, and `next` starts as the
 * table's successor but a step may override it (end of rows to Return, a found row to Columns).
 * For each source row a fresh parameterized lookup selects the matching destination rows. A new
 * row is added only when none matched; the column rule then writes the row, and Update stores it.
 * Ignore follows onIgnore, Integrity cancels the pending row and goes to Events, and Abort returns
 * at once.
 */
#include "merges.h"

#include "column_rule.h"
#include "module1.h"

#include "adodb/command.h"
#include "automation/vb_strings.h"
#include "win/system.h"

#include <memory>

namespace fennoch {

using adodb::Recordset;

const MergeTable& pdcParmMerge()
{
    // Built once, on the first call; the key columns' order is also the order the lookup's
    // parameters are bound in.
    static const MergeTable m{
        QStringLiteral("ZR26_PDCPARM"),
        QStringLiteral("select * from ZR26_PDCPARM"),
        {QStringLiteral("ZR26_CODICEPDC_ZR04"), QStringLiteral("ZR26_DACONTO"), QStringLiteral("ZR26_ACONTO")},
        QStringLiteral("Trasferimento tabella ZR26_PDCPARM"),
    };
    return m;
}

const MergeTable& mcMerge()
{
    // The ORDER BY fixes the order the source rows are merged in.
    static const MergeTable m{
        QStringLiteral("ZR33_MC"),
        QStringLiteral("select * from ZR33_MC ORDER BY ZR33_TIPO, ZR33_CODICE"),
        {QStringLiteral("ZR33_TIPO"), QStringLiteral("ZR33_CODICE"), QStringLiteral("ZR33_PARAMETRO")},
        QStringLiteral("Trasferimento tabella ZR33_MC"),
    };
    return m;
}

QString lookupStatement(const MergeTable& merge)
{
    QStringList conditions;
    // One trimmed, positional comparison per key column, e.g. "select * from ZR26_PDCPARM WHERE
    // RTRIM(ZR26_CODICEPDC_ZR04) = ? AND RTRIM(ZR26_DACONTO) = ? AND RTRIM(ZR26_ACONTO) = ?".
    for (const QString& column : merge.keyColumns)
        conditions.append(QStringLiteral("RTRIM(") + column + QStringLiteral(") = ?"));
    return QStringLiteral("select * from ") + merge.table + QStringLiteral(" WHERE ") +
           conditions.join(QStringLiteral(" AND "));
}

namespace {

struct MergeTransition {
    MergeStep step;
    MergeStep next;
    MergeStep onIgnore;
};

// Ignore after a failing found test adds a new row; after a failing store
// the row is left as it is and replaced with the next lookup.
constexpr MergeTransition kMergeSteps[] = {
    {MergeStep::SourceStatement, MergeStep::EndOfRowsTest, MergeStep::EndOfRowsTest},
    {MergeStep::EndOfRowsTest, MergeStep::LookupOpen, MergeStep::LookupOpen},  // past the last row: Return
    {MergeStep::LookupOpen, MergeStep::FoundTest, MergeStep::FoundTest},
    {MergeStep::FoundTest, MergeStep::Add, MergeStep::Add},  // found: Columns
    {MergeStep::Add, MergeStep::Columns, MergeStep::Columns},
    {MergeStep::Columns, MergeStep::Store, MergeStep::Store},
    {MergeStep::Store, MergeStep::Events, MergeStep::Events},
    {MergeStep::Events, MergeStep::Move, MergeStep::Move},
    {MergeStep::Move, MergeStep::EndOfRowsTest, MergeStep::EndOfRowsTest},
};

// Linear search of the nine entries; a step not listed yields the first entry.
const MergeTransition& transition(MergeStep step)
{
    for (const auto& t : kMergeSteps)
        if (t.step == step)
            return t;
    return kMergeSteps[0];
}

// Turns a null recordset into a run-time error, so it reaches the same Abort/Retry/Ignore prompt
// as an ADO error: after an ignored SourceStatement, the end-of-rows test fails here and prompts
// again.
template <typename P>
Recordset& open(const P& rs)
{
    if (!rs)
        throw automation::RuntimeError(automation::errc::ObjectClosed,
                                       QStringLiteral("Operation is not allowed when the object is closed."));
    return *rs;
}

// A key as the lookup compares it: trimmed, Null as the empty text, and a
// text with the rule's apostrophe replacement, as the stored key has it.
// The stored key loses only its trailing blanks, as SQL Server compares
// texts: a stored key with leading blanks is another key.
automation::Variant keyValue(Recordset& source, const QString& column)
{
    const automation::Variant v = source.Fields(column).Value();
    if (v.isNull())
        return automation::Variant::fromString(QString());
    return automation::Variant::fromString(withGraveAccents(automation::vbTrim(v.toString())));
}

}  // namespace

void Merge(const MergeTable& merge)
{
    // No before-prompt hook is set, so prompts appear with nothing committed first.
    RowErrors errors(merge.title);
    std::unique_ptr<Recordset> source;
    std::unique_ptr<Recordset> destination;

    MergeStep step = MergeStep::SourceStatement;
    while (step != MergeStep::Return) {
        MergeStep next = transition(step).next;
        StepOutcome outcome = StepOutcome::Done;
        switch (step) {
        case MergeStep::SourceStatement:
            outcome = errors.attempt([&] {
                // A missing Access connection is raised as a run-time error so it is prompted like
                // any other; Retry checks it again.
                if (!Module1::cnAccess)
                    throw automation::RuntimeError(automation::errc::ObjectRequired, QStringLiteral("Object required"));
                source = Module1::cnAccess->Execute(merge.sourceStatement, adodb::adOptionUnspecified);
            });
            break;
        case MergeStep::EndOfRowsTest:
            outcome = errors.attempt([&] {
                if (open(source).Eof())
                    next = MergeStep::Return;
            });
            break;
        case MergeStep::LookupOpen:
            outcome = errors.attempt([&] {
                // Each row gets a new recordset, and assigning it destroys the previous row's.
                destination = std::make_unique<Recordset>();
                adodb::Command lookup;
                lookup.setActiveConnection(Module1::cnSql.get());
                lookup.setCommandText(lookupStatement(merge));
                // One input parameter per key column, appended in keyColumns order to match the
                // statement's placeholders.
                for (const QString& column : merge.keyColumns)
                    lookup.Parameters().Append(adodb::Command::CreateParameter(
                        column, adodb::adVarWChar, adodb::adParamInput, 255, keyValue(open(source), column)));
                destination->Open(lookup, adodb::adOpenStatic, adodb::adLockOptimistic);
            });
            break;
        case MergeStep::FoundTest:
            outcome = errors.attempt([&] {
                // A match skips Add, so Columns and Store write over the first row the lookup
                // returned.
                if (!open(destination).Eof())
                    next = MergeStep::Columns;
            });
            break;
        case MergeStep::Add: outcome = errors.attempt([&] { open(destination).AddNew(); }); break;
        case MergeStep::Columns:
            // The column rule handles its own errors through `errors`, so only its final outcome
            // is mapped here.
            switch (applyColumnRule(source.get(), destination.get(), errors)) {
            case RuleOutcome::Completed: break;
            case RuleOutcome::Integrity: outcome = StepOutcome::Integrity; break;
            case RuleOutcome::Abort: outcome = StepOutcome::Abort; break;
            }
            break;
        case MergeStep::Store: outcome = errors.attempt([&] { open(destination).Update(); }); break;
        case MergeStep::Events: win::doEvents(); break;
        case MergeStep::Move: outcome = errors.attempt([&] { open(source).MoveNext(); }); break;
        case MergeStep::Return: break;
        }

        switch (outcome) {
        case StepOutcome::Done: step = next; break;
        case StepOutcome::Ignore: step = transition(step).onIgnore; break;
        // Returns with no cleanup step; the unique_ptrs release both recordsets.
        case StepOutcome::Abort: return;
        case StepOutcome::Integrity:
            // The refused row is dropped; an error here reaches the caller.
            open(destination).CancelUpdate();
            step = MergeStep::Events;
            break;
        }
    }
}

void UpsertPdcParmTable()
{
    Merge(pdcParmMerge());
}

void UpsertMcTable()
{
    Merge(mcMerge());
}

}  // namespace fennoch
