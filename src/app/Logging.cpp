/*
 * Defines the logging categories whose names let messages be filtered by area.
 */
#include "Logging.h"

Q_LOGGING_CATEGORY(lcApi, "zefamo.api")
Q_LOGGING_CATEGORY(lcSession, "zefamo.session")
Q_LOGGING_CATEGORY(lcChat, "zefamo.chat")
Q_LOGGING_CATEGORY(lcApp, "zefamo.app")
