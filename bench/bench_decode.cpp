// Decoding speed of the OFD record decoder, the hot path of rendering, search,
// checks and export, over the records of a file.
//
//   bench_decode FILE [--config DIR] [common options]
//
// FILE is any OFD or OFD-like data file a layout of the config folder reads, such
// as the 1,000,000 transaction confirmations (500-byte records of 38 fields) of
//   scripts/gensamples.py --big-ofd 1000000 /tmp/OFD_98_001_20240103_04.TXT
// It is opened in the real main window (not timed), once with the records stored
// as they are and once qCompress-ed at level 6; then every record is decoded into
// its formatted values with Utils::getFormatRowValuesFromofdFileContentQByteArrayList,
// as the table, the search and the exports decode them.
//
// Figure 1: decoding every record (compresslevel 0) against reading the file and
// counting its lines (the machine's limit for one pass over it).
// Figure 2: the same decoding at compresslevel 6 against compresslevel 0 (the
// inflate of each record).
// Both print the time per record besides the ratio.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFileInfo>

#include "benchkit.h"
#include "benchwindow.h"
#include "frame/mainwindow.h"
#include "model/utils.h"

namespace {

// Decodes every record of the open file; false when the file is no OFD file or a
// record gives no values.
bool decodeAll(MainWindow &w, qint64 *fields)
{
    if (w.currentOpenFileType != FileType::OfdFile)
        return false;
    qint64 count = 0;
    for (int row = 0; row < w.fileContentList.size(); ++row) {
        const QStringList values = Utils::getFormatRowValuesFromofdFileContentQByteArrayList(
            &w.fileContentList, &w.ofdFileDefinition, w.compressLevel, row);
        if (values.isEmpty())
            return false;
        count += values.size();
    }
    *fields = count;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_decode FILE [--config DIR]"));
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();

    // One window per compression level, opened once (not timed).
    std::unique_ptr<Bench::Window> plain;
    std::unique_ptr<Bench::Window> compressed;
    auto opened = [&](std::unique_ptr<Bench::Window> &window, int level) {
        if (!window) {
            window.reset(new Bench::Window(bench.configDir(), bench.workDir(), level));
            if (!window->open(file) || window->main().currentOpenFileType != FileType::OfdFile) {
                std::fprintf(stderr, "%s is no OFD file that a layout of the config folder reads\n",
                             qPrintable(file));
                return false;
            }
        }
        return window->recordCount() > 0;
    };
    qint64 fields = 0;
    auto decoding = [&](std::unique_ptr<Bench::Window> &window, int level) {
        Bench::Contender c;
        c.name = QStringLiteral("decode every record, compresslevel %1").arg(level);
        c.prepare = [&window, level, &opened]() { return opened(window, level); };
        c.run = [&window, &fields]() { return decodeAll(window->main(), &fields); };
        return c;
    };

    Bench::Figure limit;
    limit.title = QStringLiteral("decoding every record of %1 against reading it").arg(name);
    limit.program = decoding(plain, 0);
    limit.reference = Bench::readAndCountLinesContender(file);
    limit.bytes = QFileInfo(file).size();
    bench.compare(limit);

    Bench::Figure inflate;
    inflate.title = QStringLiteral("decoding every record of %1 at compresslevel 6 against 0").arg(name);
    inflate.program = decoding(compressed, 6);
    inflate.reference = decoding(plain, 0);
    bench.compare(inflate);

    if (plain && plain->recordCount() > 0) {
        MainWindow &w = plain->main();
        std::printf("%s: %d records of %d bytes, %d fields (%lld values decoded per pass)\n", qPrintable(name),
                    plain->recordCount(), w.ofdFileDefinition.getRowLength(), w.ofdFileDefinition.getFieldCount(),
                    static_cast<long long>(fields));
    }
    return bench.finish();
}
