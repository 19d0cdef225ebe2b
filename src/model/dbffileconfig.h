#ifndef DBFFILECONFIG_H
#define DBFFILECONFIG_H

#include <QList>
#include <QMap>
#include <QString>

// One file-name wildcard of a DBF configuration with its description.
struct FileNameAndDescribe
{
    QString fileName;
    QString describe;
};

// What one "DBF_*.ini" file says: the tables it serves and the field descriptions.
class DbfFileConfig
{
public:
    void setFileIniName(const QString &value);
    QList<FileNameAndDescribe> getSupportFileList() const;
    void setSupportFileList(const QList<FileNameAndDescribe> &value);
    // Upper-case field name -> description.
    QMap<QString, QString> getFieldDescribe() const;
    void setFieldDescribe(const QMap<QString, QString> &value);

    // Name of the INI file; read directly by the DBF table loader.
    QString fileIniName;

private:
    QList<FileNameAndDescribe> supportFileList;
    QMap<QString, QString> fieldDescribe;
};

#endif // DBFFILECONFIG_H
