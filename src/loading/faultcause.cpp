/*
 * Plain accessors for the layout position and reason text that a FaultCause holds, with no checks.
 */
#include "loading/faultcause.h"

void FaultCause::setConfigIndex2(const matchIndex &value)
{
    configIndex2 = value;
}

const matchIndex &FaultCause::getConfigIndex2() const
{
    return configIndex2;
}

void FaultCause::setCause(const QString &value)
{
    cause = value;
}

QString FaultCause::getCause() const
{
    return cause;
}
