#include "model/inisettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTextCodec>

#include <algorithm>

namespace {

// In the readable copy an unreadable line N becomes the entry "<mark>/N=" (a group of
// its own inside the group the line stood in, which no loader visits). The mark is
// written with a %U escape the reader decodes; no name in a layout file holds U+0001.
const char lineMarkWritten[] = "%U0001line/";

QString lineMarkGroup()
{
    return QString(QChar(0x0001)) + QStringLiteral("line");
}

// Whether the reader would carry this line (without its terminator) on into the next
// one: its double quotes are left open at its end, or a single backslash escapes its
// line break. A comment (";" outside quotes) ends what the reader looks at.
bool lineRunsOn(const QByteArray &line, bool hasLineBreak)
{
    int i = 0;
    while (i < line.size() && (line.at(i) == ' ' || line.at(i) == '\t'))
        ++i;
    if (i < line.size() && line.at(i) == ';')
        return false;
    bool inQuotes = false;
    for (; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c == '\\') {
            if (i + 1 == line.size())
                return hasLineBreak;
            ++i; // the escaped character
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            break;
        }
    }
    return inQuotes;
}

// The INI text with every line that runs on left out and marked (a section line keeps
// its section, without its quotes, with the mark beneath it); empty when every line
// of the text reads as written.
QByteArray withUnreadableLinesMarked(const QByteArray &data)
{
    QByteArray out;
    bool changed = false;
    int number = 0;
    int start = 0;
    while (start < data.size()) {
        int end = start;
        while (end < data.size() && data.at(end) != '\n' && data.at(end) != '\r')
            ++end;
        int next = end;
        if (next < data.size())
            next += (data.at(next) == '\r' && next + 1 < data.size() && data.at(next + 1) == '\n') ? 2 : 1;
        ++number;
        const QByteArray line = data.mid(start, end - start);
        if (!lineRunsOn(line, next > end)) {
            out += data.mid(start, next - start);
        } else {
            changed = true;
            if (line.trimmed().startsWith('[')) {
                QByteArray section = line;
                section.replace('"', QByteArray());
                if (lineRunsOn(section, true))
                    section.chop(1); // the backslash at its end
                out += section + '\n';
            }
            out += lineMarkWritten + QByteArray::number(number) + "=\n";
        }
        start = next;
    }
    return changed ? out : QByteArray();
}

} // namespace

IniSettings::IniSettings(const QString &path)
{
    QString readPath = path;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray marked = withUnreadableLinesMarked(file.readAll());
        if (!marked.isEmpty()) {
            readableCopy.reset(new QTemporaryFile(QDir::tempPath() + QStringLiteral("/tavrello-ini-XXXXXX.ini")));
            if (readableCopy->open() && readableCopy->write(marked) == marked.size() && readableCopy->flush()) {
                readPath = readableCopy->fileName();
                readableCopy->close();
            } else {
                readableCopy.reset(); // read the file as it is rather than nothing
            }
        }
    }
    settings.reset(new QSettings(readPath, QSettings::IniFormat));
    settings->setIniCodec("UTF-8");

    const QString mark = lineMarkGroup();
    const QStringList readerGroups = settings->childGroups();
    for (const QString &readerGroup : readerGroups) {
        if (readerGroup == mark) {
            continue; // unreadable lines before the first group belong to no group
        }
        const QString name = decodeReaderName(readerGroup);
        Group &group = groups[name];
        settings->beginGroup(readerGroup);
        const QStringList readerKeys = settings->childKeys();
        if (settings->childGroups().contains(mark)) {
            settings->beginGroup(mark);
            const QStringList numbers = settings->childKeys();
            settings->endGroup();
            for (const QString &number : numbers) {
                const int line = number.toInt();
                if (line > 0 && (group.unreadableLine == 0 || line < group.unreadableLine)) {
                    group.unreadableLine = line;
                }
            }
        }
        settings->endGroup();
        for (const QString &readerKey : readerKeys) {
            const QString key = decodeReaderName(readerKey);
            if (!group.readerPaths.contains(key)) {
                group.keys.append(key);
            }
            group.readerPaths.insert(key, readerGroup + QLatin1Char('/') + readerKey);
        }
    }
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        std::sort(it->keys.begin(), it->keys.end());
        groupNames.append(it.key());
    }
    std::sort(groupNames.begin(), groupNames.end());
}

IniSettings::~IniSettings() = default;

QString IniSettings::decodeReaderName(const QString &name)
{
    bool high = false;
    for (const QChar c : name) {
        if (c.unicode() > 0xFF) {
            return name; // already decoded by the reader (%U escape)
        }
        if (c.unicode() >= 0x80) {
            high = true;
        }
    }
    if (!high) {
        return name;
    }
    static QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    const QByteArray bytes = name.toLatin1();
    QTextCodec::ConverterState state;
    const QString decoded = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        return name; // not UTF-8 after all: keep what the reader gave
    }
    return decoded;
}

QStringList IniSettings::childGroups() const
{
    return groupNames;
}

bool IniSettings::hasGroup(const QString &group) const
{
    return groups.contains(group);
}

QStringList IniSettings::childKeys(const QString &group) const
{
    const auto it = groups.constFind(group);
    return it == groups.constEnd() ? QStringList() : it->keys;
}

bool IniSettings::contains(const QString &group, const QString &key) const
{
    const auto it = groups.constFind(group);
    return it != groups.constEnd() && it->readerPaths.contains(key);
}

QVariant IniSettings::value(const QString &group, const QString &key) const
{
    const auto it = groups.constFind(group);
    if (it == groups.constEnd()) {
        return QVariant();
    }
    const auto path = it->readerPaths.constFind(key);
    if (path == it->readerPaths.constEnd()) {
        return QVariant();
    }
    return settings->value(path.value());
}

QString IniSettings::text(const QString &group, const QString &key) const
{
    return value(group, key).toString();
}

QStringList IniSettings::list(const QString &group, const QString &key) const
{
    return value(group, key).toStringList();
}

QString IniSettings::joinedText(const QString &group, const QString &key) const
{
    const QVariant read = value(group, key);
    if (read.userType() == QMetaType::QStringList) {
        return read.toStringList().join(QLatin1Char(','));
    }
    return read.toString();
}

int IniSettings::unreadableLine(const QString &group) const
{
    const auto it = groups.constFind(group);
    return it == groups.constEnd() ? 0 : it->unreadableLine;
}
