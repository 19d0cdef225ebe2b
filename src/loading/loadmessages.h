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

    // Puts the outcome and the text of a first read that failed (the file could
    // not be opened, a line was too long, the file is empty) into a layout
    // matcher's result; false when the read succeeded.
    template <typename Matcher>
    static bool refusedAtPreRead(typename Matcher::PreRead::Status status, const QString &path,
                                 typename Matcher::Result &result)
    {
        switch (status) {
        case Matcher::PreRead::OpenFailed:
            result.outcome = Matcher::OpenFailed;
            result.message = openFailedMessage(path);
            return true;
        case Matcher::PreRead::LineTooLong:
            result.outcome = Matcher::LineTooLong;
            result.message = lineTooLongMessage();
            return true;
        case Matcher::PreRead::Empty:
            result.outcome = Matcher::EmptyFile;
            result.message = emptyFileMessage();
            return true;
        case Matcher::PreRead::Ok:
            break;
        }
        return false;
    }
};

#endif // LOADMESSAGES_H
