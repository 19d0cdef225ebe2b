#ifndef OFDFAULTCAUSE_H
#define OFDFAULTCAUSE_H

#include <QString>

// Why one OFD layout did not fit an opened file: the layout's INI section, its
// description and the reason.
class OFDFaultCause
{
public:
    OFDFaultCause() = default;

    void setConfig(const QString &value);
    QString getConfig() const;
    void setName(const QString &value);
    const QString &getName() const;
    void setCause(const QString &value);
    QString getCause() const;

private:
    QString config;
    QString name;
    QString cause;
};

#endif // OFDFAULTCAUSE_H
