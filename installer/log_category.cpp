/*
 * Defines lcInstaller; messages below critical stay off unless rules enable them.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcInstaller, "meridel.installer", QtCriticalMsg)
