#pragma once
// The automation room's logging category ("meridel.automation"): errors the
// platform's automation layer ignores are logged here. Quiet by default;
// QT_LOGGING_RULES="meridel.automation=true" shows them.
#include "automation/automation_export.h"

#include <QLoggingCategory>

// Q_DECLARE_LOGGING_CATEGORY with the room's export macro (Qt 6.4 has no exported form).
AUTOMATION_EXPORT const QLoggingCategory& lcAutomation();
