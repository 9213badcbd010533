/*
 * Defines the category, with only critical messages enabled by default.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcAutomation, "meridel.automation", QtCriticalMsg)
