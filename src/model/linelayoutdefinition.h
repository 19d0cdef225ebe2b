#ifndef LINELAYOUTDEFINITION_H
#define LINELAYOUTDEFINITION_H

#include <QList>
#include <QString>

#include "model/fieldcheckitem.h"

class QTextCodec;

// What a CSV and a FIXED layout have alike: where the layout was read (INI file,
// group, file-name pattern), whether it can be used and why not, the encoding,
// the lines that are checked (first, last and version row) or ignored at the
// end, the required-field rules and the primary-key fields.
class LineLayoutDefinition
{
public:
    QString getFileName() const;
    void setFileName(const QString &value);
    const QString &getConfigSegment() const;
    void setConfigSegment(const QString &value);
    QString getFileDescribe() const;
    void setFileDescribe(const QString &value);
    bool getUseAble() const;
    void setUseAble(bool value);
    QString getMessage() const;
    void setMessage(const QString &value);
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
    const QList<unsigned int> &getPrimaryKeyFieldList() const;
    void setPrimaryKeyFieldList(const QList<unsigned int> &value);
    QList<fieldcheckitem> getFieldcheckList() const;
    void setFieldcheckItemList(const QList<fieldcheckitem> &value);
    void addFieldcheckItem(const fieldcheckitem &item);
    QString getEcoding() const;
    void setEcoding(const QString &value);

    // The codec of ecoding, looked up once when the encoding is set (nullptr when
    // no codec has that name), so decoders never look a codec up per record.
    QTextCodec *getCodec() const;

private:
    QString fileName;
    QString configSegment;
    QString fileDescribe;
    bool useAble = false;
    QString message;
    int endIgnoreRow = 0;
    QString ecoding;
    QString fileIni;
    int versioncheckrow = 0;
    int versioncheckmode = 0;
    QString version;
    QString firstrowcheck;
    QString lastrowcheck;
    QList<fieldcheckitem> fieldcheckList;
    QList<unsigned int> primaryKeyFieldList;
    QTextCodec *codec = nullptr;
};

#endif // LINELAYOUTDEFINITION_H
