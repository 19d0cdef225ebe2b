/*
 * Builds the compare view's grid from the stored records and edits that store from a selection of
 * the main table. buildGrid writes one line per stored record in ascending key order, formats type
 * "N" columns with thousand separators, then marks the columns whose texts change between
 * neighbouring lines. editStore either toggles one row or adds a whole selection, keying each
 * record by page offset plus row plus one and decoding only rows it newly stores. It returns the
 * status text for the outcome.
 */
#include "view/rowcompare.h"

#include "model/utils.h"

namespace RowCompare
{
Grid buildGrid(const QStringList &titles, const QStringList &types, const QMap<int, QStringList> &rows)
{
    Grid grid;
    const int columns = titles.size();
    for (int c = 1; c < columns; ++c) {
        // Types are per field, so column c takes type c - 1; a column without a type is not
        // numeric.
        if (c - 1 < types.size() && types.at(c - 1) == QLatin1String("N"))
            grid.numericColumns << c;
    }

    grid.cells.reserve(rows.size());
    // QMap iterates its keys in ascending order.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QStringList &values = it.value();
        QStringList line;
        line.reserve(columns);
        line << QString::number(it.key());
        for (int c = 1; c < columns; ++c) {
            // A record with fewer values than titles gets empty cells, so every line has `columns`
            // entries and the comparison below can read any column.
            QString value = c - 1 < values.size() ? values.at(c - 1) : QString();
            if (grid.numericColumns.contains(c))
                value = Utils::CovertDoubleQStringWithThousandSplit(value);
            line << value;
        }
        grid.cells << line;
    }

    // A column differs when any two neighbouring rows differ in it; the texts are
    // compared exactly as shown.
    for (int r = 1; r < grid.cells.size(); ++r) {
        const QStringList &previous = grid.cells.at(r - 1);
        const QStringList &current = grid.cells.at(r);
        for (int c = 1; c < columns; ++c) {
            // Comparing neighbours is enough, since texts that are not all equal differ in some
            // neighbouring pair; the contains check keeps each column once.
            if (!grid.differingColumns.contains(c) && previous.at(c) != current.at(c))
                grid.differingColumns << c;
        }
    }
    return grid;
}

QString editStore(QMap<int, QStringList> &store, const QList<RowSpan> &spans, qint64 pageOffset,
                  const std::function<QStringList(int record)> &decode)
{
    if (spans.isEmpty())
        return QString();
    const QString max = QString::number(kMaxRows);

    if (spans.size() == 1 && spans.first().rows() == 1) {
        // With a page offset of 100 and top row 4, the key is 105 and decode gets record 104.
        const int key = int(pageOffset + spans.first().top + 1);
        // Selecting a stored row again removes it, so only adding is held to kMaxRows.
        if (store.contains(key)) {
            store.remove(key);
            if (store.isEmpty())
                return QStringLiteral("比对器已清空");
            return QStringLiteral("比对器内还有%1行数据").arg(store.size());
        }
        if (store.size() >= kMaxRows)
            return QStringLiteral("比对器内已有") + max + QStringLiteral("行数据，每次比对最多") + max
                   + QStringLiteral("行！");
        store.insert(key, decode(key - 1));
        return QStringLiteral("比对器内已加入%1行数据").arg(store.size());
    }

    qint64 selected = 0;
    for (const RowSpan &span : spans)
        selected += span.rows();
    if (selected > kMaxRows)
        return QStringLiteral("警告:最多进行") + max + QStringLiteral("行数据比对,目前选择了")
               + QString::number(selected) + QStringLiteral("行!");
    // Rows already stored still count in `selected`, so 150 stored plus 60 selected is refused
    // even when some of the 60 are stored.
    if (selected + store.size() > kMaxRows)
        return QStringLiteral("警告:最多进行") + max + QStringLiteral("行数据比对,比对器内已有")
               + QString::number(store.size()) + QStringLiteral("行，目前还可加入")
               + QString::number(kMaxRows - store.size()) + QStringLiteral("行!");
    for (const RowSpan &span : spans) {
        for (int row = span.top; row <= span.bottom; ++row) {
            const int key = int(pageOffset + row + 1);
            // Rows already stored keep their values and are not decoded again.
            if (!store.contains(key))
                store.insert(key, decode(key - 1));
        }
    }
    return QStringLiteral("比对器内已加入%1行数据").arg(store.size());
}
} // namespace RowCompare
