#include "model/fixedrecordtext.h"

#include "model/asciibytes.h"
#include "model/textslices.h"

namespace FixedRecordText
{
QString characters(QTextCodec *codec, const char *p, int n)
{
    return TextSlices::decode(codec, p, n);
}

int length(QTextCodec *codec, bool countsCharacters, const char *p, int n)
{
    if (n <= 0)
        return 0;
    // Where the codec reads ASCII bytes as themselves, an all-ASCII record has as
    // many characters as bytes.
    if (!countsCharacters || (TextSlices::readsAsciiAsAscii(codec) && isAsciiBytes(p, n)))
        return n;
    return characters(codec, p, n).size();
}
} // namespace FixedRecordText
