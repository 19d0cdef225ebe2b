#ifndef DELIMITERDETECTOR_H
#define DELIMITERDETECTOR_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "loading/libucd.h"
#include "model/csvfiledefinition.h"

// The automatic delimiter engine: reads a file that no layout claims by its name
// as a delimiter file anyway. It samples the first lines, keeps the separator whose
// column counts vary least from line to line, decides whether the widest line is a
// title row and builds a layout of its own making.
class DelimiterDetector
{
public:
    static const int SampleLines = 50;

    // The separators the engine tries, in this order.
    static QStringList defaultSeparators();

    struct Options
    {
        QStringList separators;        // tried in this order
        float titleCharRatio = 0.7f;     // share of letters that makes a title row
        float titleCharRatioDiff = 0.2f; // difference to the next row that makes one
    };

    struct Result
    {
        bool recognised = false;
        bool unreadable = false; // the file could not be opened: nothing was looked at
        CsvFileDefinition definition;
        QStringList titles;
        QStringList logs; // debug lines
    };

    // Samples the file (at most SampleLines lines), detects its charset and builds
    // the layout. Not recognised for a file that cannot be read, is empty, holds a
    // line too long to read, or splits into fewer than two columns.
    static Result detectFile(const QString &path, LibUcd::Handle detector, const QStringList &supportCodecList,
                             const Options &options);
    // The same on sampled raw lines (terminators included) with the charset known.
    static Result detectLines(const QList<QByteArray> &lines, const QString &charset, const Options &options);

    // Share of the characters of the cells whose UTF-16 code is above 64; false
    // when the cells hold no character.
    static bool letterRatio(const QStringList &cells, float *ratio);
    // How a separator is named in the layout's description.
    static QString separatorName(const QString &separator);
    static QString notRecognisedMessage();
};

#endif // DELIMITERDETECTOR_H
