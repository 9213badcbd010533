#pragma once
// The adodb room's logging category ("meridel.adodb"): errors that the
// room ignores on purpose are logged here, at debug level. Quiet by default;
// QT_LOGGING_RULES="meridel.adodb=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAdodb)
