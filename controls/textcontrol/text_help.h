#pragma once
// The help strings both text controls carry on the same four properties.
#include <QString>

namespace textcontrol {

inline const QString kBackColorHelp =
    QStringLiteral("Returns/sets the background color used to display text and graphics in an object.");
inline const QString kFontHelp = QStringLiteral("Returns a Font object.");
inline const QString kEnabledHelp =
    QStringLiteral("Returns/sets a value that determines whether an object can respond to user-generated events.");
inline const QString kMultiLineHelp =
    QStringLiteral("Returns/sets a value that determines whether a control can accept multiple lines of text.");

}  // namespace textcontrol
