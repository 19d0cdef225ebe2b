// An OFD or OFD-like data file: the header pass, the choice of the layout among the
// shipped ones, the record pass with the repair of broken records, and the decoding
// of the records that were read.

#include <QTextCodec>

#include "fuzzsupport.h"
#include "loading/ofdheaderreader.h"
#include "loading/ofdlayoutmatcher.h"
#include "loading/ofdloadquestions.h"
#include "loading/ofdrecordreader.h"
#include "model/utils.h"

namespace {

// Says yes to every question and takes the last layout offered.
class Answers : public OFDLoadQuestions
{
public:
    int chooseLayout(const QString &, const QList<OFDFileDefinition> &offer) override { return offer.size() - 1; }
    // Saying yes lets the record reader go on into its repair of broken records instead of
    // stopping there.
    bool confirmRepair() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    // Loading the shipped layouts here pays their one-time load before the first input, and later
    // calls get the same cached set.
    FuzzSupport::layouts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    // The name holds the codes given below: "01" to the header reader, and "001" and "98" to the
    // matcher.
    const QString path = FuzzSupport::writeFile(QStringLiteral("OFD_001_98_20240102_01.TXT"), input);
    QTextCodec *codec = QTextCodec::codecForName("GB18030");
    const FuzzSupport::Layouts &layouts = FuzzSupport::layouts();

    const OFDHeaderReader::Result head = OFDHeaderReader::read(path, QStringLiteral("01"), codec);
    // Only an Ok header goes on; every other status ends the run for this input.
    if (head.status != OFDHeaderReader::Ok)
        return 0;
    const OFDLayoutMatcher::Result match = OFDLayoutMatcher::match(layouts.ofd, layouts.ofdVersionIndex, head.header,
                                                                   QStringLiteral("001"), QStringLiteral("98"));
    // Only these two outcomes go on to take a layout from match.offer.
    if (match.outcome != OFDLayoutMatcher::Taken && match.outcome != OFDLayoutMatcher::Choose)
        return 0;
    Answers answers;
    FuzzSupport::GoOn progress;
    OFDFileDefinition layout = match.offer.at(answers.chooseLayout(match.iniName, match.offer));

    // Compression level and block sizes come from the input's last byte, so one input always reads
    // the same way.
    const FuzzSupport::ReadSettings settings = FuzzSupport::readSettings(input);
    OFDRecordReader::Options options;
    options.path = path;
    options.codec = codec;
    options.fieldCount = layout.getFieldCount();
    options.rowLength = layout.getRowLength();
    options.fields = layout.getFieldList();
    options.compressLevel = settings.compressLevel;
    options.compressThreads = 1;
    options.progress = &progress;
    options.questions = &answers;
    options.blockSize = settings.blockSize;
    options.arenaBlockSize = settings.arenaBlockSize;
    OFDRecordReadResult read = OFDRecordReader::read(options);
    // The texts the window shows for the outcome (some quote the file).
    if (read.status == OFDRecordReadResult::RepairFailed)
        OFDRecordReader::repairFailedInformation(match.iniName, head.header.type, options.rowLength,
                                                 read.failedLineNumber, read.failedLineLength);
    if (read.status != OFDRecordReadResult::Ok)
        return 0;
    // A missing end line still lets the records be decoded, after the warning text is built.
    if (read.endLine == OFDRecordReadResult::EndMissing)
        OFDRecordReader::missingEndWarning(read.footerLine);

    // At most 64 records are decoded, each first as a formatted row and then field by field for
    // its original values.
    for (int row = 0; row < read.records.size() && row < 64; ++row) {
        Utils::getFormatRowValuesFromofdFileContentQByteArrayList(&read.records, &layout, settings.compressLevel, row);
        for (int field = 0; field < layout.getFieldCount(); ++field)
            Utils::getOriginalValuesFromofdFileContentQByteArrayList(&read.records, &layout, settings.compressLevel,
                                                                      row, field);
    }
    return 0;
}
