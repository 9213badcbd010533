/*
 * Carries out the column rule as a small state machine per column. Each step runs inside
 * RowErrors::attempt. Done moves to the step's own next; Ignore moves to the step that
 * kColumnIgnore names; Integrity or Abort ends the whole rule. For column j, the steps test the
 * destination's position j for auto-increment, test the source value for Null, and then write the
 * destination field named like the source field. A missing recordset raises the closed-object
 * error through open, so it goes through the same per-row handling as any other failure.
 */
#include "column_rule.h"

#include "automation/runtime_error.h"

namespace fennoch {

using adodb::Recordset;
using automation::Variant;

namespace {

struct ColumnTransition {
    ColumnStep step;
    ColumnStep onIgnore;  // where Ignore after a failure of this step continues
};

// Ignore after a failing auto-increment test writes the column; after a
// failing Null test it takes the Null case; after a failing type test or
// assignment it goes on with the next column.
constexpr ColumnTransition kColumnIgnore[] = {
    {ColumnStep::AutoIncrementTest, ColumnStep::NullTest},
    {ColumnStep::NullTest, ColumnStep::NullCase},
    {ColumnStep::NullCase, ColumnStep::NextColumn},
    {ColumnStep::ValueCase, ColumnStep::NextColumn},
};

// A linear lookup. A step not in the table, which here means NextColumn, maps to NextColumn. For
// example, an ignored failure of NullTest goes to NullCase, so the column is written as if it were
// Null.
ColumnStep afterIgnore(ColumnStep failed)
{
    for (const auto& t : kColumnIgnore)
        if (t.step == failed)
            return t.onIgnore;
    return ColumnStep::NextColumn;
}

// NullCase writes the integer 0 to destination fields of these types.
bool isNumberType(int t)
{
    return t == adodb::adSmallInt || t == adodb::adInteger || t == adodb::adSingle || t == adodb::adDouble ||
           t == adodb::adCurrency || t == adodb::adDecimal;
}

// NullCase leaves destination fields of these types unwritten.
bool isDateType(int t)
{
    return t == adodb::adDate || t == adodb::adDBDate || t == adodb::adDBTime || t == adodb::adDBTimeStamp;
}

Recordset& open(Recordset* rs)
{
    // A recordset that a failed (and ignored) step left missing behaves as a closed one.
    if (!rs)
        throw automation::RuntimeError(automation::errc::ObjectClosed,
                                       QStringLiteral("Operation is not allowed when the object is closed."));
    return *rs;
}

}  // namespace

// For example, "Dell'Orto" becomes "Dell`Orto". A text without an apostrophe is returned as it is.
QString withGraveAccents(const QString& text)
{
    if (!text.contains(QChar(u'\'')))
        return text;  // shared, not copied
    QString out = text;
    out.replace(QChar(u'\''), QChar(u'`'));
    return out;
}

bool isTextType(int t)
{
    return t == adodb::adChar || t == adodb::adWChar || t == adodb::adVarChar || t == adodb::adLongVarChar ||
           t == adodb::adVarWChar;
}

RuleOutcome applyColumnRule(Recordset* source, Recordset* destination, RowErrors& errors)
{
    int count = 0;
    // The count is read once. If the read fails and is ignored, the rule completes without writing
    // any column.
    switch (errors.attempt([&] { count = open(source).Fields().Count(); })) {
    case StepOutcome::Done: break;
    case StepOutcome::Integrity: return RuleOutcome::Integrity;
    case StepOutcome::Abort: return RuleOutcome::Abort;
    case StepOutcome::Ignore: return RuleOutcome::Completed;  // no columns to walk
    }

    for (int j = 0; j < count; ++j) {
        // Every column starts at the auto-increment test.
        ColumnStep step = ColumnStep::AutoIncrementTest;
        bool isNull = false;
        while (step != ColumnStep::NextColumn) {
            // next defaults to NextColumn, so NullCase and ValueCase end the column when they
            // finish with Done.
            ColumnStep next = ColumnStep::NextColumn;
            StepOutcome outcome = StepOutcome::Done;
            switch (step) {
            case ColumnStep::AutoIncrementTest:
                outcome = errors.attempt([&] {
                    const bool autoIncrement =
                        open(destination).Fields(j).Properties(QStringLiteral("ISAUTOINCREMENT")).Value().toBoolean();
                    // An auto-increment destination column is skipped, and the source value is
                    // never read.
                    next = autoIncrement ? ColumnStep::NextColumn : ColumnStep::NullTest;
                });
                break;
            case ColumnStep::NullTest:
                outcome = errors.attempt([&] {
                    isNull = open(source).Fields(j).Value().isNull();
                    next = isNull ? ColumnStep::NullCase : ColumnStep::ValueCase;
                });
                break;
            case ColumnStep::NullCase:
                outcome = errors.attempt([&] {
                    // The destination field is found by the source field's name, not by position
                    // j.
                    const QString name = open(source).Fields(j).Name();
                    adodb::Field& target = open(destination).Fields(name);
                    const int type = target.Type();
                    if (isNumberType(type))
                        target.setValue(Variant::fromInteger(0));
                    else if (!isDateType(type))
                        target.setValue(Variant::fromString(QString()));
                });
                break;
            case ColumnStep::ValueCase:
                outcome = errors.attempt([&] {
                    const QString name = open(source).Fields(j).Name();
                    adodb::Field& target = open(destination).Fields(name);
                    // A text destination gets the value converted to a string with its apostrophes
                    // replaced; every other destination gets the value unchanged.
                    const Variant value = open(source).Fields(name).Value();
                    if (isTextType(target.Type()))
                        target.setValue(Variant::fromString(withGraveAccents(value.toString())));
                    else
                        target.setValue(value);
                });
                break;
            case ColumnStep::NextColumn: break;
            }
            // The loop for a column ends once step becomes NextColumn.
            switch (outcome) {
            case StepOutcome::Done: step = next; break;
            case StepOutcome::Ignore: step = afterIgnore(step); break;
            case StepOutcome::Integrity: return RuleOutcome::Integrity;
            case StepOutcome::Abort: return RuleOutcome::Abort;
            }
        }
    }
    return RuleOutcome::Completed;
}

}  // namespace fennoch
