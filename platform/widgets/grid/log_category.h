#pragma once
// The widgets/grid room's logging category ("meridel.widgets.grid"): errors that the
// room ignores on purpose are logged here, at debug level. Quiet by default;
// QT_LOGGING_RULES="meridel.widgets.grid=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWidgetsGrid)
