#ifndef CSVFILEDEFINITION_H
#define CSVFILEDEFINITION_H

#include <QList>
#include <QString>
#include "model/csvfielddefinition.h"
#include "model/fieldcheckitem.h"

class QTextCodec;

// One delimiter layout: one group of a "CSV_*.ini" file, or a layout built
// from the file itself by the automatic delimiter engine.
class CsvFileDefinition
{
public:
    // The longest line the delimiter road reads, terminator included. Such a line
    // holds at most this many cells: no file has more columns.
    static const int MaxLineBytes = 163840;

    QString getFileName() const;
    void setFileName(const QString &value);
    QString getFileNameWithCount() const;
    void setFileNameWithCount(const QString &value);
    const QString &getConfigSegment() const;
    void setConfigSegment(const QString &value);
    QString getFileDescribe() const;
    void setFileDescribe(const QString &value);
    bool getUseAble() const;
    void setUseAble(bool value);
    QString getMessage() const;
    void setMessage(const QString &value);
    QString getSplit() const;
    void setSplit(const QString &value);
    QString getEndwithflag() const;
    void setEndwithflag(const QString &value);
    int getTitlerowindex() const;
    void setTitlerowindex(int value);
    int getDatabeginrowindex() const;
    void setDatabeginrowindex(int value);
    int getEndIgnoreRow() const;
    void setEndIgnoreRow(int value);
    bool getAutoecoding() const;
    void setAutoecoding(bool value);
    int getFieldCount() const;
    void setFieldCount(int value);
    QString getFileIni() const;
    void setFileIni(const QString &value);
    bool getClearQuotes() const;
    void setClearQuotes(bool value);
    bool getTrim() const;
    void setTrim(bool value);
    QList<CsvFieldDefinition> getFieldList() const;
    void setFieldList(const QList<CsvFieldDefinition> &value);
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
    bool getFfAuto() const;
    void setFfAuto(bool value);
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
    QString fileNameWithCount;
    QString configSegment;
    QString fileDescribe;
    bool useAble = false;
    QString message;
    QString split;
    QString endwithflag;
    int titlerowindex = 0;
    int databeginrowindex = 1;
    int endIgnoreRow = 0;
    QString ecoding;
    bool autoecoding = false;
    int fieldCount = 0;
    QString fileIni;
    bool clearQuotes = false;
    bool trim = false;
    QList<CsvFieldDefinition> fieldList;
    int versioncheckrow = 0;
    int versioncheckmode = 0;
    QString version;
    QString firstrowcheck;
    QString lastrowcheck;
    bool ffAuto = false;
    QList<fieldcheckitem> fieldcheckList;
    QList<unsigned int> primaryKeyFieldList;
    QTextCodec *codec = nullptr;
};

#endif // CSVFILEDEFINITION_H
