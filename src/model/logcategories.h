#ifndef LOGCATEGORIES_H
#define LOGCATEGORIES_H

#include <QLoggingCategory>

// The program's diagnostic lines, one category per part of the program. Nothing
// of them reaches the console unless a category is switched on, for example
//     QT_LOGGING_RULES="tavrello.*=true" ./tavrello
//     QT_LOGGING_RULES="tavrello.loading.debug=true" ./tavrello
// Debug lines are off by default; warnings (a settings file that cannot be
// written) are on.

// Settings, preferences, the configuration hand-over and new instances.
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
// The font style sheet every window gets.
Q_DECLARE_LOGGING_CATEGORY(lcFonts)
// The open-file road: sniffing, layout matching, the loaders, zip archives.
Q_DECLARE_LOGGING_CATEGORY(lcLoading)
// The table: page size, selection statistics, character codes.
Q_DECLARE_LOGGING_CATEGORY(lcView)
// Checks: the primary-key check and its result window.
Q_DECLARE_LOGGING_CATEGORY(lcChecks)
// Saving.
Q_DECLARE_LOGGING_CATEGORY(lcEditing)
// The tool windows.
Q_DECLARE_LOGGING_CATEGORY(lcTools)
// Long jobs: a job stopped because the window is closing or the user pressed Escape.
Q_DECLARE_LOGGING_CATEGORY(lcTask)

namespace TaskLog
{
// Logs, once per job, that a long job stops because the window is closing.
void forcedStop();
// Logs, once per job, that the user stopped a long job with Escape.
void userStop();
} // namespace TaskLog

#endif // LOGCATEGORIES_H
