#ifndef LOADMESSAGES_H
#define LOADMESSAGES_H

#include <QString>

// The status-bar texts that every reader of a line file gives for the same
// outcome. The layout matchers inherit them, so each is reached as
// `CsvLayoutMatcher::emptyFileMessage()` or `FixedLayoutMatcher::emptyFileMessage()`.
struct LoadMessages
{
    // The file could not be opened; names the file without its folder.
    static QString openFailedMessage(const QString &path);
    static QString lineTooLongMessage();
    static QString emptyFileMessage();
    // No layout fits the file.
    static QString noLayoutMessage();
};

#endif // LOADMESSAGES_H
