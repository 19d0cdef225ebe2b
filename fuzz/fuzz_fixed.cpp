// A fixed-width file: the choice among every FIXED layout, the record pass with the
// layout that fits, and the decoding of the records.

#include "fuzzsupport.h"
#include "loading/fixedlayoutmatcher.h"
#include "loading/fixedrecordreader.h"
#include "model/utils.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    FuzzSupport::layouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString path = FuzzSupport::writeFile(QStringLiteral("BANKSHARE_20240102.TXT"), input);
    const FuzzSupport::Layouts &layouts = FuzzSupport::layouts();

    // Every FIXED layout is a candidate; any outcome other than Taken ends the input.
    const FixedLayoutMatcher::Result match = FixedLayoutMatcher::match(
        layouts.fixed, FuzzSupport::allPositions<FIXEDFileDefinition, matchIndex>(layouts.fixed), path);
    if (match.outcome != FixedLayoutMatcher::Taken)
        return 0;
    FIXEDFileDefinition layout = match.definition;

    // Read from the input bytes, so compression level and block sizes vary with the data.
    const FuzzSupport::ReadSettings settings = FuzzSupport::readSettings(input);
    FixedRecordReader::Options options = FixedRecordReader::Options::forLayout(path, layout, settings.compressLevel);
    FuzzSupport::GoOn progress;
    options.progress = &progress;
    options.compressThreads = 1;
    options.blockSize = settings.blockSize;
    options.arenaBlockSize = settings.arenaBlockSize;
    FixedRecordReadResult read = FixedRecordReader::read(options);
    // On a length mismatch the message about the failing line and its length is built from the
    // read result, and the input then ends at the status check below.
    if (read.status == FixedRecordReadResult::LengthMismatch)
        FixedRecordReader::lengthMismatchInformation(layout.getFileNameWithVersion(), layout.getRowLengthHash(),
                                                     options.countCharacters, read.failedLineNumber,
                                                     read.failedLength);
    if (read.status != FixedRecordReadResult::Ok)
        return 0;
    // Reached only after an Ok read; the layout's last-row check is compared with the footer lines
    // the read collected.
    FixedRecordReader::endLineWarning(layout.getLastrowcheck(), read.footerLines);
    const int fieldCount = layout.getFieldList().size();
    // At most 64 rows are decoded per input: each row formatted whole, then each of its fields as
    // the original value.
    for (int row = 0; row < read.records.size() && row < 64; ++row) {
        Utils::getFormatRowValuesFromfixedFileContentQStringList(&read.records, &layout, settings.compressLevel, row);
        for (int field = 0; field < fieldCount; ++field)
            Utils::getOriginalValuesFromfixedFileContentQStringList(&read.records, &layout, settings.compressLevel,
                                                                     row, field);
    }
    return 0;
}
