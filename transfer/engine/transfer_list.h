#pragma once
// The tables the transfer copies, in transfer order, and the one filter.
#include <QString>
#include <QStringList>

namespace fennoch {

// The 61 listed tables.
const QStringList& transferTables();

// The list item that carries a filter, and its tag (with its leading blank).
inline constexpr char16_t kFilteredTable[] = u"BA19_TIPOVALUTAZIONI";
inline constexpr char16_t kFilterTag[] = u" where BA19_ID <> 1";

}  // namespace fennoch
