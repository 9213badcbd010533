#pragma once
// The statements the Access provider answers, parsed:
//
//   select * from NAME [where CONDITION] [order by COL [asc|desc], ...]
//   select count(*) [as ALIAS] from NAME [where CONDITION]
//
// Keywords in any case; names plain or in brackets ([x]); CONDITION compares
// a column with a number or a quoted text (= <> != < > <= >=), or tests it
// with "is null" / "is not null", joined by and/or, with parentheses.
#include "adodb/provider.h"

#include <QString>
#include <memory>
#include <vector>

namespace adodb::jet {

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, IsNull, IsNotNull };

struct Condition {
    enum class Kind { Compare, And, Or };
    Kind kind = Kind::Compare;
    // Compare
    QString column;
    CompareOp op = CompareOp::Equal;
    Variant literal;  // Double for a number, String for a quoted text; Empty for the null tests
    int columnIndex = -1;  // set by bind()
    // And / Or
    std::unique_ptr<Condition> left;
    std::unique_ptr<Condition> right;
};

struct OrderKey {
    QString column;
    bool descending = false;
    int columnIndex = -1;
};

struct Statement {
    enum class Kind { SelectAll, Count };
    Kind kind = Kind::SelectAll;
    QString text;  // as given
    QString table;
    QString countAlias;  // Count only
    std::unique_ptr<Condition> where;
    std::vector<OrderKey> orderBy;
};

// Raises a RuntimeError (0x80040E14) naming the statement when it is not of
// the forms above.
Statement parseStatement(const QString& text);

// Resolves column names against the table's columns and checks that each
// literal can be compared with its column (converting it where Jet would:
// a date text for a date column, a numeric text for a number column).
// Raises a RuntimeError (0x80040E14) for an unknown column or a mismatch.
void bindStatement(Statement& st, const std::vector<ColumnInfo>& columns);

// True when the row satisfies the condition (a comparison with Null is false).
bool matches(const Condition& c, const Row& row);

// Jet's ordering of two values of one column: Null first, texts without
// regard to case.
int compareValues(const Variant& a, const Variant& b);

}  // namespace adodb::jet
