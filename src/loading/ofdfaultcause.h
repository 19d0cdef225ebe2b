#ifndef OFDFAULTCAUSE_H
#define OFDFAULTCAUSE_H

#include <QString>

// Why one OFD layout did not fit an opened file: the layout's INI section, its
// description and the reason.
class OFDFaultCause
{
public:
    OFDFaultCause() = default;
    // A failure that belongs to no layout (no layout file, no layout of the file's
    // type, a file no engine recognises): only the reason.
    static OFDFaultCause ofCause(const QString &cause);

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
