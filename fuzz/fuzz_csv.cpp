// A delimiter file: the sniff, the choice among every CSV layout, the row splitter,
// the automatic delimiter engine for a file no layout takes, the record pass with
// the layout that was found, and the decoding of the records.

#include <QTextCodec>

#include "fuzzsupport.h"
#include "loading/csvlayoutmatcher.h"
#include "loading/csvrecordreader.h"
#include "loading/csvrowsplitter.h"
#include "loading/delimiterdetector.h"
#include "loading/filesniffer.h"
#include "loading/libucd.h"
#include "model/utils.h"

namespace {

// Set once in LLVMFuzzerInitialize and shared by every input.
LibUcd::Handle detector = nullptr;

// The layout is taken by copy because its end-ignore row may be filled in below before decoding.
void readAndDecode(const QString &path, CsvFileDefinition layout, const FuzzSupport::ReadSettings &settings)
{
    CsvRecordReader::Options options;
    options.path = path;
    options.codec = layout.getCodec();
    options.dataBeginRow = layout.getDatabeginrowindex();
    options.endIgnoreRow = layout.getEndIgnoreRow();
    options.fieldCount = layout.getFieldCount();
    options.split = layout.getSplit();
    options.lastRowCheck = layout.getLastrowcheck();
    // compressLevel, blockSize and arenaBlockSize come from readSettings(input), so the fuzzer
    // varies them together with the data.
    options.compressLevel = settings.compressLevel;
    options.compressThreads = 1;
    FuzzSupport::GoOn progress;
    // The progress object lives on this frame for the whole read.
    options.progress = &progress;
    options.blockSize = settings.blockSize;
    options.arenaBlockSize = settings.arenaBlockSize;
    CsvRecordReadResult read = CsvRecordReader::read(options);
    // Any status other than Ok ends the input here without decoding.
    if (read.status != CsvRecordReadResult::Ok)
        return;
    // -1 leaves the footer open in the layout; the rows the read moved to the footer are then
    // taken, so decoding counts the same footer the read found.
    if (layout.getEndIgnoreRow() == -1)
        layout.setEndIgnoreRow(read.movedToFooter);
    // At most 64 rows are decoded per input, each both formatted and as its original values.
    for (int row = 0; row < read.records.size() && row < 64; ++row) {
        Utils::getRowCsvValuesFromcsvFileContentQStringList(&read.records, &layout, settings.compressLevel, row);
        Utils::getOriginalRowCsvValuesFromcsvFileContentQStringList(&read.records, &layout, settings.compressLevel,
                                                                    row);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    FuzzSupport::layouts();
    detector = LibUcd::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString path = FuzzSupport::writeFile(QStringLiteral("NAV_20240102.csv"), input);
    // Derived from the input bytes, so the reader's settings change with the data.
    const FuzzSupport::ReadSettings settings = FuzzSupport::readSettings(input);
    const QStringList codecs = FileSniffer::defaultSupportCodecList();

    SniffResult sniff;
    FileSniffer::sniffFile(detector, path, codecs, &sniff);
    // Its result is not used; the call is made to run its code on this input.
    FileSniffer::lastLineHasNewLine(path);

    // The splitter on the first line, with every separator the engine tries and a
    // few of more than one character.
    const QString firstLine = QString::fromUtf8(input.left(input.indexOf('\n')));
    QStringList separators = DelimiterDetector::defaultSeparators();
    // A two-character separator, a quoted comma and the empty string are added to the engine's own
    // list, and each one is split in both modes of the flag.
    separators << QStringLiteral("||") << QStringLiteral("\",\"") << QString();
    for (const QString &separator : separators) {
        CsvRowSplitter::splitForLayout(firstLine, separator, true);
        CsvRowSplitter::splitForLayout(firstLine, separator, false);
    }

    const FuzzSupport::Layouts &layouts = FuzzSupport::layouts();
    CsvLayoutMatcher::Input match;
    match.path = path;
    match.configs = &layouts.csv;
    // Every CSV layout is offered as a candidate.
    match.list = FuzzSupport::allPositions<CsvFileDefinition, matchIndex>(layouts.csv);
    match.detector = detector;
    match.supportCodecList = codecs;
    const CsvLayoutMatcher::Result matched = CsvLayoutMatcher::match(match);
    // A layout that takes the file ends the input after the read; only otherwise does the
    // delimiter engine run.
    if (matched.outcome == CsvLayoutMatcher::Taken) {
        readAndDecode(path, matched.definition, settings);
        return 0;
    }

    DelimiterDetector::Options engine;
    // The engine gets only the default separators, not the extra ones tried on the splitter above.
    engine.separators = DelimiterDetector::defaultSeparators();
    const DelimiterDetector::Result detected = DelimiterDetector::detectFile(path, detector, codecs, engine);
    if (detected.recognised)
        readAndDecode(path, detected.definition, settings);
    return 0;
}
