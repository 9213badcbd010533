/*
 * Defines the category; only critical messages are enabled by default.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcTransfer, "meridel.transfer", QtCriticalMsg)
