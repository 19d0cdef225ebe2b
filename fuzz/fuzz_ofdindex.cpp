// An OFD index file: header values and the list of the delivery's files.

#include <QTextCodec>

#include "fuzzsupport.h"
#include "loading/ofdindexreader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path =
        FuzzSupport::writeFile(QStringLiteral("OFI_98_001_20240102.TXT"), FuzzSupport::bytes(data, size));
    OFDIndexReader::read(path, QTextCodec::codecForName("GB18030"));
    OFDIndexReader::read(path, nullptr);
    return 0;
}
