/*
 * Helpers for the jump-to-line and find-column actions. They read a typed line number into a
 * status, place a line of the source file as a header, title, record, footer, OFD end mark or
 * beyond the data for the file's kind, and search the column texts leftwards or rightwards from a
 * column. Each result has a message function that gives an empty string where nothing needs to be
 * said.
 */
#include "view/jumps.h"

#include "model/datatext.h"

namespace Jumps
{
TypedNumber parseTypedNumber(const QString &text)
{
    TypedNumber number;
    // Empty text returns the number as constructed, with no status set here.
    if (text.isEmpty())
        return number;
    bool ok = false;
    // Text that is not a base-10 integer, or that runs past int's range, sets ok to false and
    // gives NotNumber. "0" and negative numbers give BelowOne.
    number.value = text.toInt(&ok, 10);
    if (!ok)
        number.status = TypedNumber::NotNumber;
    else if (number.value <= 0)
        number.status = TypedNumber::BelowOne;
    else
        number.status = TypedNumber::Ok;
    return number;
}

QString typedNumberMessage(const TypedNumber &number, const QString &text)
{
    switch (number.status) {
    case TypedNumber::NotNumber:
        return QStringLiteral("请输入有效的行号,%1不是一个有效的整数").arg(text);
    case TypedNumber::BelowOne:
        return QStringLiteral("行号不能小于1");
    default:
        return QString();
    }
}

SourceLine locateSourceLine(SourceKind kind, int line, int headerLines, int titleRow, int records, int footerLines)
{
    SourceLine where;
    // The CSV title row is checked before the header lines, so a title row inside the header is
    // reported as the title. A titleRow of 0 or less means there is none.
    if (kind == SourceKind::Csv && titleRow > 0 && line == titleRow) {
        where.kind = SourceLine::Title;
        return where;
    }
    if (line <= headerLines) {
        where.kind = SourceLine::Header;
        where.index = line - 1;
        return where;
    }
    // k counts the lines after the header from 1. It is 64-bit so that records + 1 and records +
    // footerLines cannot overflow.
    const qint64 k = qint64(line) - headerLines;
    switch (kind) {
    case SourceKind::Ofd:
        if (k == qint64(records) + 1)
            where.kind = SourceLine::OfdEnd;
        else if (k > qint64(records) + 1)
            where.kind = SourceLine::Beyond;
        else
            where = SourceLine{SourceLine::Record, int(k - 1)};
        break;
    case SourceKind::Csv:
        // A CSV has no footer, so any line past the records is beyond the data.
        if (k > records)
            where.kind = SourceLine::Beyond;
        else
            where = SourceLine{SourceLine::Record, int(k - 1)};
        break;
    case SourceKind::Fixed:
        // Footers follow the records. With 10 records and 2 footer lines, k = 12 is footer index 1
        // and k = 13 is Beyond.
        if (k > qint64(records) + footerLines)
            where.kind = SourceLine::Beyond;
        else if (k > records)
            where = SourceLine{SourceLine::Footer, int(k - records - 1)};
        else
            where = SourceLine{SourceLine::Record, int(k - 1)};
        break;
    }
    return where;
}

QString sourceLineMessage(const SourceLine &where, const QStringList &headerLines, const QStringList &footerLines)
{
    switch (where.kind) {
    case SourceLine::Header:
        // value() gives an empty string for an index outside the list.
        return QStringLiteral("你输入的行号所在行在源文件中记录的是文件头:[%1]").arg(DataText::shown(headerLines.value(where.index)));
    case SourceLine::Title:
        return QStringLiteral("你输入的行号所在行在源文件中记录的是标题行");
    case SourceLine::OfdEnd:
        return QStringLiteral("你输入的行号所在行应该是OFD/类OFD文件结束标记[OFDCFEND]");
    case SourceLine::Footer:
        return QStringLiteral("你输入的行号所在行在源文件中记录的是文件尾:[%1]").arg(DataText::shown(footerLines.value(where.index)));
    case SourceLine::Beyond:
        return QStringLiteral("无此行,行号超出了数据最大行数值");
    // A record line gives no message, so the caller can jump to it.
    case SourceLine::Record:
        break;
    }
    return QString();
}

namespace
{
bool columnMatches(const QStringList &texts, const QString &text)
{
    // A column matches when any of its texts contains the search text, with letter case ignored.
    for (const QString &candidate : texts) {
        if (candidate.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

ColumnSearch findColumn(const QList<QStringList> &columnTexts, int start, const QString &text, bool rightwards)
{
    ColumnSearch search;
    const int last = columnTexts.size() - 1;
    if (rightwards) {
        // A rightwards search from the last column or beyond it stops at once. A start of -1
        // begins at column 0.
        if (start >= last) {
            search.result = ColumnSearch::AtEdge;
            return search;
        }
        for (int c = qMax(start + 1, 0); c <= last; ++c) {
            if (columnMatches(columnTexts.at(c), text))
                return ColumnSearch{ColumnSearch::Found, c};
        }
    } else {
        // A leftwards search from the first column or before it stops at once. A start past the
        // last column begins at the last one.
        if (start < 1) {
            search.result = ColumnSearch::AtEdge;
            return search;
        }
        for (int c = qMin(start - 1, last); c >= 0; --c) {
            if (columnMatches(columnTexts.at(c), text))
                return ColumnSearch{ColumnSearch::Found, c};
        }
    }
    return search;
}

QString columnSearchMessage(const ColumnSearch &search, bool rightwards)
{
    // A Found result gives an empty message.
    if (search.result == ColumnSearch::AtEdge)
        return rightwards ? QStringLiteral("已经在最后一列了,试试向左搜索...")
                          : QStringLiteral("已经在第一列了,试试向右搜索...");
    if (search.result == ColumnSearch::NotFound)
        return rightwards ? QStringLiteral("再往右没有你要搜索的列了...") : QStringLiteral("再往左没有你要搜索的列了...");
    return QString();
}
} // namespace Jumps
