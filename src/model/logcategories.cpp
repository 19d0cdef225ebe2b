/*
 * Defines one logging category for each part of the program; each shows only warnings and above
 * unless logging rules turn on more. Also defines the two task-stop messages.
 */
#include "model/logcategories.h"

Q_LOGGING_CATEGORY(lcFrame, "tavrello.frame", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFonts, "tavrello.fonts", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLoading, "tavrello.loading", QtWarningMsg)
Q_LOGGING_CATEGORY(lcView, "tavrello.view", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChecks, "tavrello.checks", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEditing, "tavrello.editing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTools, "tavrello.tools", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTask, "tavrello.task", QtWarningMsg)

void TaskLog::forcedStop()
{
    // Logged at debug level, so it stays silent under the category's default QtWarningMsg
    // threshold.
    qCDebug(lcTask) << "强制立即终止任务";
}

void TaskLog::userStop()
{
    qCDebug(lcTask) << "用户按Esc键终止任务";
}
