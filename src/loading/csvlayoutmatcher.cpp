/*
 * Decides which configured CSV layout fits a file. match() drops list positions that name no
 * layout and sizes one pre-read to the largest number of lines any listed layout decodes. It reads
 * the file's first lines once with preRead(), runs charset detection once if a usable layout asks
 * for AUTO, then calls tryLayout() on each layout in list order. tryLayout() decodes the lines
 * with the layout's codec and checks the first and last line, then follows one of three paths: a
 * title row, a file without a data row, or a first data row. The first layout to pass is returned
 * with its resolved encoding and titles; each failing layout adds a cause to the faults.
 */
#include "loading/csvlayoutmatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>

#include "loading/csvrowsplitter.h"
#include "loading/filesniffer.h"
#include "model/datatext.h"

namespace {

// Looks texts up under the CsvLayoutMatcher translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("CsvLayoutMatcher", text);
}

// The two wordings of the version-row messages; they differ in the comma after
// the version and in the missing-row text.
enum class VersionTexts { S, T };

// vcr is the 1-based row number that is placed into the text.
QString missingVersionRowText(VersionTexts set, int vcr)
{
    if (set == VersionTexts::S)
        return tr("在本配置描述的文件第") + QString::number(vcr)
               + tr("行为文件内版本检查行，但是打开的文件无法获取到本行数据，可能不是该类型的文件");
    return tr("在本配置描述的文件第") + QString::number(vcr)
           + tr("行为文件内版本检查行,但是打开的文件无法获取到本行数据,可能不是该类型的文件");
}

// A non-zero mode picks the "contains the version" wording and mode 0 the "is the version"
// wording; %1 is the row, %2 the configured version and %3 the row as read, passed through
// DataText::shown.
QString versionMismatchText(VersionTexts set, const CsvFileDefinition &layout, const QString &line)
{
    const int vcr = layout.getVersioncheckrow();
    QString text;
    if (layout.getVersioncheckmode() != 0)
        text = set == VersionTexts::S
                   ? tr("配置文件中标注文件第%1行内容应该包含版本号[%2]，但是打开的文件第%1行是[%3],无法模糊匹配到版本号,"
                        "无法确认该文件符合本解析规则")
                   : tr("配置文件中标注文件第%1行内容应该包含版本号[%2],但是打开的文件第%1行是[%3],无法模糊匹配到版本号,"
                        "无法确认该文件符合本解析规则");
    else
        text = set == VersionTexts::S
                   ? tr("配置文件中标注文件第%1行内容应该是版本号[%2]，但是打开的文件第%1行是[%3],无法确认该文件符合本解析规则")
                   : tr("配置文件中标注文件第%1行内容应该是版本号[%2],但是打开的文件第%1行是[%3],无法确认该文件符合本解析规则");
    return text.arg(QString::number(vcr), layout.getVersion(), DataText::shown(line));
}

// The version-row test shared by the branches: passes without a check; fails when
// the row was not read or does not carry the version.
bool versionRowPasses(const CsvFileDefinition &layout, const QStringList &texts, VersionTexts missingSet,
                      VersionTexts mismatchSet, QString *cause)
{
    const int vcr = layout.getVersioncheckrow();
    // A row number below 1 means this layout has no version check.
    if (vcr < 1)
        return true;
    // texts holds only the decoded pre-read lines, so a version row past their count (row 60 with
    // 52 lines) is reported as missing rather than compared.
    if (texts.size() < vcr) {
        *cause = missingVersionRowText(missingSet, vcr);
        return false;
    }
    // Rows are 1-based: row 3 is texts[2].
    const QString &line = texts.at(vcr - 1);
    if (CsvLayoutMatcher::checkCSVVersion(layout, line))
        return true;
    *cause = versionMismatchText(mismatchSet, layout, line);
    return false;
}

// Each field carries only its description, one per entry, in order.
QList<CsvFieldDefinition> columnsNamed(const QStringList &describes)
{
    QList<CsvFieldDefinition> fields;
    fields.reserve(describes.size());
    for (const QString &describe : describes) {
        CsvFieldDefinition field;
        field.setFieldDescribe(describe);
        fields.append(field);
    }
    return fields;
}

// Placeholder titles numbered from 1: a count of 3 gives titles for columns 1, 2 and 3.
QStringList generatedTitles(int count)
{
    QStringList titles;
    for (int k = 1; k <= count; ++k)
        titles << tr("未定义的字段名(第%1列)").arg(k);
    return titles;
}

// The configured field descriptions, used as titles when the file has no title row.
QStringList columnDescribes(const CsvFileDefinition &layout)
{
    QStringList titles;
    for (const CsvFieldDefinition &field : layout.getFieldList())
        titles << field.getFieldDescribe();
    return titles;
}

QString noDataBeginRowText()
{
    return tr("配置文件中未配置有效的数据内容起始行(datarowbeginindex),无法确认该文件符合本解析规则");
}

// A data row as the branches without a title row split it: one character of a
// trailing separator dropped first when rows end with the separator.
QStringList splitDataRow(const CsvFileDefinition &layout, QString row)
{
    // Only the flag value "1" means rows end with a separator, and exactly one character is
    // chopped whatever the separator's length.
    if (layout.getEndwithflag() == QLatin1String("1"))
        row.chop(1);
    return CsvRowSplitter::splitForLayout(row, layout.getSplit(), layout.getClearQuotes());
}

} // namespace

QString CsvLayoutMatcher::noConfigMessage()
{
    return tr("配置目录中，无任何关于CSV文件的配置，请配置后再使用");
}

bool CsvLayoutMatcher::checkCSVVersion(const CsvFileDefinition &def, const QString &line)
{
    if (def.getVersioncheckrow() <= 0)
        return true;
    const int mode = def.getVersioncheckmode();
    // Both comparisons trim the line first and are case-sensitive.
    if (mode == 0)
        return line.trimmed() == def.getVersion();
    if (mode > 0)
        return line.trimmed().contains(def.getVersion(), Qt::CaseSensitive);
    return false;
}

QString CsvLayoutMatcher::autoCharsetName(const QString &detectorAnswer, const QStringList &supportCodecList)
{
    // FileSniffer normalises the answer against the supported codec list; a GB18030 written in any
    // case is rewritten in upper case.
    QString name = FileSniffer::normaliseCharset(detectorAnswer, supportCodecList);
    if (name.toUpper() == QLatin1String("GB18030"))
        name = QStringLiteral("GB18030");
    // An accepted answer the codec library has no codec for cannot decode anything.
    if (!QTextCodec::codecForName(name.toLatin1()))
        name = QStringLiteral("UTF-8");
    return name;
}

CsvLayoutMatcher::PreRead CsvLayoutMatcher::preRead(const QString &path, int maxLines)
{
    PreRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = PreRead::OpenFailed;
        return result;
    }
    // Each readLine asks for one byte more than MaxLineBytes, so a line that is too long shows up
    // as longer than the limit rather than passing as a short one.
    while (result.lines.size() < maxLines && !file.atEnd()) {
        const QByteArray line = file.readLine(qint64(MaxLineBytes) + 1);
        if (line.isEmpty())
            break; // read error
        // Longer than the limit, or cut at the limit with more of the line to come.
        if (line.size() > MaxLineBytes || (!line.endsWith('\n') && !file.atEnd())) {
            // A line that is too long discards everything read so far, so the caller never gets a
            // partial head.
            result.status = PreRead::LineTooLong;
            result.lines.clear();
            result.joined.clear();
            return result;
        }
        // lines keeps each line with its terminator, and joined concatenates them for charset
        // detection.
        result.lines.append(line);
        result.joined.append(line);
    }
    // An empty file, or a first read that returns nothing, reports Empty.
    if (result.lines.isEmpty())
        result.status = PreRead::Empty;
    return result;
}

bool CsvLayoutMatcher::tryLayout(const CsvFileDefinition &layout, const QList<QByteArray> &lines,
                                 const QString &autoCharset, CsvFileDefinition *taken, QStringList *titles,
                                 QString *cause, QStringList *logs)
{
    if (!layout.getUseAble()) {
        *cause = tr("配置文件不可用");
        return false;
    }

    // Works on a copy, so the resolved encoding and any derived columns reach only *taken and the
    // configured layout is left as it is.
    CsvFileDefinition def = layout;
    QString encoding = def.getEcoding();
    // "AUTO" in any letter case is replaced by the charset match() detected.
    if (encoding.toUpper() == QLatin1String("AUTO"))
        encoding = autoCharset;
    def.setEcoding(encoding);
    if (logs)
        *logs << tr("开始预加载文件内容判断是否符合本规则") + encoding;
    // A resolved name without a codec rejects the layout before any line is decoded.
    QTextCodec *codec = def.getCodec();
    if (!codec) {
        *cause = tr("配置文件中的文件编码[%1]不是本程序支持的编码方式,无法解析").arg(encoding);
        return false;
    }

    const int dbr = def.getDatabeginrowindex();
    const int eir = def.getEndIgnoreRow();
    const int t = def.getTitlerowindex();
    const QString split = def.getSplit();

    QStringList texts;
    // Decodes only the lines a layout looks at: data begin row plus ignored end rows plus 10,
    // bounded by the lines pre-read. For example dbr 2 and eir 1 decode up to 13 lines; qMax keeps
    // a negative sum at 0.
    const int want = qMin(lines.size(), qMax(0, dbr + eir + 10));
    texts.reserve(want);
    for (int i = 0; i < want; ++i) {
        const QByteArray &line = lines.at(i);
        // The terminator is cut from the raw bytes before decoding, so the texts compare without
        // line endings.
        const int cut = CsvRowSplitter::terminatorLength(line.constData(), line.size());
        texts << codec->toUnicode(line.constData(), line.size() - cut);
    }
    const int n = texts.size();

    if (!def.getFirstrowcheck().isEmpty() && (n == 0 || def.getFirstrowcheck() != texts.at(0))) {
        *cause = tr("配置文件中标注文件第1行内容应该是[%1]，但是打开的文件第1行是[%2],不满足首行检查要求,"
                    "无法确认该文件符合本解析规则")
                     .arg(def.getFirstrowcheck(), n > 0 ? DataText::shown(texts.at(0)) : QString());
        return false;
    }
    // The last-row check applies only when the lines number one short of dbr + eir, which is the
    // size of a file with headers and footers but no data. With dbr 3 and eir 1 the file must have
    // 3 lines, and the third must equal the check.
    if (!def.getLastrowcheck().isEmpty() && n > 0 && n == dbr + eir - 1 && def.getLastrowcheck() != texts.last()) {
        *cause = tr("配置文件中标注文件最后1行内容应该是[%1]，但是打开的文件最后1行是[%2],不满足尾行检查要求,"
                    "无法确认该文件符合本解析规则")
                     .arg(def.getLastrowcheck(), DataText::shown(texts.last()));
        return false;
    }

    // A field count of -1 means the columns are taken from the file rather than from the
    // configuration.
    const bool autoColumns = def.getFieldCount() == -1;

    // A: the column titles stand in a title row.
    if (t >= 1) {
        // t is 1-based, and the title row must be among the decoded lines.
        if (n < t) {
            *cause = tr("未在本配置描述的文件第") + QString::number(t) + tr("行找到有效标题行,无法认定文件属于此类型");
            return false;
        }
        QString title = texts.at(t - 1);
        if (title.isEmpty()) {
            *cause = tr("在本配置描述的文件第") + QString::number(t)
                     + tr("行找到的标题内容为空，无法提取接口文件列名信息");
            return false;
        }
        // Here the trailing separator is cut by the separator's full length before splitting.
        if (def.getEndwithflag() == QLatin1String("1"))
            title.chop(split.size());
        const QStringList cells = CsvRowSplitter::splitForLayout(title, split, def.getClearQuotes());
        if (autoColumns) {
            // Auto columns need at least two title cells. Empty cells get numbered placeholder
            // descriptions, while *titles keeps the cells as read.
            if (cells.size() < 2) {
                *cause = tr("在本配置描述的文件第") + QString::number(t) + tr("行使用分隔符[") + split
                         + tr("]找到的标题列数为小于2，可能不是该类型的文件");
                return false;
            }
            if (!versionRowPasses(def, texts, VersionTexts::S, VersionTexts::S, cause))
                return false;
            QStringList describes;
            for (int k = 0; k < cells.size(); ++k)
                describes << (cells.at(k).isEmpty() ? tr("未定义的字段名(第%1列)").arg(k + 1) : cells.at(k));
            def.setFieldCount(cells.size());
            def.setFieldList(columnsNamed(describes));
            *taken = def;
            *titles = cells;
            return true;
        }
        // With a fixed count, the title must have exactly the configured number of cells.
        if (def.getFieldCount() == cells.size()) {
            if (!versionRowPasses(def, texts, VersionTexts::S, VersionTexts::S, cause))
                return false;
            *taken = def;
            *titles = cells;
            return true;
        }
        *cause = tr("在文件第") + QString::number(t) + tr("行找到的标题列数[") + QString::number(cells.size())
                 + tr("]和配置文件中的[") + QString::number(def.getFieldCount())
                 + tr("]不一致,可能不是本版本的文件,无法解析,无法解析,如果这是一个新增字段的新版本,请先配置后再解析");
        return false;
    }

    // B: no title row and not even one data row.
    if (n < dbr + eir) {
        // Fewer lines than dbr + eir means there is no data row, so the file can only be accepted
        // through its version row; a layout without one is refused.
        const int vcr = def.getVersioncheckrow();
        if (vcr < 1) {
            *cause = tr("基于该配置文件解析当前文件得出的结论是:当前文件应该是一个不含数据记录的空文件并且未开启版本检查,"
                        "程序无法确认本配置符合这个文件的解析规则,程序至少需要一行数据去评估是否满足本解析规则...");
            return false;
        }
        // Here the missing-row message also says how many lines the file has.
        if (n < vcr) {
            *cause = tr("在本配置描述的文件第%1行为文件内版本检查行,但是打开的文件只有%2行,无法获取到本行数据,"
                        "可能不是该类型的文件")
                         .arg(vcr)
                         .arg(n);
            return false;
        }
        if (!versionRowPasses(def, texts, VersionTexts::T, VersionTexts::T, cause))
            return false;
        // Even after the version row passes, the file must be exactly one line short of dbr + eir;
        // for example dbr 4 and eir 2 expect 5 lines.
        if (n != dbr + eir - 1) {
            *cause = tr("根据此解析规则,空文件至少也应该有%1行,%2行文件头,%3行文件尾~~,但是目前文件只有%4行,"
                        "无法断定打开的文件满足此解析规则...")
                         .arg(dbr + eir - 1)
                         .arg(dbr - 1)
                         .arg(eir)
                         .arg(n);
            return false;
        }
        // A fixed layout is taken with its configured descriptions as titles.
        if (!autoColumns) {
            *taken = def;
            *titles = columnDescribes(def);
            return true;
        }
        // Auto columns need a data row to count cells, and dbr below 1 names none.
        if (dbr < 1) {
            *cause = noDataBeginRowText();
            return false;
        }
        if (n < dbr) {
            *cause = tr("文件内无标题行且字段数配置配置为AUTO的情况下,至少需要一行数据内容才能分析文件是否满足此规则...");
            return false;
        }
        const QStringList cells = splitDataRow(def, texts.at(dbr - 1));
        if (cells.size() <= 1) {
            *cause = tr("在本配置描述的文件第") + QString::number(dbr) + tr("行使用分隔符[") + split
                     + tr("]找到的数据列数小于2,无法断定为该类型的文件...");
            return false;
        }
        *titles = generatedTitles(cells.size());
        def.setFieldCount(cells.size());
        def.setFieldList(columnsNamed(*titles));
        *taken = def;
        return true;
    }

    // C and D: no title row, data rows present; the first data row decides.
    if (dbr < 1) {
        *cause = noDataBeginRowText();
        return false;
    }
    // The row at dbr, the first data row, decides the column count.
    const QStringList cells = splitDataRow(def, texts.at(dbr - 1));
    if (autoColumns) {
        // Auto columns need at least two cells. The count becomes the field count, and the titles
        // are generated placeholders.
        if (cells.size() < 2) {
            *cause = tr("在本配置描述的文件第") + QString::number(dbr) + tr("行使用分隔符[") + split
                     + tr("]找到的数据列数小于2,无法断定为该类型的文件");
            return false;
        }
        if (!versionRowPasses(def, texts, VersionTexts::T, VersionTexts::T, cause))
            return false;
        *titles = generatedTitles(cells.size());
        def.setFieldCount(cells.size());
        def.setFieldList(columnsNamed(*titles));
        *taken = def;
        return true;
    }
    // A fixed layout needs exactly the configured count. The version test here uses the S wording
    // when the row is missing and the T wording on a mismatch.
    if (cells.size() == def.getFieldCount()) {
        if (!versionRowPasses(def, texts, VersionTexts::S, VersionTexts::T, cause))
            return false;
        *taken = def;
        *titles = columnDescribes(def);
        return true;
    }
    *cause = tr("在文件第") + QString::number(dbr) + tr("行(基于该配置的第一行有效数据)找到的数据有[")
             + QString::number(cells.size()) + tr("]列数据,和配置文件中定义的列数[")
             + QString::number(def.getFieldCount())
             + tr("]不一致，可能不是本版本的文件,无法解析,如果这是一个新增字段的新版本,请先配置后再解析");
    return false;
}

CsvLayoutMatcher::Result CsvLayoutMatcher::match(const Input &input)
{
    Result result;
    // An empty list leaves the outcome at NothingListed, with no message.
    if (input.list.isEmpty())
        return result;
    if (!input.configs || input.configs->isEmpty()) {
        result.outcome = NoConfig;
        result.message = noConfigMessage();
        return result;
    }

    // Positions that name no layout (the configuration changed under the caller)
    // are skipped rather than read out of range.
    QList<matchIndex> positions;
    for (const matchIndex &position : input.list) {
        if (position.configIndex >= 0 && position.configIndex < input.configs->size()
            && position.definitionIndex >= 0
            && position.definitionIndex < input.configs->at(position.configIndex).definitions.size())
            positions << position;
    }

    // The pre-read covers at least 50 lines, and as many as any listed layout decodes (dbr + eir +
    // 10), so tryLayout has every line it would read. For example, dbr 60 and eir 2 raise it to
    // 72.
    int preReadLines = 50;
    for (const matchIndex &position : positions) {
        const CsvFileDefinition &def = input.configs->at(position.configIndex).definitions.at(position.definitionIndex);
        preReadLines = qMax(preReadLines, def.getDatabeginrowindex() + def.getEndIgnoreRow() + 10);
    }

    const PreRead head = preRead(input.path, preReadLines);
    // Depending on the pre-read status, refusedAtPreRead may fill the result and end the match
    // before any layout is tried.
    if (refusedAtPreRead<CsvLayoutMatcher>(head.status, input.path, result))
        return result;

    bool detected = false;
    QString autoCharset;
    for (const matchIndex &position : positions) {
        const CsvFileDefinition &layout =
            input.configs->at(position.configIndex).definitions.at(position.definitionIndex);
        // Detection runs at most once, on the joined pre-read bytes, and only for a usable layout
        // set to AUTO; later layouts reuse autoCharset.
        if (layout.getUseAble() && layout.getEcoding().toUpper() == QLatin1String("AUTO") && !detected) {
            const QString answer = LibUcd::CharsetDetect(input.detector, head.joined);
            result.logs << tr("基于配置自动识别出来的原始编码格式") + answer;
            autoCharset = autoCharsetName(answer, input.supportCodecList);
            detected = true;
        }
        QString cause;
        // The first passing layout wins, and the faults gathered from earlier layouts are cleared.
        if (tryLayout(layout, head.lines, autoCharset, &result.definition, &result.titles, &cause, &result.logs)) {
            result.outcome = Taken;
            result.takenIndex = position;
            result.faults.clear();
            return result;
        }
        // Each failing layout records its position and its cause, in list order.
        FaultCause fault;
        fault.setConfigIndex2(position);
        fault.setCause(cause);
        result.faults << fault;
    }
    // Also reached when every listed position was dropped, which leaves faults empty.
    result.outcome = NoLayout;
    result.message = noLayoutMessage();
    return result;
}
