/*
 * Defines the pgconnect logging category; by default only critical messages are shown.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcPgconnect, "meridel.pgconnect", QtCriticalMsg)
