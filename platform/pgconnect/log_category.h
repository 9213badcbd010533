#pragma once
// The pgconnect room's logging category ("meridel.pgconnect"): errors that the
// room ignores on purpose are logged here, at debug level. Quiet by default;
// QT_LOGGING_RULES="meridel.pgconnect=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPgconnect)
