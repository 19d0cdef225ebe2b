#ifndef OFDLOADQUESTIONS_H
#define OFDLOADQUESTIONS_H

#include <QList>
#include <QString>

class OFDFileDefinition;

// The questions an OFD load may ask. The window answers with its dialogs (run
// through the dialog seam), tests with fixed answers. Progress and the stop go
// through TaskProgress like every other long job.
class OFDLoadQuestions
{
public:
    virtual ~OFDLoadQuestions() = default;
    // Several layouts fit: returns the index into offer, or -1 when the user chose none.
    virtual int chooseLayout(const QString &iniName, const QList<OFDFileDefinition> &offer) = 0;
    // A record was cut by a stray line break: true lets the loader join the parts.
    // Asked at most once per load.
    virtual bool confirmRepair() = 0;
};

#endif // OFDLOADQUESTIONS_H
