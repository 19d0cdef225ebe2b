/*
 * Chooses how an opened or dropped file is loaded, from its name and from what the sniff found.
 * decide first runs beforeSniff for the extension refusals and zip archives. It then refuses
 * wide-Unicode or CR-terminated text (except .dbf) and tries, in order, the OFD naming scheme, the
 * OFD index definitions, the OFD-like wildcard patterns and last the CSV and FIXED file-name
 * patterns; the first step that claims the file returns. FileNameParts splits the name once, so
 * every step reads the same underscore parts. DropDecision separately turns a drop into a refusal,
 * an open here or a new instance.
 */
#include "loading/openfileroute.h"

#include <QFileInfo>
#include <QRegExp>

#include <algorithm>

namespace {

// One extension table with its length, and the message returned when any of its endings matches.
struct RefusalGroup
{
    const char *const *endings;
    int count;
    const char *message;
};

const char *const kArchiveEndings[] = { ".zipx", ".rar", ".7z",  ".tar", ".gz",  ".tar.gz", ".tgz",
                                        ".bz",   ".bz2", ".tbz", ".tbz2", ".xz", ".txz" };
const char *const kMediaEndings[] = { ".aac", ".avi", ".mid", ".mp3", ".oga", ".wav",  ".3gp",
                                      ".3g2", ".mpeg", ".ogv", ".webm", ".mp4", ".mkv", ".wmv" };
const char *const kImageEndings[] = { ".bmp", ".gif", ".ico", ".jpeg", ".jpg", ".png", ".svg", ".tif", ".webp" };
const char *const kOtherEndings[] = { ".exe", ".xls", ".xlsx", ".doc", ".docx",
                                      ".ppt", ".pptx", ".html", ".sql", ".pdf" };

// N is deduced from the array, so count always equals the table's length; kImageEndings, for
// example, gives 9.
template <int N>
RefusalGroup group(const char *const (&endings)[N], const char *message)
{
    return { endings, N, message };
}

// Files that accompany a data file rather than being one.
struct CompanionEnding
{
    const char *ending;
    const char *ofdMessage;
    const char *likeMessage;
};

// Each entry has one message for the OFD name road and one for the OFD-like road; endings are
// matched case-insensitively against the end of the whole path.
const CompanionEnding kCompanionEndings[] = {
    { ".OK", "这是一个OFD文件的OK文件,请解析原始数据文件...", "这是一个类OFD文件的OK文件,请解析原始数据文件..." },
    { ".BAD", "这是一个sqlldr导入生成的bad文件,请解析原始数据文件...",
      "这是一个sqlldr导入生成的bad文件,请解析原始数据文件..." },
    { ".CTL", "是一个sqlldr导入使用的控制文件,请解析原始数据文件...",
      "是一个sqlldr导入使用的控制文件,请解析原始数据文件..." },
    { ".LNK", "我没猜错的话这是一个文件快捷方式,请解析原始数据文件...",
      "我没猜错的话这是一个文件快捷方式,请解析原始数据文件..." },
};

// Message for a companion file on the OFD name road (like = false) or the OFD-like road.
QString companionMessage(const QString &path, bool like)
{
    for (const CompanionEnding &c : kCompanionEndings) {
        if (path.endsWith(QLatin1String(c.ending), Qt::CaseInsensitive))
            return QString::fromUtf8(like ? c.likeMessage : c.ofdMessage);
    }
    // Empty means the path is no companion file, and callers go on loading.
    return QString();
}

// First pattern (in sorted order, so the choice does not depend on hashing) that matches.
bool firstMatchingPattern(const QHash<QString, QString> &patterns, const QString &fileName, QString *describe)
{
    // describe is written only on a match; on a miss it keeps its earlier value, which decide
    // relies on when the index patterns are tried after the data patterns.
    QStringList keys = patterns.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &pattern : qAsConst(keys)) {
        if (OpenFileRoute::wildcardMatches(pattern, fileName)) {
            *describe = patterns.value(pattern);
            return true;
        }
    }
    return false;
}

// The parties and the date both kinds of OFD file name carry, and the file type.
OfdInfoFrame nameFrame(OfdInfoFrame::Kind kind, const FileNameParts &name, const QString &fileType)
{
    OfdInfoFrame info;
    info.kind = kind;
    // Parts 1 to 3 are read the same way for data and index names; a missing part comes back empty
    // from part().
    info.senderCode = name.part(1);
    info.receiverCode = name.part(2);
    info.transferDate = name.part(3);
    info.fileType = fileType;
    return info;
}

// For a data file the type is part 4: "OFD_S1_R1_D_07.TXT" gives "07".
OfdInfoFrame dataFrame(const FileNameParts &name) { return nameFrame(OfdInfoFrame::DataFile, name, name.part(4)); }

OfdInfoFrame indexFrame(const FileNameParts &name, const QHash<QString, QString> &indexDefinitions)
{
    // For an index file the type is part 0, which is also the key into the index definitions.
    OfdInfoFrame info = nameFrame(OfdInfoFrame::IndexFile, name, name.part(0));
    info.indexDescribe = indexDefinitions.value(name.part(0));
    return info;
}

} // namespace

FileNameParts FileNameParts::fromPath(const QString &path)
{
    FileNameParts n;
    const QFileInfo info(path);
    n.fileName = info.fileName();

    // Example "OFD_S_R_D_07.TXT.OK": baseName cuts at the last dot to "OFD_S_R_D_07.TXT", while
    // stem cuts at the first dot to "OFD_S_R_D_07", giving five parts.
    const int lastDot = n.fileName.lastIndexOf(QLatin1Char('.'));
    QString base = lastDot >= 0 ? n.fileName.left(lastDot) : info.baseName();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    n.baseName = base.isEmpty() ? QStringLiteral("未知文件名") : base;

    const int firstDot = n.fileName.indexOf(QLatin1Char('.'));
    n.stem = firstDot >= 0 ? n.fileName.left(firstDot) : n.fileName;
    // Keeping empty parts keeps positions fixed: "OFD__R" splits into "OFD", "", "R", so part(2)
    // is still the receiver.
    n.parts = n.stem.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    return n;
}

QString OpenFileRoute::refusalCrLineEnding()
{
    return QStringLiteral("非文本文件/单行数据过长/使用(CR)换行符的文本文件,暂不支持解析...");
}

QString OpenFileRoute::refusalWideUnicode()
{
    return QStringLiteral("这是一个UTF-16/UTF-32编码的文件,暂不支持解析,请先转换为UTF-8或GB18030编码后再打开...");
}

QString OpenFileRoute::notRegularFileRefusal(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return QString();
    return QStringLiteral("[%1]不是普通文件(可能是文件夹、管道、套接字或设备文件),无法读取,请打开普通的数据文件...")
        .arg(info.fileName());
}

QString OpenFileRoute::messageNotRecognised()
{
    return QStringLiteral("文件无法识别,请尝试配置解析规则,目前工具支持各类OFD文件,CSV文件,以及其他定长字段文件");
}

QString OpenFileRoute::extensionRefusal(const QString &fileName)
{
    // Groups and endings are tried in order and the first ending that matches returns; ".tar.gz"
    // also ends in ".gz", but both give the same message.
    const RefusalGroup groups[] = {
        group(kArchiveEndings, "非zip格式的压缩文件请解压后解析!"),
        group(kMediaEndings, "不支持解析音视频文件!"),
        group(kImageEndings, "不支持解析图像文件!"),
        group(kOtherEndings, "不支持解析此类文件!"),
    };
    for (const RefusalGroup &g : groups) {
        for (int i = 0; i < g.count; ++i) {
            if (fileName.endsWith(QLatin1String(g.endings[i]), Qt::CaseInsensitive))
                return QString::fromUtf8(g.message);
        }
    }
    return QString();
}

bool OpenFileRoute::wildcardMatches(const QString &pattern, const QString &fileName)
{
    // Both sides are upper-cased, so matching ignores case although QRegExp compares
    // case-sensitively; exactMatch needs the whole name to fit, so "*.TXT" does not match
    // "a.txt.bak".
    QRegExp expression(pattern.toUpper(), Qt::CaseSensitive, QRegExp::Wildcard);
    return expression.exactMatch(fileName.toUpper());
}

QList<matchIndex> OpenFileRoute::matchFileNamePatterns(const QList<QStringList> &patterns, const QString &fileName)
{
    QList<matchIndex> matches;
    // c is the position of the configuration file and d the definition in it; every match is
    // appended, so one name can yield several.
    for (int c = 0; c < patterns.size(); ++c) {
        const QStringList &definitions = patterns.at(c);
        for (int d = 0; d < definitions.size(); ++d) {
            if (wildcardMatches(definitions.at(d), fileName))
                matches.append(matchIndex{ c, d });
        }
    }
    return matches;
}

OpenFileRoute OpenFileRoute::beforeSniff(const QString &fileName)
{
    // A route left at AutoDelimiter tells decide to go on.
    OpenFileRoute route;
    const QString refusal = extensionRefusal(fileName);
    if (!refusal.isEmpty()) {
        route.action = Refuse;
        route.message = refusal;
    } else if (fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        route.action = OpenZip;
    }
    return route;
}

OpenFileRoute OpenFileRoute::decide(const OpenFileRouteInput &input)
{
    const FileNameParts name = FileNameParts::fromPath(input.path);
    const QString &fileName = name.fileName;

    OpenFileRoute route = beforeSniff(fileName);
    // Any other action has already settled the file.
    if (route.action != AutoDelimiter)
        return route;

    // A .dbf file is binary, so the sniff's encoding and line-ending results do not refuse it.
    const bool isDbf = fileName.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive);
    if (!isDbf && input.wideUnicode) {
        route.action = Refuse;
        route.message = refusalWideUnicode();
        return route;
    }
    // newLineType 2 is the CR ending of the sniff.
    if (!isDbf && input.newLineType == 2) {
        route.action = Refuse;
        route.message = refusalCrLineEnding();
        return route;
    }
    if (isDbf) {
        route.action = LoadDbf;
        return route;
    }

    // The check reports this program writes are never taken for OFD files.
    const bool isReport = fileName.contains(QStringLiteral("字段必填检查报告"))
                          || fileName.contains(QStringLiteral("主键冲突检查报告"));
    if (!isReport) {
        if (fileName.startsWith(QLatin1String("OFD"), Qt::CaseInsensitive)) {
            // OFD naming scheme: OFD_sender_receiver_date_type...
            if (!fileName.endsWith(QLatin1String(".csv")) && name.parts.size() >= 5) {
                route.info = dataFrame(name);
                // info is filled before the companion check, so a refused companion file still
                // carries the info frame.
                const QString companion = companionMessage(input.path, false);
                if (!companion.isEmpty()) {
                    route.action = Refuse;
                    route.message = companion;
                    return route;
                }
                route.action = LoadOfdData;
                route.ofdType = name.part(4);
                route.sender = name.part(1);
                route.receiver = name.part(2);
                return route;
            }
        } else if (fileName.length() > 10 && fileName.startsWith(QLatin1String("OF"), Qt::CaseInsensitive)
                   && name.parts.size() >= 4) {
            // OFD index files named after an entry of "OFD_IndexFile.ini".
            if (!input.ofdIndexFileDefinition.value(name.part(0)).isEmpty()) {
                route.info = indexFrame(name, input.ofdIndexFileDefinition);
                route.action = LoadOfdIndex;
                return route;
            }
            route.logs << QStringLiteral("索引识别异常");
        }
    }

    // OFD-like wildcard patterns.
    QString describe;
    // The data patterns are tried first; an index match below overwrites describe.
    const bool dataMatched = firstMatchingPattern(input.likeOFDDataFilePrefix, fileName, &describe);
    if (dataMatched) {
        route.likeDescribeSet = true;
        route.likeOFDFileDescribe = describe;
    }
    bool indexMatched = false;
    if (!input.likeOFDIndexFilePrefix.isEmpty()) {
        indexMatched = firstMatchingPattern(input.likeOFDIndexFilePrefix, fileName, &describe);
        if (indexMatched) {
            route.likeDescribeSet = true;
            route.likeOFDFileDescribe = describe;
            // An index-only match loads as an index; the info frame is filled only when the name
            // has four parts.
            if (!dataMatched) {
                route.logs << QStringLiteral("类OFD索引文件");
                if (name.parts.size() >= 4)
                    route.info = indexFrame(name, input.ofdIndexFileDefinition);
                route.action = LoadOfdIndex;
                return route;
            }
            // Both kinds claim the name: neither OFD-like loader may guess.
        }
    }
    // When both kinds match, neither OFD-like loader runs and the name goes on to the CSV and
    // FIXED patterns with likeDescribeSet still true.
    if (dataMatched && !indexMatched) {
        route.logs << route.likeOFDFileDescribe << QStringLiteral("类OFD文件");
        route.action = LoadOfdData;
        if (name.parts.size() >= 5) {
            route.info = dataFrame(name);
            const QString companion = companionMessage(input.path, true);
            if (!companion.isEmpty()) {
                route.action = Refuse;
                route.message = companion;
                return route;
            }
            route.ofdType = name.part(4);
        } else {
            // The loader takes the type from the file's header.
            route.ofdType = QStringLiteral("@@");
        }
        // Taken even with few parts; missing parts are empty.
        route.sender = name.part(1);
        route.receiver = name.part(2);
        return route;
    }

    // CSV and FIXED layouts by file name.
    route.csvMatches = matchFileNamePatterns(input.csvFileNamePatterns, fileName);
    route.fixedMatches = matchFileNamePatterns(input.fixedFileNamePatterns, fileName);
    // A name claimed by both kinds leaves the choice to the user.
    if (!route.csvMatches.isEmpty() && !route.fixedMatches.isEmpty())
        route.action = AskCsvOrFixed;
    else if (!route.csvMatches.isEmpty())
        route.action = LoadCsv;
    else if (!route.fixedMatches.isEmpty())
        route.action = LoadFixed;
    else
        route.action = AutoDelimiter;
    return route;
}

DropDecision DropDecision::decide(const QList<QUrl> &urls, bool configLoadFinished, int newFileMode,
                                  const QString &currentOpenFilePath, int currentOpenFileType)
{
    DropDecision d;
    // Checked first, so even an empty drop is refused while the configuration loads.
    if (!configLoadFinished) {
        d.action = Refuse;
        d.message = QStringLiteral("正在加载配置,稍后再拖入文件试试...");
        return d;
    }
    if (urls.isEmpty())
        return d;
    // Every URL is checked for a folder before the count, so a folder dropped with files gets the
    // folder message.
    for (const QUrl &url : urls) {
        const QString local = url.toLocalFile();
        if (!local.isEmpty() && QFileInfo(local).isDir()) {
            d.action = Refuse;
            d.message = QStringLiteral("不接受读取文件夹,请不要拖放文件夹进来哟...");
            return d;
        }
    }
    if (urls.size() > 1) {
        d.action = Refuse;
        d.message = QStringLiteral("拖进来一个文件试试~,文件太多啦");
        return d;
    }
    // A URL that is not a local file gives an empty path, which still opens here.
    d.path = urls.first().toLocalFile();
    const bool fileOpen = !currentOpenFilePath.isEmpty() && currentOpenFileType != FileType::NoFile;
    // Mode 1 starts a new instance only for a different file while one is open, mode 2 whenever
    // one is open; mode 0, or no open file, opens here. Dropping the open file again in mode 1
    // opens here.
    if ((newFileMode == 1 && fileOpen && d.path != currentOpenFilePath) || (newFileMode == 2 && fileOpen))
        d.action = NewInstance;
    else
        d.action = OpenHere;
    return d;
}
