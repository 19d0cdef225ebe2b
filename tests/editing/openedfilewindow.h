#ifndef OPENEDFILEWINDOW_H
#define OPENEDFILEWINDOW_H

// The main window of the record, header and column-format tests: built on a
// temporary copy of a fixture configuration folder, every yes/no box answered
// as the test says (its titles and texts kept), and files written into a
// temporary data folder and opened through the open-file road.

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "model/utils.h"

class OpenedFileWindow
{
public:
    explicit OpenedFileWindow(const QString &configFixtures)
    {
        const QString config = temp.filePath(QStringLiteral("config"));
        QDir().mkpath(config);
        for (const QString &ini : QDir(configFixtures).entryList(QDir::Files))
            QFile::copy(configFixtures + QLatin1Char('/') + ini, config + QLatin1Char('/') + ini);
        QDir().mkpath(temp.filePath(QStringLiteral("data")));
        Utils::setConfigPathOverride(config + QLatin1Char('/'));
        ModalRunner::setDialogHandler([this](QDialog *dialog) {
            titles << dialog->windowTitle();
            if (auto *tip = qobject_cast<DialogMyTip *>(dialog)) {
                texts << tip->findChild<QLabel *>(QStringLiteral("label"))->text();
                tip->findChild<QPushButton *>(answerYes ? QStringLiteral("pushButton") : QStringLiteral("pushButton_2"))
                    ->click();
                return tip->result();
            }
            return otherDialogs ? otherDialogs(dialog) : int(QDialog::Rejected);
        });
        QByteArray arg0 = QCoreApplication::applicationFilePath().toLocal8Bit();
        char *argv[] = {arg0.data(), nullptr};
        window.reset(new MainWindow(1, argv));
        window->loadFileTimer->stop();
        window->resize(1000, 700);
        window->show();
    }

    ~OpenedFileWindow()
    {
        window->dialogShowPrimaryCheck = nullptr;
        window.reset();
        ModalRunner::reset();
        Utils::setConfigPathOverride(QString());
    }

    MainWindow &main() { return *window; }
    QString status() const { return window->statusLabelMessage->text(); }

    QString dataPath(const QString &name) const { return temp.filePath(QStringLiteral("data/") + name); }

    QString writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(dataPath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return file.fileName();
    }

    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Writes the file and opens it as a user would, with the given page size and
    // compression level (settings of the preferences).
    QString open(const QString &name, const QByteArray &content, int pageRowSize = 100000, int compressLevel = 0)
    {
        window->pageRowSize = pageRowSize;
        window->compressLevel = compressLevel;
        const QString path = writeFile(name, content);
        window->initFile(path, false, false, false);
        return path;
    }

    // Answer of the yes/no boxes; what they asked.
    bool answerYes = true;
    QStringList titles;
    QStringList texts;
    // Answers every other modal dialog (Rejected when unset).
    ModalRunner::DialogHandler otherDialogs;

private:
    QTemporaryDir temp;
    std::unique_ptr<MainWindow> window;
};

#endif // OPENEDFILEWINDOW_H
