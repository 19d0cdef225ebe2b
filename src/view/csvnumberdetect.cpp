/*
 * Samples up to kSampleRecords records of a delimited file and gives each column a number format:
 * either numeric, with the widest decimal places seen, or not numeric. The first record sets a
 * format for every column and seeds a set of candidates. Later records only revisit columns that
 * are numeric or still candidates.
 */
#include "view/csvnumberdetect.h"

#include <QSet>

namespace
{
enum class ValueKind { Empty, Integer, Decimal, Text };

// d receives the decimal places of a decimal value: the length of the text
// between the first "." and the next one.
ValueKind classify(const QString &value, int *decimals)
{
    if (value.isEmpty())
        return ValueKind::Empty;
    bool ok = false;
    value.toDouble(&ok);
    // A value that parses as a number but holds a space counts as text, so spaced values never
    // make a column numeric.
    if (!ok || value.contains(QLatin1Char(' ')))
        return ValueKind::Text;
    // "12" stops here as an Integer. "12.50" goes on and gets 2 decimal places, taken from the
    // text after the dot with its trailing zero included.
    if (!value.contains(QLatin1Char('.')))
        return ValueKind::Integer;
    *decimals = value.section(QLatin1Char('.'), 1, 1).length();
    return ValueKind::Decimal;
}

FieldIsNumber makeFormat(bool isNumber, int decimals)
{
    FieldIsNumber format;
    format.setIsNumber(isNumber);
    format.setDecimalLength(decimals);
    return format;
}
} // namespace

namespace CsvNumberDetect
{

QHash<int, FieldIsNumber> detect(int columnCount, int records, const std::function<QStringList(int)> &rowAt)
{
    QHash<int, FieldIsNumber> result;
    if (records <= 0 || columnCount <= 0)
        return result;

    QSet<int> candidates;
    const QStringList first = rowAt(0);
    for (int c = 0; c < columnCount; ++c) {
        // Missing trailing values count as empty, which keeps the column a candidate.
        const QString value = c < first.size() ? first.at(c) : QString();
        int decimals = 0;
        switch (classify(value, &decimals)) {
        case ValueKind::Decimal:
            result.insert(c, makeFormat(true, decimals));
            break;
        case ValueKind::Integer:
        case ValueKind::Empty:
            result.insert(c, makeFormat(false, 0));
            candidates.insert(c);
            break;
        case ValueKind::Text:
            result.insert(c, makeFormat(false, 0));
            break;
        }
    }

    // Record 0 was read above, so the loop starts at 1 and reads at most records 1 to 19.
    const int sample = qMin(records, kSampleRecords);
    for (int r = 1; r < sample; ++r) {
        const QStringList row = rowAt(r);
        for (int c = 0; c < columnCount; ++c) {
            const bool numeric = result.value(c).getIsNumber();
            if (!numeric && !candidates.contains(c))
                continue;
            const QString value = c < row.size() ? row.at(c) : QString();
            int decimals = 0;
            switch (classify(value, &decimals)) {
            case ValueKind::Decimal:
                candidates.remove(c);
                // The widest decimals win: values 3.25 and then 7.1 keep 2 places.
                if (!numeric || result.value(c).getDecimalLength() < decimals)
                    result.insert(c, makeFormat(true, decimals));
                break;
            case ValueKind::Integer:
            case ValueKind::Empty:
                candidates.insert(c);
                break;
            case ValueKind::Text:
                // Once text is seen, the column is neither numeric nor a candidate, so the check
                // above skips it for the remaining records.
                if (numeric)
                    result.insert(c, makeFormat(false, 0));
                candidates.remove(c);
                break;
            }
        }
    }
    return result;
}

} // namespace CsvNumberDetect
