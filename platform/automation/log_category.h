#pragma once
// The automation room's logging category ("meridel.automation"): errors the
// platform's automation layer ignores are logged here. Quiet by default;
// QT_LOGGING_RULES="meridel.automation=true" shows them.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAutomation)
