/*
 * Builds the status-bar texts that the line-file readers share; only the open-failure text varies,
 * naming the file after its last slash, or the whole path when there is none.
 */
#include "loading/loadmessages.h"

QString LoadMessages::openFailedMessage(const QString &path)
{
    return QStringLiteral("文件:") + path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("打开失败,请重试");
}

QString LoadMessages::lineTooLongMessage()
{
    return QStringLiteral("单行数据过长,无法正常解析...");
}

QString LoadMessages::emptyFileMessage()
{
    return QStringLiteral("空文件,没有任何数据记录可工解析");
}

QString LoadMessages::noLayoutMessage()
{
    return QStringLiteral("解析失败,请查看具体解析失败原因后修正配置或者确认是否文件格式错误");
}
