/*
 * Guesses the separator, column count and title row of a delimiter file without a layout.
 * detectFile samples the first lines, detects their charset and hands them to detectLines.
 * detectLines decodes every line, splits it outside quotes with each candidate separator, and
 * keeps the separator with the lowest Utils::CVCcal value among those averaging at least two
 * cells. The first widest row of the winner becomes the title candidate, and letterRatio decides
 * whether it reads as titles. A CsvFileDefinition is then built from it; logs gather each step.
 */
#include "loading/delimiterdetector.h"

#include <cmath>

#include <QCoreApplication>
#include <QTextCodec>

#include "loading/csvlayoutmatcher.h"
#include "loading/csvrowsplitter.h"
#include "model/csvfielddefinition.h"
#include "model/utils.h"

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DelimiterDetector", text);
}

QStringList cellsOf(QTextCodec *codec, const QByteArray &line, const QString &separator)
{
    // Terminators are removed anywhere in the decoded line, not only at its end.
    QString text = codec->toUnicode(line);
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return CsvRowSplitter::splitOutsideQuotes(text, separator);
}

} // namespace

QStringList DelimiterDetector::defaultSeparators()
{
    return {QStringLiteral("|"), QStringLiteral(","), QStringLiteral("\t"), QStringLiteral(";"), QStringLiteral("#"),
            QString(QChar(0x0001)), QString(QChar(0x001F))};
}

QString DelimiterDetector::notRecognisedMessage()
{
    return tr("文件无法识别,请尝试配置解析规则,目前工具支持各类OFD文件,CSV文件,以及其他定长字段文件");
}

QString DelimiterDetector::separatorName(const QString &separator)
{
    if (separator == QLatin1String("\t"))
        return tr("制表符");
    if (separator == QString(QChar(0x01)))
        return tr("SOH控制符");
    if (separator == QString(QChar(0x1F)))
        return tr("1FH(US)单元分割符");
    return separator;
}

bool DelimiterDetector::letterRatio(const QStringList &cells, float *ratio)
{
    int all = 0;
    int letters = 0;
    for (const QString &cell : cells) {
        all += cell.size();
        for (const QChar c : cell)
            letters += c.unicode() > 64;
    }
    if (all == 0)
        return false;
    *ratio = float(letters) / float(all);
    return true;
}

DelimiterDetector::Result DelimiterDetector::detectFile(const QString &path, LibUcd::Handle detector,
                                                        const QStringList &supportCodecList, const Options &options)
{
    Result result;
    const CsvLayoutMatcher::PreRead head = CsvLayoutMatcher::preRead(path, SampleLines);
    // Only an open failure marks the file unreadable; other pre-read failures and an empty sample
    // just leave it unrecognised.
    result.unreadable = head.status == CsvLayoutMatcher::PreRead::OpenFailed;
    if (head.status != CsvLayoutMatcher::PreRead::Ok || head.joined.isEmpty())
        return result;
    const QString answer = LibUcd::CharsetDetect(detector, head.joined);
    // The detector's raw answer is mapped onto a supported codec name before decoding; the raw
    // answer stays first in the logs.
    const QString charset = CsvLayoutMatcher::autoCharsetName(answer, supportCodecList);
    result = detectLines(head.lines, charset, options);
    result.logs.prepend(tr("自动识别出来的原始编码格式") + answer);
    return result;
}

DelimiterDetector::Result DelimiterDetector::detectLines(const QList<QByteArray> &lines, const QString &charset,
                                                         const Options &options)
{
    Result result;
    QTextCodec *codec = QTextCodec::codecForName(charset.toLatin1());
    // Without lines, a codec or separators the result stays unrecognised.
    if (lines.isEmpty() || !codec || options.separators.isEmpty())
        return result;

    QString bestSeparator;
    QList<QStringList> bestRows;
    // The start value is above any expected coefficient, so the first separator averaging two
    // cells is taken.
    double bestCv = 999.0;
    int columnCount = 1;
    int titleIndex = -1;

    for (const QString &separator : options.separators) {
        result.logs << tr("开始尝试基于") + separator + tr("解析数据...");
        // One line gives no variation to measure: the separator yielding the most cells wins, only
        // above one cell since columnCount starts at 1, and the earlier separator keeps a tie.
        if (lines.size() == 1) {
            const QStringList cells = cellsOf(codec, lines.first(), separator);
            if (cells.size() > columnCount) {
                bestRows = {cells};
                columnCount = cells.size();
                bestSeparator = separator;
                titleIndex = 0;
            }
            continue;
        }
        QList<QStringList> rows;
        float total = 0;
        for (const QByteArray &line : lines) {
            const QStringList cells = cellsOf(codec, line, separator);
            rows.append(cells);
            total += float(cells.size());
        }
        const double cv = Utils::CVCcal(rows);
        const float average = total / float(rows.size());
        result.logs << tr("上一个分隔符离散系数") + QString::number(bestCv) << tr("本分隔符离散系数") + QString::number(cv)
                    << tr("平均列") + QString::number(double(average));
        // An equal coefficient replaces the earlier best, so among ties the later separator wins.
        if (average < 2.0f || bestCv < cv)
            continue;
        bestSeparator = separator;
        bestRows = rows;
        bestCv = cv;
        // The title candidate is the first row with the most cells.
        titleIndex = -1;
        // Single-cell rows never qualify; if no row has two cells, columnCount stays -1 and the
        // check after the loop drops the result.
        columnCount = -1;
        int candidateCells = 0;
        for (int i = 0; i < rows.size(); ++i) {
            const int cells = rows.at(i).size();
            if (cells > 1 && cells > candidateCells) {
                candidateCells = cells;
                titleIndex = i;
                columnCount = cells;
            }
        }
    }

    if (columnCount <= 1 || bestSeparator.isEmpty() || titleIndex < 0 || titleIndex >= bestRows.size())
        return result;
    result.logs << tr("最终决定使用的分隔符") + bestSeparator << tr("列数") + QString::number(columnCount)
                << tr("开始行号") + QString::number(titleIndex + 1);

    const QStringList &candidate = bestRows.at(titleIndex);
    bool isTitle = false;
    float r1 = 0;
    if (letterRatio(candidate, &r1)) {
        // Example with the default ratios: title x1,y2 has 2 letters in 4 characters (0.5, not
        // above 0.7), but the next row 10,20 has 0, and the difference 0.5 exceeds 0.2, so it is a
        // title.
        if (r1 > options.titleCharRatio) {
            isTitle = true;
        } else if (titleIndex + 1 < bestRows.size() && bestRows.at(titleIndex + 1).size() == candidate.size()) {
            float r2 = 0;
            if (letterRatio(bestRows.at(titleIndex + 1), &r2) && std::fabs(r2 - r1) > options.titleCharRatioDiff)
                isTitle = true;
        }
    }

    QStringList titles;
    for (int k = 0; k < candidate.size(); ++k) {
        // Empty title cells get a placeholder name; without a title the columns are numbered from
        // 1.
        if (isTitle)
            titles << (candidate.at(k).isEmpty() ? tr("未定义的字段名") : candidate.at(k));
        else
            titles << tr("第") + QString::number(k + 1) + tr("列");
    }
    QList<CsvFieldDefinition> fields;
    for (const QString &title : titles) {
        CsvFieldDefinition field;
        field.setFieldDescribe(title);
        fields << field;
    }

    CsvFileDefinition def;
    def.setFfAuto(true);
    def.setAutoecoding(true);
    def.setSplit(bestSeparator);
    def.setEcoding(charset);
    def.setFileIni(tr("自动解析引擎"));
    def.setUseAble(true);
    def.setFieldCount(candidate.size());
    // Splitting outside quotes matches how detection split; endIgnoreRow -1 makes the reader find
    // trailing non-data lines from the end.
    def.setClearQuotes(true);
    def.setTrim(false);
    def.setEndwithflag(QStringLiteral("0"));
    def.setEndIgnoreRow(-1);
    const QString describe = tr("基于 ") + separatorName(bestSeparator) + tr(" 的固定分隔符文件");
    def.setFileDescribe(describe);
    def.setFileNameWithCount(describe);
    // Rows are 1-based: a title at index 2 gives title row 3 and data from row 4. Without a title,
    // the title row is 0 and data starts at that same row 3, so earlier lines become header.
    def.setTitlerowindex(isTitle ? titleIndex + 1 : 0);
    def.setDatabeginrowindex(isTitle ? titleIndex + 2 : titleIndex + 1);
    def.setFieldList(fields);

    result.recognised = true;
    result.definition = def;
    result.titles = titles;
    return result;
}
