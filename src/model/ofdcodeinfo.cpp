/*
 * Setters and a getter for one agency code's code and name.
 */
#include "model/ofdcodeinfo.h"

void OFDCodeInfo::setCode(const QString &value)
{
    code = value;
}

QString OFDCodeInfo::getName() const
{
    return name;
}

void OFDCodeInfo::setName(const QString &value)
{
    name = value;
}
