/*
 * Plain accessors for the settings that a CSV or FIXED layout shares. The only one with logic is
 * setEcoding, which looks up a QTextCodec along with storing the name, so getCodec can return the
 * codec without another lookup.
 */
#include "model/linelayoutdefinition.h"

#include <QTextCodec>

QString LineLayoutDefinition::getFileName() const
{
    return fileName;
}

void LineLayoutDefinition::setFileName(const QString &value)
{
    fileName = value;
}

// Returns a const reference, which stays valid only until setConfigSegment runs or the layout is
// destroyed.
const QString &LineLayoutDefinition::getConfigSegment() const
{
    return configSegment;
}

void LineLayoutDefinition::setConfigSegment(const QString &value)
{
    configSegment = value;
}

QString LineLayoutDefinition::getFileDescribe() const
{
    return fileDescribe;
}

void LineLayoutDefinition::setFileDescribe(const QString &value)
{
    fileDescribe = value;
}

int LineLayoutDefinition::getEndIgnoreRow() const
{
    return endIgnoreRow;
}

void LineLayoutDefinition::setEndIgnoreRow(int value)
{
    endIgnoreRow = value;
}

QString LineLayoutDefinition::getFileIni() const
{
    return fileIni;
}

void LineLayoutDefinition::setFileIni(const QString &value)
{
    fileIni = value;
}

int LineLayoutDefinition::getVersioncheckrow() const
{
    return versioncheckrow;
}

void LineLayoutDefinition::setVersioncheckrow(int value)
{
    versioncheckrow = value;
}

int LineLayoutDefinition::getVersioncheckmode() const
{
    return versioncheckmode;
}

void LineLayoutDefinition::setVersioncheckmode(int value)
{
    versioncheckmode = value;
}

const QString &LineLayoutDefinition::getVersion() const
{
    return version;
}

void LineLayoutDefinition::setVersion(const QString &value)
{
    version = value;
}

const QString &LineLayoutDefinition::getFirstrowcheck() const
{
    return firstrowcheck;
}

void LineLayoutDefinition::setFirstrowcheck(const QString &value)
{
    firstrowcheck = value;
}

const QString &LineLayoutDefinition::getLastrowcheck() const
{
    return lastrowcheck;
}

void LineLayoutDefinition::setLastrowcheck(const QString &value)
{
    lastrowcheck = value;
}

// Returns the name exactly as it was set, even when no codec matched it. Code that decodes should
// test getCodec for nullptr rather than test this name.
QString LineLayoutDefinition::getEcoding() const
{
    return ecoding;
}

void LineLayoutDefinition::setEcoding(const QString &value)
{
    ecoding = value;
    // An empty name gives nullptr without asking QTextCodec at all. An unknown name also ends as
    // nullptr, because codecForName returns null for names it does not know. The name goes through
    // toLocal8Bit first.
    codec = value.isEmpty() ? nullptr : QTextCodec::codecForName(value.toLocal8Bit());
}

// QTextCodec instances belong to Qt, so callers must never delete this pointer. It changes only
// through setEcoding.
QTextCodec *LineLayoutDefinition::getCodec() const
{
    return codec;
}
