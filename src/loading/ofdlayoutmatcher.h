#ifndef OFDLAYOUTMATCHER_H
#define OFDLAYOUTMATCHER_H

#include <QHash>
#include <QList>
#include <QString>

#include "loading/ofdfaultcause.h"
#include "loading/ofdheaderreader.h"
#include "model/configfile.h"
#include "model/ofdfiledefinition.h"

// Chooses the layouts of "OFD_<version>.ini" that fit an OFD file whose header
// has been read: by file type, usability, field count, field names and first-record
// length, then by the agency codes of sender and receiver.
class OFDLayoutMatcher
{
public:
    enum Outcome {
        Taken,        // exactly one layout to use: offer holds it
        Choose,       // several fit: the user picks one of offer (in this order)
        NoLayoutFile, // no layout file, or it holds no definition, for the version
        NoLayout      // nothing fits; faults says why (may be empty)
    };

    struct Result
    {
        Outcome outcome = NoLayout;
        QString iniName;                 // "OFD_" + version + ".ini"
        QList<OFDFileDefinition> offer;
        QList<OFDFaultCause> faults;
        QString message;                 // status-bar text for NoLayoutFile and NoLayout
    };

    // Sort order of several fitting layouts: by INI section text, code unit order.
    static bool compareOFDData(const OFDFileDefinition &a, const OFDFileDefinition &b);
    // A layout without agency list (or whose first entry is empty) serves everybody.
    static bool isGenericTA(const OFDFileDefinition &definition);
    // The agency list names the sender or the receiver.
    static bool fitsTA(const OFDFileDefinition &definition, const QString &sender, const QString &receiver);
    static QString layoutFileName(const QString &version);

    static Result match(const QList<ConfigFile<OFDFileDefinition>> &configs, const QHash<QString, int> &versionIndex,
                        const OFDHeaderInfo &header, const QString &sender, const QString &receiver);
};

#endif // OFDLAYOUTMATCHER_H
