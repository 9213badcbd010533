#pragma once
// The transfer room's logging category ("meridel.transfer"): errors that the
// transfer's handlers ignore are logged here. Quiet by default;
// QT_LOGGING_RULES="meridel.transfer=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
