// Loading of OFD index files: header values and the list of the delivery's files.
#include "frame/mainwindow.h"
#include "frame/mainwindow_ui.h"

#include <QLabel>

#include "loading/ofdindexreader.h"

void MainWindow::load_ofdIndexFile()
{
    currentOpenFileType = FileType::OfdIndexFile;
    ui->labelFileTransferDate->setText(tr("传递日期:"));
    OFDIndexReader::Result read = OFDIndexReader::read(currentOpenFilePath, ofdCodec);
    switch (read.status) {
    case OFDIndexReader::Result::OpenFailed:
        // A file that cannot be read is no open index file.
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(OFDIndexReader::openFailedMessage(currentOpenFilePath));
        return;
    case OFDIndexReader::Result::Invalid:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(OFDIndexReader::invalidMessage());
        return;
    case OFDIndexReader::Result::LineTooLong:
        currentOpenFileType = FileType::NoFile;
        statusBar_disPlayMessage(OFDIndexReader::lineTooLongMessage());
        return;
    case OFDIndexReader::Result::Ok:
        break;
    }
    adoptIndexFile(read.header, read.entries);
}
