/*
 * Defines lcAdodb; only critical messages pass unless logging rules enable more.
 */
#include "log_category.h"

Q_LOGGING_CATEGORY(lcAdodb, "meridel.adodb", QtCriticalMsg)
