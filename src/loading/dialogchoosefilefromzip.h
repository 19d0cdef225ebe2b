#ifndef DIALOGCHOOSEFILEFROMZIP_H
#define DIALOGCHOOSEFILEFROMZIP_H

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QtGui/private/qzipreader_p.h>

#include "loading/ziparchive.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

// Lists the files of a zip archive and lets the user pick the one to open,
// optionally asking for every listed file to be extracted. Run modal; the choice is
// read through the getters afterwards (getConfirm() false: nothing chosen).
class DialogChooseFileFromZip : public QDialog
{
    Q_OBJECT

public:
    explicit DialogChooseFileFromZip(QString zipPath, QWidget *parent = nullptr);

    int getChooeseIndex() const;
    bool getConfirm() const;
    bool getExtractAll() const;
    // "System", "UTF-8" or "GB18030": how names without the UTF-8 flag were decoded.
    QString getZipFileUseCodec() const;
    QList<QZipReader::FileInfo> getZipFileInfoList() const;
    // Names of the listed entries as the zip reader finds them with the system codec.
    QStringList getZipFileNameSystemCodecList() const;
    // Which directory entry each listed entry is, parallel to getZipFileInfoList().
    QList<ZipArchive::EntryKey> getZipFileEntryKeys() const;
    QMap<QString, QDateTime> getZipFileListMdTime() const;

    // Lists the archive with the current codec into the table.
    void initZipTable();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_tableWidget_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_tableWidget_itemDoubleClicked(QTableWidgetItem *item);
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_checkBox_stateChanged(int state);
    void on_comboBox_currentIndexChanged(int index);
    void on_pushButton_3_clicked();

private:
    void buildForm();
    void showListingFailure(const QString &message);
    bool rowIsListed(int row) const;
    bool entryTooLarge(int row) const;
    void showExtractHint();
    // The line under the list that tells of names the codec cannot decode
    // (count 0: hidden).
    void showUndecodableNames(int count, int firstRow);

    // The form.
    QLineEdit *lineEdit = nullptr;
    QPushButton *pushButton_3 = nullptr;
    QLabel *label = nullptr;
    QComboBox *comboBox = nullptr;
    QCheckBox *checkBox = nullptr;
    QPushButton *pushButton_2 = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *pushButton = nullptr;
    QLabel *label_3 = nullptr;

    QString tipSelected;
    QString tipExtractAll;
    int chooeseIndex = 0;
    bool confirm = false;
    bool extractAll = false;
    QString codecName = QStringLiteral("System");
    qint64 totalSize = 0;
    QString zipPath;
    QList<QZipReader::FileInfo> fileInfoList;
    QStringList systemCodecNameList;
    QList<ZipArchive::EntryKey> entryKeys;
    QMap<QString, QDateTime> mdTime;
    QTableWidget *tableWidget = nullptr;
};

#endif // DIALOGCHOOSEFILEFROMZIP_H
