#pragma once
// The installer room's logging category ("meridel.installer"): errors that the
// installer's handlers ignore are logged here. Quiet by default;
// QT_LOGGING_RULES="meridel.installer=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcInstaller)
