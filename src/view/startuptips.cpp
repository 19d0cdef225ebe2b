/*
 * Supplies the start-up tips: a fixed list in display order, one tip picked at random and prefixed
 * for the status bar, and a late-night notice that replaces any tip outside daytime hours.
 * buildTipsList only builds the list; tipText decides by the hour first and the index second, and
 * randomTipText feeds a random index and the current hour into it.
 */
#include "view/startuptips.h"

#include <QRandomGenerator>

namespace StartupTips {

namespace {
// Both texts are stored as UTF-8 bytes and decoded with QString::fromUtf8 at each use; the
// late-night text begins with the same prefix.
const char *const kTipPrefix = "温馨提示:";
const char *const kLateNightText = "温馨提示:深夜了,请注意休息哟!如果你还在坚持排查生产问题,那就祝你好运吧!";
} // namespace

QStringList buildTipsList(const QString &configPath)
{
    QStringList tips;
    // The reserved size equals the number of tips appended below, 45.
    tips.reserve(45);
    // Because + binds tighter than <<, the tip that contains configPath is joined into one string
    // before it is appended, so it stays a single entry.
    tips << QStringLiteral("导出数据到Excel,可以使用excel进行强大的筛选、统计、分析...")
         << QStringLiteral("导出数据到Csv,可以方便的进行数据交换,导入到别的系统...")
         << QStringLiteral("导出数据到Html,可以在浏览器中浏览数据,或者发送给其他人便捷浏览数据...")
         << QStringLiteral("输入你要查找的字段中文名或者英文名,点击列跳转可以快速跳到你要查找的字段,避免横着拖动滚动条寻找...")
         << QStringLiteral("输入你要直达的行号,点击行跳转,直接跳到你要查找的行...")
         << QStringLiteral("双击任意单元格,可以将本行数据以列模式显示,自带字典翻译,任意搜索...")
         << QStringLiteral("向上向下搜索,快速找到你要的数据...")
         << QStringLiteral("外部编辑文件后,使用重新读取文件功能,或者按F5键,极速重新加载数据...")
         << QStringLiteral("右键将任意行加入比对器,找到需要比对的行,再加入比对器,就能打开比对器以比对模式查看各行数据的差异了...")
         << QStringLiteral("比对器支持任意多行同时比对哟...")
         << QStringLiteral("右键菜单有不少小功能哟...")
         << QStringLiteral("数据修改后点击保存,程序会自动创建备份,避免找不回原文件...")
         << QStringLiteral("数据修改后点击另存保存,可以覆盖保存或者保存文件到其他位置...")
         << QStringLiteral("你可以在") + configPath
                + QStringLiteral("目录下进行配置文件修改,可以让工具支持新增的各种OFD/类OFD文件...")
         << QStringLiteral("拖放文件到程序主窗口,即可打开文件,又快又省心...")
         << QStringLiteral("程序里有一个彩蛋哟,快去找一下...")
         << QStringLiteral("小心使用编辑功能,避免造成不可挽回的事故...")
         << QStringLiteral("源文件某行数据在解析器的第几行?,试试源文件行跳转功能,一键直达...")
         << QStringLiteral("选中某一列的多行数据(按住Crtl后单击需要选择的单元格),或者单击列标题选择本列单元格数据后,可以使用批量编辑功能...")
         << QStringLiteral("按Ctrl+G切换视图模式,可以隐藏或者显示文件头信息...")
         << QStringLiteral("尝试使用本工具解析各种固定分隔符文件吧，比excel更好的数据展示方式,且支持导出excel...")
         << QStringLiteral("创建一个本软件的桌面图标,直接拖放文件到图标上即可打开文件,只需一步即可直达")
         << QStringLiteral("选择一个区间的数据，右键复制,可以便捷粘贴到excel中")
         << QStringLiteral("对于全是数值的列，选择同一列多行数据时，状态栏会自动对选择的数据进行求和，求平均数")
         << QStringLiteral("尝试使用本工具解析各种固定字符/字节长度文件吧，高效解析,且支持导出excel...")
         << QStringLiteral("尝试进行设置本程序,可以实现默认拖进文件时打开一个新窗口解析,默认使用精简模式打开程序,你的爱好你做主...")
         << QStringLiteral("基金、银行理财领域的OFD/类OFD文件,本程序都支持解析哟...")
         << QStringLiteral("需要打开超大文件?,建议在设置里设置开启压缩模式和分页支持,支持的文件大小立即提升到GB级别...")
         << QStringLiteral("本程序是业余无偿开发的,如果程序帮助到了你,你可以选择小额捐赠给予支持,捐赠信息在菜单[帮助-关于程序下]...")
         << QStringLiteral("小额捐赠给予支持,Tavrello将获得更好的发展,捐赠信息在菜单[帮助-关于程序下]...")
         << QStringLiteral("Tavrello是一个免费的工具软件,如果程序帮助到了你,你可以选择小额捐赠给予支持,捐赠信息在菜单[帮助-关于程序下]...")
         << QStringLiteral("可以使用本程序新建OFD/类OFD文件,以及初始化自己的新建模板...")
         << QStringLiteral("导出功能可以分页导出或者导出全部数据,自由选择导出范围,是否使用UTF-8编码...")
         << QStringLiteral("在程序主窗口或者查看行详细信息界面,使用Ctrl+Alt+R(command+option+R)可以进行快速截图保存...")
         << QStringLiteral("固定分隔符文件可以在任意单元格右键对此列手工设置数据格式,调整为数值或者自定义小数长度哟,方便进行数值统计...")
         << QStringLiteral("在设置-首选项里设置默认精简视图,即可默认获得最大化的数据展示空间...")
         << QStringLiteral("本程序支持解析证券各类DBF文件,直接解析或者配置解析均可,使用配置获得更好的解析体验...")
         << QStringLiteral("需要编辑手工创造OFD/类OFD数据文件？尝试新建文件后导出到Excel编辑，编辑后可以立即导入本程序生成OFD/类OFD数据文件...")
         << QStringLiteral("字段必填检查工具可以方便的检查是否有异常的字段值缺失,尝试配置几个检测规则然后使用吧...")
         << QStringLiteral("不可见字符检查工具可以方便的检索文件中是否有不可见的零宽字符...")
         << QStringLiteral("担心文件存在重复冲突数据？尝试使用主键冲突检查工具检查你的文件吧...")
         << QStringLiteral("如果你的文件包含生僻字且显示异常,留意检查是否已安装相关字体补充文件...")
         << QStringLiteral("不喜欢默认字体?,你可以在设置-首选项中任意修改你喜欢的字体...")
         << QStringLiteral("你可以在设置-首选项中设定字体大小，找到适合你的字体大小吧...")
         << QStringLiteral("ZIP格式的压缩包可以尝试直接使用工具自动化解压并解析，快捷方便...");
    return tips;
}

// Hours 5 through 22 are daytime, and 23 and 0 to 4 are night; an hour outside 0..23, such as -1
// or 24, also falls outside these bounds and counts as night.
bool isDaytimeHour(int hour)
{
    return hour >= 5 && hour <= 22;
}

QString tipText(const QStringList &tips, int index, int hour)
{
    // Night is checked before the index, so at 23:00 every index, valid or not, gives the same
    // notice.
    if (!isDaytimeHour(hour))
        return QString::fromUtf8(kLateNightText);
    QString text = QString::fromUtf8(kTipPrefix);
    // An index out of range leaves just the prefix.
    if (index >= 0 && index < tips.size())
        text += tips.at(index);
    return text;
}

QString randomTipText(const QStringList &tips, const QDateTime &now)
{
    // bounded(0) is undefined: an empty list gets no index at all.
    const int index = tips.isEmpty() ? -1 : int(QRandomGenerator::global()->bounded(quint32(tips.size())));
    // Only the hour of `now` is used, so 22:59 still shows a tip and 23:00 shows the notice.
    return tipText(tips, index, now.time().hour());
}

} // namespace StartupTips
