#ifndef LINELAYOUTDEFINITION_H
#define LINELAYOUTDEFINITION_H

#include <QString>

#include "model/checkedlayoutdefinition.h"

class QTextCodec;

// What a CSV and a FIXED layout have alike beyond usability, rules and primary
// key: where the layout was read (INI file, group, file-name pattern), the
// encoding and the lines that are checked (first, last and version row) or
// ignored at the end.
class LineLayoutDefinition : public CheckedLayoutDefinition
{
public:
    QString getFileName() const;
    void setFileName(const QString &value);
    const QString &getConfigSegment() const;
    void setConfigSegment(const QString &value);
    QString getFileDescribe() const;
    void setFileDescribe(const QString &value);
    int getEndIgnoreRow() const;
    void setEndIgnoreRow(int value);
    QString getFileIni() const;
    void setFileIni(const QString &value);
    int getVersioncheckrow() const;
    void setVersioncheckrow(int value);
    int getVersioncheckmode() const;
    void setVersioncheckmode(int value);
    const QString &getVersion() const;
    void setVersion(const QString &value);
    const QString &getFirstrowcheck() const;
    void setFirstrowcheck(const QString &value);
    const QString &getLastrowcheck() const;
    void setLastrowcheck(const QString &value);
    QString getEcoding() const;
    void setEcoding(const QString &value);

    // The codec of ecoding, looked up once when the encoding is set (nullptr when
    // no codec has that name), so decoders never look a codec up per record.
    QTextCodec *getCodec() const;

private:
    QString fileName;
    QString configSegment;
    QString fileDescribe;
    int endIgnoreRow = 0;
    QString ecoding;
    QString fileIni;
    int versioncheckrow = 0;
    int versioncheckmode = 0;
    QString version;
    QString firstrowcheck;
    QString lastrowcheck;
    QTextCodec *codec = nullptr;
};

#endif // LINELAYOUTDEFINITION_H
