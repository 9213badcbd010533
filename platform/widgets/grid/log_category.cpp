/*
 * Defines the grid logging category; by default only critical messages show.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcWidgetsGrid, "meridel.widgets.grid", QtCriticalMsg)
