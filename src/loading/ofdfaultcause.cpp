#include "loading/ofdfaultcause.h"

void OFDFaultCause::setConfig(const QString &value)
{
    config = value;
}

QString OFDFaultCause::getConfig() const
{
    return config;
}

void OFDFaultCause::setName(const QString &value)
{
    name = value;
}

const QString &OFDFaultCause::getName() const
{
    return name;
}

void OFDFaultCause::setCause(const QString &value)
{
    cause = value;
}

QString OFDFaultCause::getCause() const
{
    return cause;
}
