/*
 * Defines lcGrid, where only critical messages are shown unless logging rules enable the lower
 * levels.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcGrid, "meridel.grid", QtCriticalMsg)
