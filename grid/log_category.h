#pragma once
// The grid room's logging category ("meridel.grid"): errors that the
// grid's handlers ignore are logged here. Quiet by default;
// QT_LOGGING_RULES="meridel.grid=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGrid)
