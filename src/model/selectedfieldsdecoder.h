#ifndef SELECTEDFIELDSDECODER_H
#define SELECTEDFIELDSDECODER_H

#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "model/csvfiledefinition.h"

class FIXEDFileDefinition;
class OFDFileDefinition;
class QTextCodec;

// A few chosen fields of the stored records of one layout, each value exactly as
// the layout's row decoder gives it (Utils::getFormatRowValuesFromofdFileContentQByteArrayList,
// Utils::getFormatRowValuesFromfixedFileContentQStringList,
// Utils::getRowCsvValuesFromcsvFileContentQStringList), without decoding the other
// fields: for passes that read the same few fields of millions of records.
//
// Everything the layout decides (codec, offsets, types, quote handling) is
// resolved once, when the decoder is made. It is implemented beside the row
// decoders (utils_codec.cpp), whose rules it shares.
class SelectedFieldsDecoder
{
public:
    // Decodes no field.
    SelectedFieldsDecoder();
    // fields: 0-based field (column) indexes, in the order the values are wanted.
    SelectedFieldsDecoder(const OFDFileDefinition &layout, const QList<int> &fields);
    SelectedFieldsDecoder(const FIXEDFileDefinition &layout, const QList<int> &fields);
    SelectedFieldsDecoder(const CsvFileDefinition &layout, const QList<int> &fields);
    ~SelectedFieldsDecoder();

    int fieldCount() const { return int(chosen.size()); }

    // Sets values to one value per chosen field, from stored record `row` (taken
    // through qUncompress first when compressLevel is not 0). A field the row
    // decoder does not give (the record is too short for it or for a field before
    // it, the line has fewer columns, the index lies outside the layout) is empty,
    // as the table shows it. False, with every value empty, when the row lies
    // outside the store or the layout has no codec.
    bool decode(const QList<QByteArray> &records, int compressLevel, int row, QStringList &values) const;

private:
    enum class Kind { None, FixedBytes, FixedCharacters, Csv };
    struct Chosen
    {
        // The record must hold this many bytes (characters) for the row decoder to
        // reach the field; -1: it never does.
        int needed = -1;
        int begin = 0;
        int length = 0;
        int decimals = 0;
        QString type;
        // CSV: the column index, and the decimal shift of a numeric column (0 none).
        int column = 0;
        int shift = 0;
    };

    template <typename FileDef>
    void chooseFixedWidth(const FileDef &layout, int fieldLimit, const QList<int> &fields);

    Kind kind = Kind::None;
    QTextCodec *codec = nullptr;
    std::vector<Chosen> chosen;
    CsvFileDefinition csvLayout;
};

#endif // SELECTEDFIELDSDECODER_H
