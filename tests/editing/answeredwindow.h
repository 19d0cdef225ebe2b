#ifndef ANSWEREDWINDOW_H
#define ANSWEREDWINDOW_H

// The window of the record, header and column-format tests: the window fixture on
// a copy of a fixture configuration folder (with a compression level from its
// Setting.ini), every yes/no box answered as the test says (its titles and texts
// kept), files written into the data folder and opened through the open-file road.

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "frame/dialogmytip.h"
#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "support/windowfixture.h"

class AnsweredWindow
{
public:
    explicit AnsweredWindow(const QString &configFixtures, int compressLevel = 0)
    {
        WindowFixture::Options options;
        options.configFrom = configFixtures;
        if (compressLevel != 0)
            options.settings = {{QStringLiteral("compresslevel"), QString::number(compressLevel)}};
        fixture.reset(new WindowFixture(options));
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
    }

    bool isValid() const { return fixture->isValid(); }
    MainWindow &main() const { return *fixture->get(); }
    QString status() const { return main().statusLabelMessage->text(); }
    QString writeFile(const QString &name, const QByteArray &content) const
    {
        return fixture->writeDataFile(name, content);
    }

    // Writes the file and opens it as a user would, with rowsPerPage records a page.
    QString open(const QString &name, const QByteArray &content, int rowsPerPage = 100000) const
    {
        fixture->setRowsPerPage(rowsPerPage);
        const QString path = writeFile(name, content);
        fixture->openFile(path);
        return path;
    }

    // Answer of the yes/no boxes; what they asked.
    bool answerYes = true;
    QStringList titles;
    QStringList texts;
    // Answers every other modal dialog (Rejected when unset).
    ModalRunner::DialogHandler otherDialogs;

private:
    std::unique_ptr<WindowFixture> fixture;
};

#endif // ANSWEREDWINDOW_H
