#ifndef QRSHARETEXT_H
#define QRSHARETEXT_H

#include <functional>

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "editing/fieldvalidation.h"
#include "editing/xlsxexport.h"

// The text a QR code shares for a selection of the main table, and the code's
// symbol, without a window. One cell gives its value; cells of one row give a line
// "title value" per column; cells of several rows give a title line and one line of
// values per record, decoded again from the record store.
namespace QrShareText
{
// Most cells shared, and most bytes of the text in UTF-8.
constexpr int kMaxCells = 120;
constexpr int kMaxBytes = 2300;

// One selected range of the table, inclusive bounds.
using Range = FieldValidation::Range;

// What the text is made from: the table as it shows the page, and the open file.
struct Source
{
    // Header text of a table column.
    std::function<QString(int column)> headerText;
    // Text a table cell shows; false when the cell has no item.
    std::function<bool(int row, int column, QString *text)> cellText;
    // Value of one field of the record shown in a table row, decoded from the store.
    std::function<QString(int row, int column)> fieldValue;
    // Values of every field of the record shown in a table row, decoded from the store.
    std::function<QStringList(int row)> recordValues;
    // Whether a column holds numbers (they get thousands separators).
    std::function<bool(int column)> isNumeric;
    // The record (0-based) shown in a table row, for naming values; the row itself
    // when not given.
    std::function<int(int row)> recordOf;
};

enum class Refusal { None, TooManyCells, Blank, TooManyBytes };

struct Text
{
    QString text;
    Refusal refusal = Refusal::None;
    int bytes = 0; // UTF-8 length of the text
    // The shared values that hold U+FFFD (bytes that are no text in the file's
    // encoding), by record and column.
    XlsxExport::ReplacementCells undecodable;
};

// The text of the first range (further ranges are not shared).
Text build(const QList<Range> &ranges, const Source &source);
// The message of a refusal, empty for None.
QString refusalMessage(const Text &text);
// "" when every shared value is text; else, as the exports say it, which values
// hold bytes that are no text and what the code holds for them.
QString undecodableNotice(const Text &text, const QStringList &titles);

// The QR symbol of the text's UTF-8 bytes at medium error correction, one pixel per
// module, dark modules black and light ones white; a text outside ASCII carries
// the mark of UTF-8 (ECI 26) ahead of its bytes, so that readers need not guess.
// A null image when the text does not fit a symbol (*error then says so).
QImage symbolImage(const QString &text, QString *error = nullptr);
} // namespace QrShareText

#endif // QRSHARETEXT_H
