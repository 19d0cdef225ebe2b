#include "editing/importrun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "editing/fieldvalidation.h"
#include "editing/importfieldbytes.h"
#include "editing/importmatch.h"
#include "editing/importmessages.h"
#include "editing/xlsxcelltext.h"
#include "editing/xlsxexport.h"
#include "loading/recordcompressor.h"
#include "model/storedrecord.h"
#include "model/systemmemory.h"
#include "model/taskprogress.h"

namespace XlsxImport
{
using Cell = XlsxReader::Cell;

class ImportRun::Rows
{
public:
    Rows(const Layout &layout, RecordCompressor *compressor, TaskProgress *progress, Result *result)
        : m_layout(layout)
        , m_encoder(layout.codec)
        , m_compressor(compressor)
        , m_progress(progress)
        , m_result(result)
        , m_n(layout.fields.size())
        , m_values(m_n)
        , m_cellOf(m_n)
    {
        const int count = layout.recordValues && layout.valuesIn && layout.valueIn ? layout.records.size() : 0;
        if (count == 0)
            return;
        ImportMatch::Records records;
        records.count = count;
        records.fields = m_n;
        records.values = [this](int record) { return m_layout.recordValues(record); };
        records.comparedValues = [this](int record) { return comparedValues(m_layout.recordValues(record)); };
        records.value = [this](int record, int field) {
            return exportedCellText(m_layout.valueIn(m_layout.records, record, field), m_layout.fields.at(field));
        };
        records.key = [this](const QStringList &values) { return recordKey(values); };
        records.fieldBytes = [this](int record) { return fieldBytesOf(record); };
        records.encoded = [this](int field, const QString &value) { return encodedValue(field, value); };
        records.builtFields = [this](const QStringList &values) { return builtFieldsOf(values); };
        if (m_layout.fieldCounts.size() >= 2)
            records.fieldCounts.assign(m_layout.fieldCounts.cbegin(), m_layout.fieldCounts.cend());
        records.rowValues = [this](int row) { return rowValues(row); };
        records.rowValue = [this](int row, int field) { return rowValue(row, field); };
        records.rowBytes = [this](int row) { return rowFieldBytes(row); };
        records.recordBytes = [this](int record) { return plainRecord(record); };
        records.rowRecordBytes = [this](int row) { return rowRecordBytes(row); };
        for (const fieldType &field : m_layout.fields)
            records.fieldSpans.emplace_back(qMax(0, field.rowBeginIndex), qMax(0, field.length));
        records.stopped = [this]() { return stopped(); };
        m_match = std::make_unique<ImportMatch>(std::move(records));
    }

    // The next data row of the workbook (a row without cells: a blank row between
    // rows of data). False when the import was stopped.
    bool addRow(const XlsxReader::Row &row)
    {
        ++m_rowsAdded;
        placeCells(row, &m_cellOf);
        m_textsMade = false;
        const int record = m_match ? m_match->addRow(CellsRow(*this)) : -1;
        if (record == -2)
            return false;
        if (record >= 0) {
            // The open file's record itself, not a copy of its bytes: a view into the
            // memory the file was read into costs no more than its place in the list.
            m_result->records << m_layout.records.at(record);
            m_result->sharesOpenRecords = true;
            return true;
        }
        makeTexts();
        // A value with a character that is no text may be one a record shows: which
        // bytes it takes is settled after the last row. Until then its fault waits,
        // and the record holds blanks there. Records are built past a fault too, so
        // that the match sees every row; the import gives none of them.
        const int dataIndex = m_rowsAdded - 1;
        QStringList errors;
        for (int c = 0; c < m_n; ++c) {
            const fieldType &field = m_layout.fields.at(c);
            const Cell *cell = m_cellOf.at(c);
            if (cell && cell->type == Cell::Type::FormulaWithoutValue)
                errors << QStringLiteral("Excel第[%1]行,字段[%2]是公式,但是文件中没有保存它的计算结果,请在Excel中打开并保存后再导入...")
                              .arg(row.number)
                              .arg(field.describe);
            if (!m_match || FieldValidation::unstorableCharacterAt(m_values[c].text) < 0) {
                checkValue(field, row.number, m_encoder, &m_values[c], &errors);
                continue;
            }
            QStringList waiting;
            checkValue(field, row.number, m_encoder, &m_values[c], &waiting);
            m_waiting.push_back({dataIndex, c, waiting, m_values[c].text});
            m_values[c].bytes = QByteArray(qMax(0, field.length), ' ');
            m_values[c].kept = true;
        }
        QByteArray built;
        if (errors.isEmpty() && !buildRecord(m_layout, m_encoder, m_values, row.number, &built, &errors))
            built.clear();
        if (m_match || m_result->errors.isEmpty())
            m_result->records << (m_compressor && !built.isEmpty() ? m_compressor->store(built) : built);
        m_result->errors << errors;
        capErrors(&m_result->errors, &m_unlisted);
        return true;
    }

    // After the last row: settles the match, gives the rows the bytes they keep,
    // encodes anew the rows of records nothing tells apart, and notes what the
    // question names. False when stopped.
    bool finish()
    {
        m_result->recordsBefore = m_layout.records.size();
        if (!m_match)
            return true;
        // The cells of the rows read lie freed between the records built; the
        // match's tables are not made on top of them.
        SystemMemory::giveBackFreedPages();
        if (!m_match->finish())
            return false;
        // A waiting fault of a value that keeps no bytes, nor is written with blanks
        // in place of what is no text, is the row's.
        const ImportMatch::KeptFields &kept = m_match->keptFields();
        const std::vector<std::pair<int, int>> &blanked = m_match->blankedFields();
        const auto before = [](const ImportMatch::KeptField &a, const ImportMatch::KeptField &b) {
            return a.row != b.row ? a.row < b.row : a.field < b.field;
        };
        for (const Waiting &waiting : m_waiting) {
            ImportMatch::KeptField field;
            field.row = waiting.row;
            field.field = waiting.field;
            if (!std::binary_search(kept.cbegin(), kept.cend(), field, before)
                && !std::binary_search(blanked.cbegin(), blanked.cend(), std::make_pair(waiting.row, waiting.field)))
                m_result->errors << waiting.errors;
        }
        capErrors(&m_result->errors, &m_unlisted);
        if (!m_result->errors.isEmpty())
            return true;
        const std::vector<int> &rebuilt = m_match->rowsRebuilt();
        for (const int row : rebuilt) {
            const int record = m_match->recordOfRow(row);
            if (record >= 0) {
                m_result->records[row] = m_layout.records.at(record);
                continue;
            }
            const QStringList values = m_layout.recordValues(m_match->shownRecordOfRow(row));
            for (int c = 0; c < m_n; ++c) {
                FieldValue &value = m_values[c];
                value.text = exportedCellText(values.value(c), m_layout.fields.at(c));
                value.encoded = false;
                value.kept = false;
            }
            // Blank rows between rows of data are rows: data row i is workbook row i + 2.
            const int rowNumber = row + 2;
            QStringList errors;
            for (int c = 0; c < m_n; ++c) {
                FieldValue &value = m_values[c];
                // A value that cannot be stored keeps the bytes the match gives it, or
                // is written with blanks; else it is refused.
                ImportMatch::KeptField field;
                field.row = row;
                field.field = c;
                if (FieldValidation::unstorableCharacterAt(value.text) >= 0
                    && (std::binary_search(kept.cbegin(), kept.cend(), field, before)
                        || std::binary_search(blanked.cbegin(), blanked.cend(), std::make_pair(row, c)))) {
                    value.bytes = QByteArray(qMax(0, m_layout.fields.at(c).length), ' ');
                    value.kept = true;
                    continue;
                }
                checkValue(m_layout.fields.at(c), rowNumber, m_encoder, &value, &errors);
            }
            QByteArray built;
            if (errors.isEmpty() && buildRecord(m_layout, m_encoder, m_values, rowNumber, &built, &errors))
                m_result->records[row] = m_compressor ? m_compressor->store(built) : built;
            m_result->errors << errors;
        }
        capErrors(&m_result->errors, &m_unlisted);
        if (!m_result->errors.isEmpty())
            return true;
        // The bytes kept and the values written with blanks, row by row.
        size_t k = 0;
        size_t b = 0;
        while (k < kept.size() || b < blanked.size()) {
            const int row = b == blanked.size() || (k < kept.size() && kept[k].row < blanked[b].first) ? kept[k].row
                                                                                                      : blanked[b].first;
            QByteArray record = StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel);
            for (; k < kept.size() && kept[k].row == row; ++k) {
                const fieldType &field = m_layout.fields.at(kept[k].field);
                const QByteArray bytes = fieldBytesOf(kept[k].record).value(kept[k].field);
                if (bytes.size() != field.length)
                    continue;
                // Bytes kept past the end of the record built lengthen it to the
                // shortest shape that holds them, the fields between blank.
                const int end = shapeLength(m_layout, shapeHolding(m_layout, kept[k].field + 1));
                if (!holdsField(record, field) && end <= m_layout.blankRecord.size() && record.size() < end)
                    record += m_layout.blankRecord.mid(record.size(), end - record.size());
                if (holdsField(record, field))
                    std::memcpy(record.data() + field.rowBeginIndex, bytes.constData(), size_t(bytes.size()));
            }
            const int shownRecord = std::binary_search(rebuilt.cbegin(), rebuilt.cend(), row)
                                        ? m_match->shownRecordOfRow(row)
                                        : -1;
            for (; b < blanked.size() && blanked[b].first == row; ++b) {
                const int c = blanked[b].second;
                const fieldType &field = m_layout.fields.at(c);
                const QString text = shownRecord >= 0 ? m_layout.valueIn(m_layout.records, shownRecord, c)
                                                      : rowValue(row, c);
                const QByteArray bytes = encodedValue(c, withBlanks(text));
                if (!holdsField(record, field) || bytes.size() != field.length) {
                    m_result->errors << QStringLiteral("Excel第[%1]行数据导入时生成行数据异常,请重试...").arg(row + 2);
                    continue;
                }
                std::memcpy(record.data() + field.rowBeginIndex, bytes.constData(), size_t(bytes.size()));
            }
            m_result->records[row] = m_compressor ? m_compressor->store(record) : record;
        }
        if (!m_result->errors.isEmpty())
            return true;
        LostBytes &lost = m_result->lostBytes;
        lost.count = int(m_match->lostFields().size());
        for (const auto &field : m_match->lostFields()) {
            if (lost.listed.size() >= LostBytes::kListed)
                break;
            lost.listed << qMakePair(field.first, field.second);
            lost.what << whatGoes(field.first, field.second);
        }
        m_result->unsureCount = int(m_match->unsure().size());
        for (const ImportMatch::Unsure &set : m_match->unsure()) {
            if (m_result->unsure.size() >= Unsure::kListed)
                break;
            Unsure unsure;
            unsure.count = int(set.records.size());
            for (size_t i = 0; i < set.records.size() && i < size_t(Unsure::kListed); ++i)
                unsure.records << set.records[i];
            unsure.rows = set.rows;
            unsure.lostCount = int(set.lost.size());
            for (size_t i = 0; i < set.lost.size() && i < size_t(Unsure::kListed); ++i) {
                unsure.lost << qMakePair(set.lost[i].first, set.lost[i].second);
                unsure.what << whatGoes(set.lost[i].first, set.lost[i].second);
            }
            m_result->unsure << unsure;
        }
        UnprovenRows &unproven = m_result->unproven;
        unproven.count = int(m_match->unprovenRows().size());
        for (const int row : m_match->unprovenRows()) {
            if (unproven.listed.size() >= UnprovenRows::kListed)
                break;
            unproven.listed << row;
        }
        Deleted &deleted = m_result->deleted;
        deleted.count = int(m_match->deletedRecords().size());
        for (const int record : m_match->deletedRecords()) {
            if (deleted.listed.size() >= Deleted::kListed)
                break;
            deleted.listed << record;
            deleted.blank << m_match->isBlank(record);
        }
        return true;
    }

    int *unlisted() { return &m_unlisted; }

private:
    // The row in hand, as the match sees it.
    class CellsRow : public ImportMatch::Row
    {
    public:
        explicit CellsRow(Rows &run)
            : m_run(run)
        {
        }
        quint64 key() const override { return m_run.rowKey(); }
        bool keyTells() const override { return m_run.rowKeyTells(); }
        bool shows(int field, const QString &value) const override
        {
            return cellMatches(m_run.m_cellOf.at(field), value, m_run.m_layout.fields.at(field));
        }

    private:
        Rows &m_run;
    };

    bool stopped()
    {
        return m_progress && !m_progress->poll();
    }

    QByteArray plainRecord(int record) const
    {
        return StoredRecord::plain(m_layout.records.at(record), m_layout.compressLevel);
    }

    bool holdsField(const QByteArray &record, const fieldType &field) const
    {
        return field.rowBeginIndex >= 0 && field.length >= 0 && field.rowBeginIndex + field.length <= record.size();
    }

    // The bytes of each field of an open record; null beyond its end.
    QList<QByteArray> fieldBytesOf(int record) const
    {
        return fieldsOf(plainRecord(record));
    }

    // The bytes of each field of a record's bytes; null beyond its end.
    QList<QByteArray> fieldsOf(const QByteArray &bytes) const
    {
        QList<QByteArray> fields;
        for (const fieldType &field : m_layout.fields)
            fields << (holdsField(bytes, field) ? bytes.mid(field.rowBeginIndex, field.length) : QByteArray());
        return fields;
    }

    // The place of a row's field among the waiting faults, or -1.
    int waitingIndex(int row, int field) const
    {
        const auto it = std::lower_bound(m_waiting.cbegin(), m_waiting.cend(), std::make_pair(row, field),
                                         [](const Waiting &w, const std::pair<int, int> &key) {
                                             return std::make_pair(w.row, w.field) < key;
                                         });
        return it != m_waiting.cend() && it->row == row && it->field == field ? int(it - m_waiting.cbegin()) : -1;
    }

    // The bytes of each field of a new record built from a row; null where its value
    // cannot be stored (and where the row built none).
    QList<QByteArray> rowFieldBytes(int row) const
    {
        QList<QByteArray> fields;
        if (row >= 0 && row < m_result->records.size() && !m_result->records.at(row).isEmpty())
            fields = fieldsOf(StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel));
        while (fields.size() < m_n)
            fields << QByteArray();
        for (int c = 0; c < m_n; ++c) {
            if (waitingIndex(row, c) >= 0)
                fields[c] = QByteArray();
        }
        return fields;
    }

    // The bytes of the record built from a row; null where a value the row shows is
    // not in them (one that waits for the bytes the match gives it) or none was built.
    QByteArray rowRecordBytes(int row) const
    {
        if (row < 0 || row >= m_result->records.size() || m_result->records.at(row).isEmpty())
            return QByteArray();
        const auto waiting = std::lower_bound(m_waiting.cbegin(), m_waiting.cend(), row,
                                              [](const Waiting &w, int r) { return w.row < r; });
        if (waiting != m_waiting.cend() && waiting->row == row)
            return QByteArray();
        return StoredRecord::plain(m_result->records.at(row), m_layout.compressLevel);
    }

    // The values a row that keeps no record whole shows, as a record would show them.
    QStringList rowValues(int row) const
    {
        QStringList values;
        if (row >= 0 && row < m_result->records.size() && !m_result->records.at(row).isEmpty())
            values = comparedValues(m_layout.valuesIn(m_result->records, row));
        while (values.size() < m_n)
            values << QString();
        for (int c = 0; c < m_n; ++c) {
            const int waiting = waitingIndex(row, c);
            if (waiting >= 0)
                values[c] = m_waiting[size_t(waiting)].text;
        }
        return values;
    }

    QString rowValue(int row, int field) const
    {
        const int waiting = waitingIndex(row, field);
        if (waiting >= 0)
            return m_waiting[size_t(waiting)].text;
        if (row < 0 || row >= m_result->records.size() || m_result->records.at(row).isEmpty())
            return QString();
        return exportedCellText(m_layout.valueIn(m_result->records, row, field), m_layout.fields.at(field));
    }

    // Values as the workbook gives them back, one per field (a field past a short
    // record's end shows empty).
    QStringList comparedValues(QStringList values) const
    {
        for (int c = 0; c < m_n && c < values.size(); ++c)
            values[c] = exportedCellText(values.at(c), m_layout.fields.at(c));
        while (values.size() < m_n)
            values << QString();
        return values;
    }

    // What the table does not show of a record's field: "末尾的全角空格", ...
    QString whatGoes(int record, int field) const
    {
        const QByteArray bytes = fieldBytesOf(record).value(field);
        const QString shown = m_layout.valueIn(m_layout.records, record, field);
        return XlsxImport::whatGoes(m_layout.fields.at(field), m_encoder.codec(), bytes, shown);
    }

    // The bytes a value the table shows is encoded to; null when it cannot be.
    QByteArray encodedValue(int c, const QString &shownValue)
    {
        const fieldType &field = m_layout.fields.at(c);
        FieldValue value;
        value.text = exportedCellText(shownValue, field);
        QStringList errors;
        const int before = errors.size();
        checkValue(field, 0, m_encoder, &value, &errors);
        if (errors.size() > before)
            return QByteArray();
        fieldType alone = field;
        alone.rowBeginIndex = 0;
        QByteArray bytes(qMax(0, field.length), ' ');
        value.encoded = false;
        if (!placeValue(alone, m_encoder, value, &bytes))
            return QByteArray();
        return bytes;
    }

    // The bytes of each field of the record built from shown values; null past its
    // end and where a value cannot be stored.
    QList<QByteArray> builtFieldsOf(const QStringList &values)
    {
        const int count = fieldsBuilt(m_layout, m_n, [&values](int c) { return values.value(c); });
        QList<QByteArray> fields;
        for (int c = 0; c < m_n; ++c)
            fields << (c < count ? encodedValue(c, values.value(c)) : QByteArray());
        return fields;
    }

    // The row's cells by column into `cells` (null where the row has none).
    void placeCells(const XlsxReader::Row &row, QVector<const Cell *> *cells) const
    {
        std::fill(cells->begin(), cells->end(), nullptr);
        for (const Cell &cell : row.cells)
            (*cells)[cell.column] = &cell;
    }

    // The text of every value of the row in hand, as its field reads it.
    void makeTexts()
    {
        if (m_textsMade)
            return;
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            FieldValue &value = m_values[c];
            value.text = cell ? cellText(*cell, m_layout.fields.at(c)) : QString();
            value.encoded = false;
            value.kept = false;
        }
        m_textsMade = true;
    }

    quint64 recordKey(const QStringList &values) const
    {
        ValuesKey key;
        for (int c = 0; c < m_n; ++c) {
            const QString value = values.value(c);
            const fieldType &field = m_layout.fields.at(c);
            double number = 0;
            if (value.isEmpty())
                key.addEmpty();
            else if (isNumberField(field) && XlsxExport::numberOf(value, &number))
                key.addNumber(number);
            else
                key.addText(isNumberField(field) ? exportedCellText(value, field) : value);
        }
        return key.value();
    }

    // The key of the row in hand. A text cell of a field that is no number is its
    // own text; the others are read as their field reads them, and a number field's
    // text that is a number (typed as text) is keyed as that number, as a record's.
    quint64 rowKey() const
    {
        ValuesKey key;
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            const fieldType &field = m_layout.fields.at(c);
            if (!cell || cell->type == Cell::Type::EmptyText) {
                key.addEmpty();
            } else if (isNumberField(field) && cell->type == Cell::Type::Number) {
                key.addNumber(cell->number);
            } else if (!isNumberField(field) && cell->type != Cell::Type::Number) {
                key.addText(cell->text);
            } else {
                const QString text = m_textsMade ? m_values.at(c).text : cellText(*cell, field);
                double number = 0;
                if (isNumberField(field) && XlsxExport::numberOf(text, &number))
                    key.addNumber(number);
                else
                    key.addText(text);
            }
        }
        return key.value();
    }

    // Whether a record of another key cannot be what the row in hand shows: not
    // where a number field holds a text, which the key takes as a text and the
    // record's as a number.
    bool rowKeyTells() const
    {
        for (int c = 0; c < m_n; ++c) {
            const Cell *cell = m_cellOf.at(c);
            if (cell && isNumberField(m_layout.fields.at(c)) && cell->type != Cell::Type::Number
                && cell->type != Cell::Type::EmptyText)
                return false;
        }
        return true;
    }

    const Layout &m_layout;
    FieldEncoder m_encoder;
    RecordCompressor *m_compressor;
    TaskProgress *m_progress;
    Result *m_result;
    const int m_n;
    QVector<FieldValue> m_values;
    QVector<const Cell *> m_cellOf;
    bool m_textsMade = false;
    int m_rowsAdded = 0;
    // Faults of values that may keep a record's bytes: (data row, field, texts, the
    // value), by row and field.
    struct Waiting
    {
        int row = 0;
        int field = 0;
        QStringList errors;
        QString text;
    };
    std::vector<Waiting> m_waiting;
    std::unique_ptr<ImportMatch> m_match;
    int m_unlisted = 0;
};

ImportRun::ImportRun(const Layout &layout, RecordCompressor *compressor, TaskProgress *progress, Result *result)
    : d(std::make_unique<Rows>(layout, compressor, progress, result))
{
}

ImportRun::~ImportRun() = default;

bool ImportRun::addRow(const XlsxReader::Row &row)
{
    return d->addRow(row);
}

bool ImportRun::finish()
{
    return d->finish();
}

int *ImportRun::unlisted()
{
    return d->unlisted();
}
} // namespace XlsxImport
