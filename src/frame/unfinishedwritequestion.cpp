/*
 * Resolves links, looks up the write record of the target, and returns false only for a write
 * still running or a failed restore. A finished record is passed to clearOver; an unfinished one
 * builds one message naming the copies, then either just warns or asks up to two questions and
 * puts back the chosen content through ReplacedFile::putBack.
 */
#include "frame/unfinishedwritequestion.h"

#include <QDir>
#include <QFile>
#include <QObject>

#include <unistd.h>

#include "frame/dialogmytip.h"
#include "frame/modalrunner.h"
#include "model/filewrites.h"
#include "model/inplacewrite.h"
#include "model/unfinishedwrite.h"

namespace UnfinishedWriteQuestion
{
bool settle(QWidget *parent, const QString &path, QString *message)
{
    message->clear();
    // The record belongs to the file a link points to, while every message shows the path as
    // given.
    const QString target = FileWrites::followLinks(path);
    const UnfinishedWrite::Found found = UnfinishedWrite::find(target);
    switch (found.state) {
    case UnfinishedWrite::State::None:
        return true;
    case UnfinishedWrite::State::Over:
        UnfinishedWrite::clearOver(found);
        return true;
    case UnfinishedWrite::State::Busy:
        *message = QObject::tr("文件%1正在被写入或上一次写入刚刚中断,请稍后再试").arg(QDir::toNativeSeparators(path));
        return false;
    case UnfinishedWrite::State::Unfinished:
        break;
    }
    if (UnfinishedWrite::isSuperseded(found))
        return true;

    const QString shown = QDir::toNativeSeparators(path);
    QString told = QObject::tr("文件%1上一次的写入没有完成,文件现在的内容可能不完整(一部分是新内容,一部分是原内容)。\r\n")
                       .arg(shown);
    told += found.copyPath.isEmpty()
                ? QObject::tr("写入前的原内容的副本已不存在。\r\n")
                : QObject::tr("写入前的原内容保存在:%1\r\n").arg(QDir::toNativeSeparators(found.copyPath));
    if (!found.newContentPath.isEmpty())
        told += QObject::tr("写入的新内容完整保存在:%1\r\n").arg(QDir::toNativeSeparators(found.newContentPath));
    // access() tests the real user's write permission on the target; without it nothing can be put
    // back.
    const bool mayWrite = ::access(QFile::encodeName(target).constData(), W_OK) == 0;
    if (!mayWrite || (found.copyPath.isEmpty() && found.newContentPath.isEmpty())) {
        if (!mayWrite)
            told += QObject::tr("当前用户无权修改该文件,无法恢复,请联系文件的所有者处理。");
        DialogMyTip dialog(told, parent, true);
        dialog.setWindowTitle(QObject::tr("警告！"));
        dialog.setModal(true);
        ModalRunner::exec(&dialog);
        // Without write access letSupersede is not called, so the record is left as found.
        if (mayWrite)
            UnfinishedWrite::letSupersede(found);
        return true;
    }

    auto ask = [parent](const QString &text) {
        return DialogMyTip::ask(parent, QObject::tr("警告！"), text, DialogMyTip::NoByDefault);
    };
    bool newContent = false;
    bool putBack = false;
    // The new content is offered first; newContent stays true only on a yes to that question, so a
    // no and then a yes puts back the old copy.
    if (!found.newContentPath.isEmpty()) {
        newContent = putBack = ask(told + QObject::tr("是否将文件恢复为写入的新内容？"));
        if (!putBack && !found.copyPath.isEmpty())
            putBack = ask(QObject::tr("是否将文件%1恢复为写入前的原内容？\r\n选择\"否\"则不恢复,文件保持现在的内容")
                              .arg(shown));
    } else {
        putBack = ask(told + QObject::tr("是否将文件恢复为写入前的原内容？\r\n选择\"否\"则不恢复,文件保持现在的内容"));
    }
    if (!putBack) {
        UnfinishedWrite::letSupersede(found);
        return true;
    }
    QString reason;
    // A failed restore stops the command, with the reason shown in parentheses.
    if (!ReplacedFile::putBack(found, newContent, &reason)) {
        *message = QObject::tr("恢复文件%1失败").arg(shown) + QStringLiteral("(") + reason + QStringLiteral(")");
        return false;
    }
    *message = newContent ? QObject::tr("已将文件%1恢复为写入的新内容").arg(shown)
                          : QObject::tr("已将文件%1恢复为写入前的原内容").arg(shown);
    return true;
}
} // namespace UnfinishedWriteQuestion
