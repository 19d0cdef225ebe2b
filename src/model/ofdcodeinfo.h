#ifndef OFDCODEINFO_H
#define OFDCODEINFO_H

#include <QString>

// Name of one agency code of "OFD_CodeInfo.ini".
class OFDCodeInfo
{
public:
    void setCode(const QString &value);
    QString getName() const;
    void setName(const QString &value);

private:
    QString code;
    QString name;
};

#endif // OFDCODEINFO_H
