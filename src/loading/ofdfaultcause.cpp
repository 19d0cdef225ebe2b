/*
 * A plain value holder whose setters and getters store and return three texts; ofCause sets only
 * the cause and leaves the INI section and description empty.
 */
#include "loading/ofdfaultcause.h"

OFDFaultCause OFDFaultCause::ofCause(const QString &cause)
{
    OFDFaultCause fault;
    fault.setCause(cause);
    return fault;
}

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
