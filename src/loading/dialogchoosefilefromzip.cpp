/*
 * Shows a zip archive's files in a three-column table and records which one the user confirms,
 * with the filename codec and the extract-all choice. initZipTable reads the directory with the
 * chosen codec and fills four parallel lists (entry infos, system-codec names, entry keys,
 * undecodable flags), a path-to-time map and the total size. Row N of the table is index N of each
 * list, and the getters hand these lists back. Moving the selection, a double-click and "确定" all
 * check the row against the lists and the size limit before setting confirm and closing. A codec
 * change rebuilds the listing, and a failed or empty listing clears it and disables "确定".
 */
#include "loading/dialogchoosefilefromzip.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "frame/msgtoast.h"
#include "loading/ziparchive.h"
#include "model/utils.h"

DialogChooseFileFromZip::DialogChooseFileFromZip(QString zipPath, QWidget *parent)
    : QDialog(parent)
    , tipSelected(tr("在压缩包所在目录自动创建文件夹解压你选择的文件然后开始解析"))
    , tipExtractAll(tr("在压缩包所在目录自动创建文件夹解压列出的所有文件然后开始解析你选择的文件"))
    , zipPath(zipPath)
{
    // Object names are set in buildForm before connectSlotsByName runs, because the
    // on_<objectName>_<signal> slots are matched by those names. The combo box is also filled
    // before the connection, so the currentIndexChanged signals from adding its items do not
    // trigger a second listing.
    buildForm();
    Utils::setDefaultWindowFonts(this, false);
    QMetaObject::connectSlotsByName(this);
    // Runs after the slots are connected, so that making row 0 current reaches
    // on_tableWidget_currentCellChanged and sets chooeseIndex and the hint text.
    initZipTable();
}

void DialogChooseFileFromZip::buildForm()
{
    setObjectName(QStringLiteral("DialogChooseFileFromZip"));
    resize(860, 360);
    setMinimumWidth(800);
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    pushButton_3 = new QPushButton(tr("搜索"), this);
    pushButton_3->setObjectName(QStringLiteral("pushButton_3"));
    pushButton_3->setMinimumWidth(100);
    pushButton_3->setMaximumHeight(32);
    auto *top = new QHBoxLayout;
    top->addWidget(lineEdit);
    top->addWidget(pushButton_3);

    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setColumnCount(3);
    tableWidget->setHorizontalHeaderLabels({tr("编号"), tr("文件路径"), tr("文件大小")});
    QHeaderView *header = tableWidget->horizontalHeader();
    // Every column keeps a fixed width except the path column, which takes the width left over
    // after the 60-pixel number and 100-pixel size columns.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    tableWidget->setColumnWidth(0, 60);
    tableWidget->setColumnWidth(2, 100);
    tableWidget->verticalHeader()->setDefaultSectionSize(22);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setAlternatingRowColors(true);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    // Archive paths and entry names are shown as they are.
    label->setTextFormat(Qt::PlainText);
    // The hints are longer than the room beside the buttons at a larger font (the
    // one for extracting everything even at the standard size): they wrap, and
    // the label takes the width the row leaves it, whatever its text.
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    // The item order is the mapping used by on_comboBox_currentIndexChanged: index 1 is UTF-8,
    // index 2 is GB18030 and anything else is System. Reordering these items changes which codec
    // is used.
    comboBox->addItems({tr("系统默认编码"), QStringLiteral("UTF-8"), QStringLiteral("GBK/GB18030")});
    comboBox->setToolTip(tr("<html><head/><body><p>如果文件名乱码请尝试修改文件名解码方式</p></body></html>"));
    checkBox = new QCheckBox(tr("解压所有文件"), this);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setToolTip(tr("将压缩包中的所有文件都解压出来,即使没有选中要解析该文件"));
    pushButton_2 = new QPushButton(tr("取消"), this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    pushButton = new QPushButton(tr("确定"), this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    // Stays disabled until initZipTable lists at least one entry, and showListingFailure disables
    // it again.
    pushButton->setEnabled(false);
    // Enter takes the selected entry. Without a default of its own the dialog
    // would make the first button after the list the default, "取消", and
    // Enter would throw the choice away.
    pushButton->setDefault(true);
    auto *bottom = new QHBoxLayout;
    // Stretch 1 gives the hint label whatever width the fixed controls leave on the row.
    bottom->addWidget(label, 1);
    bottom->addWidget(comboBox);
    bottom->addWidget(checkBox);
    bottom->addWidget(pushButton_2);
    bottom->addWidget(label_2);
    bottom->addWidget(pushButton);

    // Names the codec cannot decode are red in the list, but the selected row
    // shows no colour of its own (and the first row is selected): this line says
    // it in words, shown only while such names are listed.
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setTextFormat(Qt::PlainText);
    label_3->setWordWrap(true);
    label_3->setStyleSheet(QStringLiteral("color: red;"));
    label_3->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tableWidget);
    layout->addWidget(label_3);
    layout->addLayout(bottom);
}

void DialogChooseFileFromZip::keyPressEvent(QKeyEvent *event)
{
    // Enter in the search box searches, as the button beside it does; it does not
    // take the entry selected before the search.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && lineEdit->hasFocus()) {
        on_pushButton_3_clicked();
        event->accept();
        return;
    }
    // All other keys go to QDialog. There Enter presses the default "确定", and Escape rejects the
    // dialog with confirm still false.
    QDialog::keyPressEvent(event);
}

int DialogChooseFileFromZip::getChooeseIndex() const
{
    return chooeseIndex;
}

bool DialogChooseFileFromZip::getConfirm() const
{
    return confirm;
}

bool DialogChooseFileFromZip::getExtractAll() const
{
    return extractAll;
}

QString DialogChooseFileFromZip::getZipFileUseCodec() const
{
    return codecName;
}

QList<QZipReader::FileInfo> DialogChooseFileFromZip::getZipFileInfoList() const
{
    return fileInfoList;
}

QStringList DialogChooseFileFromZip::getZipFileNameSystemCodecList() const
{
    return systemCodecNameList;
}

QMap<QString, QDateTime> DialogChooseFileFromZip::getZipFileListMdTime() const
{
    return mdTime;
}

QList<ZipArchive::EntryKey> DialogChooseFileFromZip::getZipFileEntryKeys() const
{
    return entryKeys;
}

void DialogChooseFileFromZip::showListingFailure(const QString &message)
{
    // Nothing of an earlier listing may be chosen any more.
    fileInfoList.clear();
    systemCodecNameList.clear();
    entryKeys.clear();
    mdTime.clear();
    // rowIsListed checks these emptied lists, so a chooeseIndex left over from an earlier listing
    // can no longer confirm anything.
    totalSize = 0;
    tableWidget->setRowCount(0);
    pushButton->setEnabled(false);
    label->setText(message);
    // A count of 0 hides the line under the list.
    showUndecodableNames(0, -1);
}

void DialogChooseFileFromZip::showUndecodableNames(int count, int firstRow)
{
    if (count == 0) {
        label_3->clear();
        label_3->hide();
        return;
    }
    // Row numbers are shown counting from 1: with one undecodable name at firstRow 4, the text
    // names file 5.
    label_3->setText(count == 1 ? tr("第%1个文件的文件名中有当前解码方式无法识别的字节(红色标出),请尝试修改文件名解码方式")
                                      .arg(firstRow + 1)
                                : tr("有%1个文件的文件名中有当前解码方式无法识别的字节(红色标出,第一个是第%2个文件),"
                                     "请尝试修改文件名解码方式")
                                      .arg(count)
                                      .arg(firstRow + 1));
    label_3->show();
}

void DialogChooseFileFromZip::initZipTable()
{
    // Names are decoded here with the chosen codec; the process's local codec is
    // left alone (the job finds each entry by its place and stored name).
    const ZipArchive::Directory directory = ZipArchive::readDirectory(zipPath, ZipArchive::codecForName(codecName));
    // Opening and reading the archive fail with different messages, and each clears the previous
    // listing.
    if (directory.status == ZipArchive::Directory::CannotOpen) {
        showListingFailure(ZipArchive::messageCannotOpen(zipPath));
        return;
    }
    if (directory.status == ZipArchive::Directory::CannotRead) {
        showListingFailure(ZipArchive::messageCannotRead(zipPath));
        return;
    }

    fileInfoList.clear();
    systemCodecNameList.clear();
    entryKeys.clear();
    mdTime.clear();
    totalSize = 0;
    QList<bool> undecodable;
    for (const ZipArchive::Entry &entry : directory.entries) {
        // Entries that isListed rejects are skipped, so a table row is a position among listed
        // entries only. The EntryKey keeps the directory index and stored name that identify the
        // entry.
        if (!ZipArchive::isListed(entry.info))
            continue;
        fileInfoList.append(entry.info);
        systemCodecNameList.append(entry.systemName);
        entryKeys.append(ZipArchive::EntryKey{entry.index, entry.rawName});
        undecodable.append(entry.nameUndecodable);
        // Keyed by decoded path, so when two entries share a path the later one's time is kept.
        mdTime.insert(entry.info.filePath, entry.info.lastModified);
        totalSize += entry.info.size;
    }
    // An archive whose entries are all filtered out is reported like a read failure, and that also
    // empties the lists just filled.
    if (fileInfoList.isEmpty()) {
        showListingFailure(tr("没有从zip文件[%1]中读取到任何有效的文件,请重试...").arg(zipPath));
        return;
    }

    // Clearing first drops every item of the previous listing, so no row keeps a name decoded with
    // the old codec.
    tableWidget->setRowCount(0);
    tableWidget->setRowCount(fileInfoList.size());
    int undecodableCount = 0;
    int firstUndecodable = -1;
    for (int row = 0; row < fileInfoList.size(); ++row) {
        const QZipReader::FileInfo &info = fileInfoList.at(row);
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setTextAlignment(Qt::AlignCenter);
        tableWidget->setItem(row, 0, number);
        auto *path = new QTableWidgetItem(info.filePath);
        if (undecodable.at(row)) {
            // The post-increment records the row only while the count is still 0, so only the
            // first undecodable row is kept.
            if (undecodableCount++ == 0)
                firstUndecodable = row;
            // Shown with replacement characters: the name is in another encoding,
            // which the codec box can pick.
            const QString hint = tr("文件名中有当前解码方式无法识别的字节,请尝试修改文件名解码方式");
            for (QTableWidgetItem *item : {number, path}) {
                item->setForeground(QColor(Qt::red));
                item->setToolTip(hint);
            }
        }
        tableWidget->setItem(row, 1, path);
        tableWidget->setItem(row, 2, new QTableWidgetItem(Utils::formatFileSize(info.size)));
    }
    pushButton->setEnabled(true);
    showUndecodableNames(undecodableCount, firstUndecodable);
    // Above the limit the box is unchecked and disabled and extractAll is cleared, so
    // getExtractAll() reports false whatever was ticked before.
    if (totalSize > ZipArchive::MaxExtractSize) {
        checkBox->setChecked(false);
        checkBox->setEnabled(false);
        checkBox->setToolTip(tr("压缩包中的文件体积太大了(超过了1GB),暂不支持在工具内直接提取全部文件"));
        extractAll = false;
    } else {
        // A later listing with another codec can be under the limit again, so the box and its
        // tooltip are restored here.
        checkBox->setEnabled(true);
        checkBox->setToolTip(tr("将压缩包中的所有文件都解压出来,即使没有选中要解析该文件"));
    }
    // Makes row 0 current, so the current-cell slot sets chooeseIndex and the hint. Focus on the
    // list lets Enter reach the default button.
    tableWidget->setCurrentCell(0, 0);
    tableWidget->selectRow(0);
    tableWidget->setFocus();
}

bool DialogChooseFileFromZip::rowIsListed(int row) const
{
    // Both bounds are checked because a stale chooeseIndex may point past lists that a failed
    // listing emptied.
    return row >= 0 && row < fileInfoList.size() && row < tableWidget->rowCount();
}

// Callers check rowIsListed first, because at() needs a valid row.
bool DialogChooseFileFromZip::entryTooLarge(int row) const
{
    return fileInfoList.at(row).size > ZipArchive::MaxExtractSize;
}

void DialogChooseFileFromZip::showExtractHint()
{
    // The hint follows the box, not the extractAll field.
    label->setText(checkBox->isChecked() ? tipExtractAll : tipSelected);
}

static QString tooLargeText()
{
    return DialogChooseFileFromZip::tr("暂不支持在工具中直接解压超过1GB的文件,请尝试使用外部解压工具解压后解析");
}

void DialogChooseFileFromZip::on_tableWidget_currentCellChanged(int currentRow, int, int, int)
{
    // Current-cell changes with row -1, as when the table is emptied, are ignored.
    if (!rowIsListed(currentRow))
        return;
    chooeseIndex = currentRow;
    // chooeseIndex still moves to an oversized row, so "确定" also refuses it and shows the same
    // message.
    if (entryTooLarge(currentRow)) {
        label->setText(tooLargeText());
        return;
    }
    // extractAll is resynchronised from the box each time the selection moves to an entry that can
    // be extracted.
    extractAll = checkBox->isChecked();
    showExtractHint();
}

void DialogChooseFileFromZip::on_tableWidget_itemDoubleClicked(QTableWidgetItem *item)
{
    if (!item || !rowIsListed(item->row()))
        return;
    // A double-click on an oversized entry only shows the message and leaves the dialog open.
    chooeseIndex = item->row();
    if (entryTooLarge(chooeseIndex)) {
        label->setText(tooLargeText());
        return;
    }
    confirm = true;
    close();
}

void DialogChooseFileFromZip::on_pushButton_clicked()
{
    // Guards against an empty listing, where chooeseIndex still holds an earlier row.
    if (!rowIsListed(chooeseIndex))
        return;
    if (entryTooLarge(chooeseIndex)) {
        label->setText(tooLargeText());
        return;
    }
    confirm = true;
    close();
}

void DialogChooseFileFromZip::on_pushButton_2_clicked()
{
    // Reading confirm false afterwards means nothing was chosen, even if a row was selected.
    confirm = false;
    close();
}

void DialogChooseFileFromZip::on_checkBox_stateChanged(int state)
{
    // Only a full check counts; any other state clears extractAll.
    extractAll = state == Qt::Checked;
    showExtractHint();
}

void DialogChooseFileFromZip::on_comboBox_currentIndexChanged(int index)
{
    if (index == 1)
        codecName = QStringLiteral("UTF-8");
    else if (index == 2)
        codecName = QStringLiteral("GB18030");
    else
        codecName = QStringLiteral("System");
    // Rebuilds the listing with the new codec, which resets the selection to row 0.
    initZipTable();
}

void DialogChooseFileFromZip::on_pushButton_3_clicked()
{
    const QString text = lineEdit->text();
    if (text.isEmpty())
        return;
    const int rows = tableWidget->rowCount();
    if (rows == 0)
        return;
    // Starts after the current row, or at the last row itself. With 5 rows and chooeseIndex 1,
    // rows 2, 3, 4, 0 and 1 are tried in that order; with chooeseIndex 4, rows 4, 0, 1, 2 and 3
    // are tried.
    int start = chooeseIndex + 1;
    if (chooeseIndex >= rows - 1)
        start = chooeseIndex;
    // Clamped in case chooeseIndex lies past the rows.
    start = qBound(0, start, rows - 1);
    auto hit = [&](int row) {
        const QTableWidgetItem *item = tableWidget->item(row, 1);
        // Matches only the path column, ignoring case.
        return item && item->text().contains(text, Qt::CaseInsensitive);
    };
    int found = -1;
    for (int row = start; row < rows && found < 0; ++row) {
        if (hit(row))
            found = row;
    }
    for (int row = 0; row <= qMax(start - 1, 0) && found < 0; ++row) {
        if (hit(row))
            found = row;
    }
    if (found < 0) {
        Toast::showMsg(tr("搜索了一圈,没找到你要搜索的内容..."), ToastTime::Notice, ToastType::Information, this);
        return;
    }
    // Making the hit current moves chooeseIndex to it through the current-cell slot, so the next
    // search continues after the hit.
    tableWidget->setCurrentCell(found, 1);
    tableWidget->setFocus();
}
