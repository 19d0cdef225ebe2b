#ifndef FIELDANALYSIS_H
#define FIELDANALYSIS_H

#include <QList>
#include <QString>
#include <QStringList>

// The legality analysis of one value of a fixed-width field (OFD, OFD-like and
// byte-length FIXED files): the rows shown beside the value and the verdict on
// whether it keeps to the conventions of its field type.
namespace FieldAnalysis
{
// Field definition as the analysis shows it.
struct Field
{
    QString describe;
    QString name;
    QString type;
    int length = 0;
    int decimals = 0;
};

// "C(字符型)", "A(数字字符型)", "N(数值型)", "TEXT(不定长文本)"; empty for other types.
QString typeText(const QString &type);

// Verdict on a raw (decoded, unformatted) value of a field of the given type.
// Padding of a fixed-width field is the blank U+0020; other white space (tabs,
// full-width blanks, line breaks) counts as content. "N" accepts a plain
// number (sign, decimal point and exponent allowed), never "inf" or "nan".
QString verdict(const QString &type, const QString &raw);

// The parsed value as shown: the formatted value, for "N" with thousands separators.
QString shownParsedValue(const QString &type, const QString &formatted);

// Label of the hexadecimal row: "逐字符16进制(" + encoding name + "编码)".
QString hexLabel(const QString &encodingName);

// True when a record of recordBytes bytes holds the whole field at [begin, begin + length).
bool recordHoldsField(int recordBytes, int begin, int length);

// The nine rows (label, value) handed to the analysis window.
QList<QStringList> rows(const Field &field, const QString &raw, const QString &parsed, const QString &hexLabelText,
                        const QString &hex);

// Labels of the two rows that the window shows in brackets.
extern const char *const kRawValueLabel;
extern const char *const kParsedValueLabel;
} // namespace FieldAnalysis

#endif // FIELDANALYSIS_H
