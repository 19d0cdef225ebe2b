#ifndef FIXEDFILEDEFINITION_H
#define FIXEDFILEDEFINITION_H

#include <QHash>
#include <QList>
#include <QString>
#include "model/fieldcheckitem.h"
#include "model/fixedfielddefinition.h"

class QTextCodec;

// One fixed-width layout: one group of a "FIXED_*.ini" file.
class FIXEDFileDefinition
{
public:
    bool getUseAble() const;
    void setUseAble(bool value);
    QString getMessage() const;
    void setMessage(const QString &value);
    QList<int> getFieldCountList() const;
    void setFieldCountList(const QList<int> &value);
    int getFieldCountMax() const;
    void setFieldCountMax(int value);
    QHash<int, int> getRowLengthHash() const;
    void setRowLengthHash(const QHash<int, int> &value);
    int getDataRowBeginIndex() const;
    void setDataRowBeginIndex(int value);
    int getEndIgnoreRow() const;
    void setEndIgnoreRow(int value);
    QList<FixedFieldDefinition> getFieldList() const;
    void setFieldList(const QList<FixedFieldDefinition> &value);
    const QList<unsigned int> &getPrimaryKeyFieldList() const;
    void setPrimaryKeyFieldList(const QList<unsigned int> &value);
    QString getFileIni() const;
    void setFileIni(const QString &value);
    QString getFileName() const;
    void setFileName(const QString &value);
    QString getFileNameWithVersion() const;
    void setFileNameWithVersion(const QString &value);
    const QString &getConfigSegment() const;
    void setConfigSegment(const QString &value);
    QString getFileDescribe() const;
    void setFileDescribe(const QString &value);
    int getFieldlengthtype() const;
    void setFieldlengthtype(int value);
    const QString &getFirstrowcheck() const;
    void setFirstrowcheck(const QString &value);
    const QString &getLastrowcheck() const;
    void setLastrowcheck(const QString &value);
    int getVersioncheckrow() const;
    void setVersioncheckrow(int value);
    int getVersioncheckmode() const;
    void setVersioncheckmode(int value);
    const QString &getVersion() const;
    void setVersion(const QString &value);
    int getFieldcountcheckrow() const;
    void setFieldcountcheckrow(int value);
    int getFielddetailcheckbeginrow() const;
    void setFielddetailcheckbeginrow(int value);
    int getRowcountcheckrow() const;
    void setRowcountcheckrow(int value);
    QList<fieldcheckitem> getFieldcheckList() const;
    void setFieldcheckItemList(const QList<fieldcheckitem> &value);
    void addFieldcheckItem(const fieldcheckitem &item);
    QString getEcoding() const;
    void setEcoding(const QString &value);

    // The codec of ecoding, looked up once when the encoding is set (nullptr when
    // no codec has that name), so decoders never look a codec up per record.
    QTextCodec *getCodec() const;

private:
    bool useAble = false;
    QString message;
    QList<int> fieldCountList;
    int fieldCountMax = 0;
    QHash<int, int> rowLengthHash;
    int dataRowBeginIndex = 1;
    int endIgnoreRow = 0;
    QList<FixedFieldDefinition> fieldList;
    QList<fieldcheckitem> fieldcheckList;
    QList<unsigned int> primaryKeyFieldList;
    QString fileIni;
    QString fileName;
    QString fileNameWithVersion;
    QString configSegment;
    QString fileDescribe;
    int fieldlengthtype = 0;
    QString ecoding;
    QString firstrowcheck;
    QString lastrowcheck;
    int versioncheckrow = 0;
    int versioncheckmode = 0;
    QString version;
    int fieldcountcheckrow = 0;
    int fielddetailcheckbeginrow = 0;
    int rowcountcheckrow = 0;
    QTextCodec *codec = nullptr;
};

#endif // FIXEDFILEDEFINITION_H
