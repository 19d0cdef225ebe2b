#ifndef FAULTCAUSE_H
#define FAULTCAUSE_H

#include <QString>

// Position of a CSV or FIXED layout: index of the ConfigFile in the kind's
// configuration list (csvConfigList or fixedConfigList) and index of the
// definition inside that ConfigFile.
struct matchIndex
{
    int configIndex = 0;
    int definitionIndex = 0;

    bool operator==(const matchIndex &o) const
    {
        return configIndex == o.configIndex && definitionIndex == o.definitionIndex;
    }
    bool operator!=(const matchIndex &o) const { return !(*this == o); }
};

// Why one CSV or FIXED layout did not fit an opened file: the layout's position
// and the reason text.
class FaultCause
{
public:
    FaultCause() = default;

    void setConfigIndex2(const matchIndex &value);
    const matchIndex &getConfigIndex2() const;
    void setCause(const QString &value);
    QString getCause() const;

private:
    matchIndex configIndex2;
    QString cause;
};

#endif // FAULTCAUSE_H
