/*
 * Defines the logging categories, each quiet below info level by default.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcApi, "zefamo.api", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSession, "zefamo.session", QtInfoMsg)
Q_LOGGING_CATEGORY(lcChat, "zefamo.chat", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "zefamo.app", QtInfoMsg)
