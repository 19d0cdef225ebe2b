#include "editing/xlsximport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "editing/importrun.h"
#include "loading/recordcompressor.h"
#include "model/logcategories.h"
#include "model/utils.h"

namespace XlsxImport
{
namespace
{
QString titleFold(QString text)
{
    text.replace(QStringLiteral("（"), QStringLiteral("("));
    text.replace(QStringLiteral("）"), QStringLiteral(")"));
    return text;
}

// The text of a title cell, as the spreadsheet shows it.
QString titleText(const XlsxReader::Cell &cell)
{
    return cell.type == XlsxReader::Cell::Type::Number ? plainNumberText(cell.number) : cell.text;
}

Result failed(const QString &message)
{
    Result result;
    result.outcome = TaskResult::Error;
    result.errors << message;
    return result;
}

Result fromReader(const XlsxReader &reader, const QString &path)
{
    if (reader.status() == XlsxReader::Status::Cancelled) {
        Result result;
        result.outcome = TaskResult::Cancelled;
        return result;
    }
    qCDebug(lcEditing) << "xlsx" << path << "cannot be read:" << reader.errorDetail();
    return failed(reader.status() == XlsxReader::Status::TooLarge ? messageTooLarge() : messageCannotLoad());
}

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress);
} // namespace

qint64 worksheetLimit(const Layout &layout)
{
    const qint64 perRow = 2 * qint64(layout.blankRecord.size()) + 128 * qint64(layout.fields.size()) + 128;
    return qMax(kMinWorksheetLimit, 2 * (kMaxDataRows + 1) * perRow);
}

qint64 sharedCharLimit(const Layout &layout)
{
    const qint64 perRow = qint64(layout.blankRecord.size()) + 2 * qint64(layout.fields.size());
    return kMinSharedChars + 2 * (kMaxDataRows + 1) * perRow;
}

Result run(const QString &path, const Layout &layout, TaskProgress *progress)
{
    // Memory may run out in a valid import of many records on a small machine; the
    // import then ends with a message like any other failure.
    try {
        return runUnguarded(path, layout, progress);
    } catch (const std::bad_alloc &) {
        qCWarning(lcEditing) << "xlsx import of" << path << "ran out of memory";
    }
    return failed(messageOutOfMemory());
}

namespace
{
Result cancelledResult()
{
    Result cancelled;
    cancelled.outcome = TaskResult::Cancelled;
    return cancelled;
}

// Rows of the sheet read on a thread of their own, handed to the rows' side in
// order, a few at a time: reading the sheet's XML is most of an import, and the rows
// read are matched and built meanwhile. At most kBatches batches wait, so memory
// does not grow with the sheet; either side may stop, and the other then stops too.
// The rows' side gives the batches it is done with back, and the reader frees them:
// memory freed by the thread that took it keeps the two from contending for the
// allocator.
class RowPipe
{
public:
    using Batch = std::vector<XlsxReader::Row>;
    static constexpr size_t kBatchRows = 16;
    static constexpr size_t kBatches = 2;

    // The reader's side: false when the rows' side stopped. `done`: batches given
    // back since, for the reader to free.
    bool put(Batch &&batch, std::vector<Batch> *done)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_batches.size() < kBatches; });
        done->swap(m_done);
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        m_changed.notify_all();
        return true;
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    // The rows' side: the next batch, or Closed when the reader is done and every
    // batch was taken; Waiting when none came within `waitMs`.
    enum class Taken { Batch, Waiting, Closed };
    Taken take(Batch *batch, int waitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [this] { return m_closed || !m_batches.empty(); }))
            return Taken::Waiting;
        if (m_batches.empty())
            return Taken::Closed;
        if (!batch->empty())
            m_done.push_back(std::move(*batch));
        *batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return Taken::Batch;
    }
    void stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_stop.store(true);
        m_changed.notify_all();
    }
    const std::atomic<bool> *stopFlag() const { return &m_stop; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    std::vector<Batch> m_done;
    bool m_closed = false;
    bool m_stopped = false;
    std::atomic<bool> m_stop{false};
};

// The progress the reader polls: the job's while the package is opened (on the
// job's thread), then, once the reader has a thread of its own, only whether the
// rows' side stopped (the job's progress is the rows' side's alone from then on).
class ReaderProgress : public TaskProgress
{
public:
    explicit ReaderProgress(TaskProgress *job)
        : m_job(job)
    {
    }
    void handOver(const std::atomic<bool> *stop) { m_stop = stop; }
    bool step(qint64 done) override { return m_stop ? !m_stop->load() : !m_job || m_job->step(done); }
    bool poll() override { return m_stop ? !m_stop->load() : !m_job || m_job->poll(); }

private:
    TaskProgress *m_job;
    const std::atomic<bool> *m_stop = nullptr;
};

Result runUnguarded(const QString &path, const Layout &layout, TaskProgress *progress)
{
    if (!Utils::isFileExist(path))
        return failed(messageCannotLoad());
    const int n = layout.fields.size();
    XlsxReader reader(path);
    reader.setColumnLimit(n);
    reader.setSizeLimits(worksheetLimit(layout), sharedCharLimit(layout));
    ReaderProgress readerProgress(progress);
    if (!reader.open(&readerProgress))
        return fromReader(reader, path);

    XlsxReader::Row row;
    bool more = reader.readRow(&row);
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);

    // Row 1: the field descriptions, parentheses of either width.
    QStringList titles;
    for (int c = 0; c < n; ++c)
        titles << QString();
    if (more && row.number == 1) {
        for (const XlsxReader::Cell &cell : qAsConst(row.cells))
            titles[cell.column] = titleText(cell);
        more = reader.readRow(&row);
    }
    for (int c = 0; c < n; ++c) {
        const QString describe = layout.fields.at(c).describe;
        if (titleFold(describe) != titleFold(titles.at(c)))
            return failed(QStringLiteral("选择的文件第") + Utils::CovertInt2ExcelCol(c) + QStringLiteral("列不是[") + describe
                          + QStringLiteral("],请确认你导入的文件第一行标题和当前打开的文件列名一致,你可以使用数据导出功能导出一份Excel文件后编辑导入！"));
    }

    Result result;
    std::unique_ptr<RecordCompressor> compressor;
    if (layout.compressLevel != 0)
        compressor = std::make_unique<RecordCompressor>(layout.compressLevel);
    ImportRun import(layout, compressor.get(), progress, &result);
    // The rest of the sheet is read on a thread of its own. Whatever way this
    // function is left, the reader is stopped and waited for first.
    RowPipe pipe;
    readerProgress.handOver(pipe.stopFlag());
    bool readerOutOfMemory = false;
    std::thread reading([&pipe, &reader, &readerOutOfMemory, first = std::move(row), more]() mutable {
        try {
            RowPipe::Batch batch;
            batch.reserve(RowPipe::kBatchRows);
            std::vector<RowPipe::Batch> done;
            XlsxReader::Row next = std::move(first);
            for (bool going = more; going; going = reader.readRow(&next)) {
                // Data past the last row allowed is refused: nothing after it is read.
                const bool past = next.number > kMaxDataRows + 1;
                batch.push_back(std::move(next));
                if (batch.size() == RowPipe::kBatchRows || past) {
                    if (!pipe.put(std::move(batch), &done))
                        break;
                    done.clear();
                    batch = RowPipe::Batch();
                    batch.reserve(RowPipe::kBatchRows);
                }
                if (past)
                    break;
            }
            if (!batch.empty())
                pipe.put(std::move(batch), &done);
        } catch (const std::bad_alloc &) {
            readerOutOfMemory = true;
        }
        pipe.close();
    });
    struct Waited
    {
        RowPipe &pipe;
        std::thread &reading;
        ~Waited()
        {
            pipe.stop();
            if (reading.joinable())
                reading.join();
        }
    } waited{pipe, reading};

    // Every row the reader gives holds a value (an empty text too); a blank row
    // between two of them is a record whose values are all empty, as a spreadsheet
    // shows it. Blank rows after the last one are no records.
    int lastDataRow = 1;
    const auto addRow = [&](const XlsxReader::Row &dataRow) {
        if (!import.addRow(dataRow))
            return false;
        ++result.rowsRead;
        return result.rowsRead % kProgressRows != 0 || !progress || progress->step(result.rowsRead);
    };
    RowPipe::Batch batch;
    for (;;) {
        const RowPipe::Taken taken = pipe.take(&batch, 100);
        if (taken == RowPipe::Taken::Closed)
            break;
        // The reader may take long for a row (a long stretch of the sheet): the
        // job's stop is looked at meanwhile.
        if (taken == RowPipe::Taken::Waiting) {
            if (progress && !progress->poll())
                return cancelledResult();
            continue;
        }
        for (const XlsxReader::Row &dataRow : batch) {
            if (dataRow.number > kMaxDataRows + 1)
                return failed(messageTooManyRows());
            XlsxReader::Row blank;
            for (blank.number = lastDataRow + 1; blank.number < dataRow.number; ++blank.number) {
                if (!addRow(blank))
                    return cancelledResult();
            }
            lastDataRow = dataRow.number;
            if (!addRow(dataRow))
                return cancelledResult();
        }
    }
    reading.join();
    if (readerOutOfMemory)
        throw std::bad_alloc();
    if (reader.status() != XlsxReader::Status::Ok)
        return fromReader(reader, path);
    if (!import.finish())
        return cancelledResult();

    // A merged range over the titles or the data: its cells but the first read as
    // empty, and the user would not know why.
    int &unlisted = *import.unlisted();
    const QVector<XlsxReader::MergedRange> merged = reader.mergedRanges();
    for (const XlsxReader::MergedRange &range : merged) {
        if (range.firstRow <= lastDataRow)
            result.errors << messageMergedCells(XlsxReader::referenceOfRange(range));
    }
    capErrors(&result.errors, &unlisted);
    // Ranges beyond those the reader keeps are counted with the faults not listed.
    unlisted += reader.mergedRangeCount() - merged.size();
    if (unlisted > 0)
        result.errors << messageMoreErrors(unlisted);
    if (!result.errors.isEmpty()) {
        result.records.clear();
        result.lostBytes = LostBytes();
        result.unsure.clear();
        result.unsureCount = 0;
        result.deleted = Deleted();
        result.unproven = UnprovenRows();
    }
    result.outcome = result.errors.isEmpty() ? TaskResult::Success : TaskResult::Error;
    return result;
}
} // namespace
} // namespace XlsxImport
