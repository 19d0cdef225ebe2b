#ifndef OFDGENERATOR_H
#define OFDGENERATOR_H

#include <functional>

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class TaskProgress;

// The OFD test-file generator without its window: template sets below the
// configuration folder's "template/" tree (one folder per file class, one
// subfolder per set, every regular file in it one template), three placeholders
// replaced in file names and contents, data files written as GB18030 with CR LF
// line ends, and OK markers beside them.
//
// Templates are GB18030 text unless they start with a Unicode byte-order mark
// (UTF-8, UTF-16, UTF-32). A template that does not decode cleanly is refused:
// nothing mangled is ever written. A GB18030 template is copied byte for byte
// apart from the placeholders and the line ends, so large templates generate at
// the speed of a copy.
namespace OfdGenerator
{

// The file classes, in the order of the class chooser.
enum FileClass {
    RequestFiles = 0,
    InfoFiles = 1,
    ConfirmFiles = 2,
};
constexpr int FileClassCount = 3;

// "申请类文件", "信息类文件", "确认类文件"
QString classLabel(int fileClass);
// Folder of the class's template sets below the template root: "request/", "info/", "confirm/".
QString templateClassFolder(int fileClass);
// Folder of the class below the output root: "申请类文件/", ...
QString outputClassFolder(int fileClass);
// Shown when the class has no template set.
QString noTemplateMessage(int fileClass);

// The transfer dates a run accepts: those whose "yyyyMMdd" form has eight digits
// (years 0001 to 9999). The window's calendar offers no other.
QDate firstTransferDate();
QDate lastTransferDate();
// The refusal of a transfer date outside that range (or not valid), or "".
QString checkTransferDate(const QDate &transferDate);

// What the three placeholders stand for in one run.
struct Placeholders
{
    QString sendCode;
    QString recvCode;
    QString transferDate; // "yyyyMMdd"
};
Placeholders placeholders(const QString &sendCode, const QString &recvCode, const QDate &transferDate);

// Replaces "sendcode", then "recvcode", then "transferdate" (exactly these lower-case
// words, every occurrence); a later replacement also acts on text an earlier one put in.
QString replacePlaceholders(const QString &text, const Placeholders &values);

// The first refusal of the two codes (as typed), or "" when both are usable:
// not empty, ASCII letters and digits only, 2 to 20 characters.
QString checkCodes(const QString &sendCode, const QString &recvCode);

// Names of the template sets of one class folder: its subfolders, sorted by name
// ignoring case ("" or a missing folder: none).
QStringList listTemplateSets(const QString &classFolder);
// Names of the templates of one set folder: its regular, non-hidden files (links to
// regular files included; links to devices or pipes left out), sorted by name
// ignoring case.
QStringList listTemplateFiles(const QString &setFolder);
// Names of the non-hidden entries of a set folder that are no readable template:
// folders, pipes, sockets, devices, links to those, broken links, and regular
// files that cannot be opened for reading. A run refuses a set that holds one it
// would generate (an index file of the set may name it).
QStringList listUnreadableTemplates(const QString &setFolder);
// Names of the regular, non-hidden files of a folder (those the run offers to clear).
QStringList listPlainFiles(const QString &folder);

// outputRoot + class folder + sender + "/" + receiver + "/" + date + "/".
QString outputFolder(const QString &outputRoot, int fileClass, const Placeholders &values);

// A target whose name ends with "ok" in any letter case is never generated (marker
// templates, and any other name ending in those two letters).
bool isSkippedTarget(const QString &targetPath);

// The longest template line generated, in bytes without its line end (in characters
// for a template with a byte-order mark): far beyond any record of a data file. A
// longer line is refused, so that a broken template (or one without line breaks)
// never fills the memory.
constexpr qint64 MaxLineBytes = qint64(64) * 1024 * 1024;

// True when the bytes are whole, valid GB18030 characters (ASCII, two-byte, and the
// four-byte ranges that map to Unicode).
bool isCleanGb18030(const QByteArray &bytes);

enum class FileStatus {
    Written,      // the target holds the whole generated file
    Cancelled,    // stopped at a progress point; the target was not created
    ReadFailed,   // the template could not be opened or read
    NotDecodable, // the template is not clean GB18030 (or not clean in its byte-order mark's encoding)
    WriteFailed,  // the target could not be created, written or committed
    NotRegularFile, // the template is no regular file (a device, a pipe, a link to one)
    LineTooLong,  // a line of the template is longer than the limit
    IsFolder,     // a folder stands at the template's name
};

struct FileResult
{
    FileStatus status = FileStatus::ReadFailed;
    qint64 lines = 0;   // lines written (Written)
    qint64 badLine = 0; // 1-based line that does not decode or is too long (NotDecodable, LineTooLong)
    qint64 maxLineBytes = 0; // the limit a line broke (LineTooLong)
    QString reason;          // why the target could not be written (WriteFailed), from the one list of causes
    QString accessNote;      // what of a replaced file's access the new one could not take (Written)
};

// Generates one data file: every line of the template (up to LF; a CR right before
// the LF belongs to the line end) with the placeholders replaced, followed by CR LF
// (the last line too), encoded in GB18030. An empty template gives an empty file.
// The target is written through a temporary file beside it and renamed into place
// only when complete and on the disk (a link at its name is replaced, never
// followed); on any failure or stop what stood at the name is left as it was. Progress: step(lines done)
// after every block of lines. Only a regular file (or a link to one) is read, and a
// line longer than maxLineBytes ends the file as LineTooLong.
FileResult generateFile(const QString &templatePath, const QString &targetPath, const Placeholders &values,
                        TaskProgress *progress = nullptr, qint64 maxLineBytes = MaxLineBytes);

// Whether the entry at `path` can be read as a template; else why not (IsFolder,
// NotRegularFile, or ReadFailed for a regular file that cannot be opened for
// reading or is gone).
bool isReadableTemplate(const QString &path, FileStatus *why);

// The message of a failed file (not Written, not Cancelled): a template that
// could not be used is named, a data file that could not be written is named
// with the cause.
QString failureMessage(const FileResult &result, const QString &templatePath, const QString &targetPath);

// Copies source to target: backslashes in target become "/"; the same path is
// success without copying; an existing target is removed first when overwrite is
// set; with touch the copy's times are set to now. A source that is no regular file
// is not copied (false).
bool copyFile(const QString &source, QString target, bool overwrite, bool touch);

// ---- one run of the generator ----

struct RunRequest
{
    QString templateRoot;  // ends with "/"
    QString outputRoot;    // ends with "/"
    int fileClass = RequestFiles;
    QString templateSet;   // "" when the class has no set
    QString sendCode;      // as typed
    QString recvCode;      // as typed
    QDate transferDate;
    bool createOkFiles = true;
    int okSuffixCase = 0;  // 0 ".OK", 1 ".ok"
};

// What the run asks of whoever shows it.
struct RunHooks
{
    // The output folder holds files: true clears them and goes on. Gets the question text.
    std::function<bool(const QString &question)> confirmOverwrite;
    // A template is about to be generated (its target file name).
    std::function<void(const QString &targetName)> fileStarted;
    // Shows the message and waits before the markers are written; false: stop.
    std::function<bool(const QString &message)> waitBeforeMarkers;
    // Progress and stop of the data files; may be null.
    TaskProgress *progress = nullptr;
};

enum class RunOutcome {
    Refused,   // nothing was written nor removed (a code, the date, a folder, no set, a set folder
               // that cannot be read, a template that is no readable regular file, two templates of one
               // name, a file an index lists without its template, the overwrite question)
    Failed,    // a template could not be generated; earlier files stay, no markers
    Cancelled, // stopped; earlier files stay, no markers
    Done,
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::Refused;
    QString message;           // what the window shows afterwards
    QString outputFolder;      // set once the request passed the checks
    QStringList dataFiles;     // paths of the data files written, in template order with the index files last
    QStringList markerFiles;   // paths of the markers written, in the order of the data files
};

// Whether a template is an index file (its first line "OFDCFIDX") and, when it
// is, the file names it lists (lines 7 on, up to the line "OFDCFEND"), each as it
// stands in the template and as generated. A template that cannot be read or
// decoded tells nothing here: its generation says why.
struct IndexEntry
{
    QString asWritten; // the line in the template, blanks at its ends left out
    QString generated; // the same with the placeholders replaced
};
bool readIndexTemplate(const QString &templatePath, const Placeholders &values, QVector<IndexEntry> *entries);

// Reads a set folder (ending with "/"): into *templates the names of the
// templates a run generates (those of names not skipped), sorted by name
// ignoring case, and into *indexTemplates (when given) those of them that are
// index files. The refusal, else "": the folder cannot be listed, it holds an
// entry to be generated that is no readable template (listUnreadableTemplates),
// two templates give the same file name, or an index file lists a file that no
// template of the set gives.
QString readTemplateSet(const QString &setFolder, const Placeholders &values, QStringList *templates,
                        QStringList *indexTemplates = nullptr);

// The question asked when the output folder holds files.
QString overwriteQuestion(const QString &outputFolder);
// The report: the folder and the data files, then the markers, one name a line.
QString reportText(const QString &outputFolder, const QStringList &fileNames);

RunResult run(const RunRequest &request, const RunHooks &hooks);

} // namespace OfdGenerator

#endif // OFDGENERATOR_H
