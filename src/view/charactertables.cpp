/*
 * Builds two lookup tables from constant arrays: one maps control, space and invisible format code
 * points to a name, the other maps GB 18030 private-use code points to a note. Each public
 * function walks its arrays in order, turns each UTF-8 name into a QString or assembles a note,
 * and returns a new hash. The arrays sit in an anonymous namespace and are read only through these
 * two functions. Each call rebuilds its hash from the arrays, so the result reflects nothing but
 * these constants.
 */
#include "view/charactertables.h"

#include <iterator>

namespace CharacterTables {

namespace {

// One entry of the name tables: a code point and its name as UTF-8 bytes, an English name,
// followed by a colon and a Chinese one where the table gives one.
struct NamedCharacter
{
    uint codePoint;
    const char *name;
};

// ASCII control characters, the space and DEL.
const NamedCharacter kAsciiNames[] = {
    {0x00, "NUL (null):空字符"},
    {0x01, "SOH (start of headling):标题开始"},
    {0x02, "STX (start of text):正文开始"},
    {0x03, "ETX (end of text):正文结束"},
    {0x04, "EOT (end of transmission):传输结束"},
    {0x05, "ENQ (enquiry):请求"},
    {0x06, "ACK (acknowledge):收到通知"},
    {0x07, "BEL (bell):响铃"},
    {0x08, "BS (backspace):退格"},
    {0x09, "HT (horizontal tab):水平制表符"},
    {0x0A, "LF (NL line feed new line):换行键"},
    {0x0B, "VT (vertical tab):垂直制表符"},
    {0x0C, "FF (NP form feed new page):换页键"},
    {0x0D, "CR (carriage return):回车键"},
    {0x0E, "SO (shift out):不用切换"},
    {0x0F, "SI (shift in):启用切换"},
    {0x10, "DLE (data link escape):数据链路转义"},
    {0x11, "DC1 (device control 1):设备控制1"},
    {0x12, "DC2 (device control 2):设备控制2"},
    {0x13, "DC3 (device control 3):设备控制3"},
    {0x14, "DC4 (device control 4):设备控制4"},
    {0x15, "NAK (negative acknowledge):拒绝接收"},
    {0x16, "SYN (synchronous idle):同步空闲"},
    {0x17, "ETB (end of trans. block):结束传输块"},
    {0x18, "CAN (cancel):取消"},
    {0x19, "EM (end of medium):媒介结束"},
    {0x1A, "SUB (substitute):代替"},
    {0x1B, "ESC (escape):溢出"},
    {0x1C, "FS (file separator):文件分隔符"},
    {0x1D, "GS (group separator):分组符"},
    {0x1E, "RS (record separator):记录分隔符"},
    {0x1F, "US (unit separator):单元分隔符"},
    {0x20, "SP (space):空格"},
    {0x7F, "DEL (delete):删除"},
};

// Spaces and invisible format characters of the General Punctuation block.
const NamedCharacter kPunctuationNames[] = {
    {0x2000, "EN QUAD:en四元"},
    {0x2001, "EM QUAD"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE:Em空间"},
    {0x2004, "THREE-PER-EM SPACE:每em三个空格"},
    {0x2005, "FOUR-PER-EM SPACE:每em四个空格"},
    {0x2006, "SIX-PER-EM SPACE:六个/em空间"},
    {0x2007, "FIGURE SPACE:数字空格"},
    {0x2008, "PUNCTUATION SPACE:标点空格"},
    {0x2009, "THIN SPACE:窄空格"},
    {0x200A, "HAIR SPACE:发际空间"},
    {0x200B, "ZERO WIDTH SPACE:零宽空格"},
    {0x200C, "ZERO WIDTH NON-JOINER:零宽不连字"},
    {0x200D, "ZERO WIDTH JOINER:零宽连字"},
    {0x200E, "LEFT-TO-RIGHT MARK:从左至右标记"},
    {0x200F, "RIGHT-TO-LEFT MARK:从右至左标记"},
    {0x2011, "NON-BREAKING HYPHEN:不间断连字符"},
    {0x2028, "LINE SEPARATOR:线路分离器"},
    {0x2029, "PARAGRAPH SEPARATOR:段落分隔符"},
    {0x202A, "LEFT-TO-RIGHT EMBEDDING:从左至右嵌入"},
    {0x202B, "RIGHT-TO-LEFT EMBEDDING:从右至左嵌入"},
    {0x202C, "POP DIRECTIONAL FORMATTING:流行方向格式"},
    {0x202D, "LEFT-TO-RIGHT OVERRIDE:从左至右覆盖"},
    {0x202E, "RIGHT-TO-LEFT OVERRIDE:从右至左覆盖"},
    {0x202F, "NARROW NO-BREAK SPACE:窄的不间断空间"},
    {0x205F, "MEDIUM MATHEMATICAL SPACE:中等数学空格"},
    {0x2060, "WORD JOINER:字连接符"},
    {0x2061, "FUNCTION APPLICATION:功能应用"},
    {0x2062, "INVISIBLE TIMES:不可见乘号"},
    {0x2063, "INVISIBLE SEPARATOR:不可见分隔符"},
    {0x2064, "INVISIBLE PLUS:不可见加号"},
    {0x2066, "LEFT-TO-RIGHT ISOLATE:从左至右隔离"},
    {0x2067, "RIGHT-TO-LEFT ISOLATE:从右至左隔离"},
    {0x2068, "FIRST STRONG ISOLATE:第一强隔离"},
    {0x2069, "POP DIRECTIONAL ISOLATE:流行方向隔离"},
    {0x206A, "INHIBIT SYMMETRIC SWAPPING:禁止对称交换"},
    {0x206B, "ACTIVATE SYMMETRIC SWAPPING:激活对称交换"},
    {0x206C, "INHIBIT ARABIC FORM SHAPING:禁止阿拉伯形式整形"},
    {0x206D, "ACTIVATE ARABIC FORM SHAPING:激活阿拉伯形式整形"},
    {0x206E, "NATIONAL DIGIT SHAPES:国家数字形状"},
    {0x206F, "NOMINAL DIGIT SHAPES:名义数字形状"},
};

// One private-use point with advice: key is the private-use code point that is looked up,
// standardCodePoint is the character to suggest instead, and gb18030Code is that character's code
// as hexadecimal text, copied into the note unchanged.
struct PuaAdvice
{
    uint key;
    uint standardCodePoint;
    const char *gb18030Code; // the standard character's GB 18030 bytes in hexadecimal
};

// Private-use code points for which a standard character exists. The GB 18030
// codes FE55..FE9F are the two-byte codes the standard characters took over from
// these private-use points; the others are four-byte codes.
const PuaAdvice kPuaAdvice[] = {
        {0xE26E, 0x2B8B8, "9839C534"}, // 𫢸
        {0xE278, 0x2A7DD, "98368F39"}, // 𪟝
        {0xE284, 0x2BB5F, "99308B33"}, // 𫭟
        {0xE295, 0x9FCD, "82359332"}, // 鿍
        {0xE297, 0x2BB7C, "99308E32"}, // 𫭼
        {0xE2A5, 0x2BB83, "99308E39"}, // 𫮃
        {0xE2BA, 0x2A917, "9836AF33"}, // 𪤗
        {0xE2C8, 0x2BC1B, "99309E31"}, // 𫰛
        {0xE81A, 0x3473, "FE55"}, // 㑳
        {0xE81B, 0x3447, "FE56"}, // 㑇
        {0xE81F, 0x359E, "FE5A"}, // 㖞
        {0xE820, 0x361A, "FE5B"}, // 㘚
        {0xE821, 0x360E, "FE5C"}, // 㘎
        {0xE824, 0x396E, "FE5F"}, // 㥮
        {0xE825, 0x3918, "FE60"}, // 㤘
        {0xE827, 0x39CF, "FE62"}, // 㧏
        {0xE828, 0x39DF, "FE63"}, // 㧟
        {0xE829, 0x3A73, "FE64"}, // 㩳
        {0xE82A, 0x39D0, "FE65"}, // 㧐
        {0xE82D, 0x3B4E, "FE68"}, // 㭎
        {0xE82E, 0x3C6E, "FE69"}, // 㱮
        {0xE82F, 0x3CE0, "FE6A"}, // 㳠
        {0xE834, 0x4056, "FE6F"}, // 䁖
        {0xE835, 0x415F, "FE70"}, // 䅟
        {0xE837, 0x4337, "FE72"}, // 䌷
        {0xE83C, 0x43B1, "FE77"}, // 䎱
        {0xE83D, 0x43AC, "FE78"}, // 䎬
        {0xE83F, 0x43DD, "FE7A"}, // 䏝
        {0xE840, 0x44D6, "FE7B"}, // 䓖
        {0xE841, 0x4661, "FE7C"}, // 䙡
        {0xE842, 0x464C, "FE7D"}, // 䙌
        {0xE844, 0x4723, "FE80"}, // 䜣
        {0xE845, 0x4729, "FE81"}, // 䜩
        {0xE846, 0x477C, "FE82"}, // 䝼
        {0xE847, 0x478D, "FE83"}, // 䞍
        {0xE849, 0x4947, "FE85"}, // 䥇
        {0xE84A, 0x497A, "FE86"}, // 䥺
        {0xE84B, 0x497D, "FE87"}, // 䥽
        {0xE84C, 0x4982, "FE88"}, // 䦂
        {0xE84D, 0x4983, "FE89"}, // 䦃
        {0xE84E, 0x4985, "FE8A"}, // 䦅
        {0xE84F, 0x4986, "FE8B"}, // 䦆
        {0xE850, 0x499F, "FE8C"}, // 䦟
        {0xE851, 0x499B, "FE8D"}, // 䦛
        {0xE852, 0x49B7, "FE8E"}, // 䦷
        {0xE853, 0x49B6, "FE8F"}, // 䦶
        {0xE856, 0x4CA3, "FE92"}, // 䲣
        {0xE857, 0x4C9F, "FE93"}, // 䲟
        {0xE858, 0x4CA0, "FE94"}, // 䲠
        {0xE859, 0x4CA1, "FE95"}, // 䲡
        {0xE85A, 0x4C77, "FE96"}, // 䱷
        {0xE85B, 0x4CA2, "FE97"}, // 䲢
        {0xE85C, 0x4D13, "FE98"}, // 䴓
        {0xE85D, 0x4D14, "FE99"}, // 䴔
        {0xE85E, 0x4D15, "FE9A"}, // 䴕
        {0xE85F, 0x4D16, "FE9B"}, // 䴖
        {0xE860, 0x4D17, "FE9C"}, // 䴗
        {0xE861, 0x4D18, "FE9D"}, // 䴘
        {0xE862, 0x4D19, "FE9E"}, // 䴙
        {0xE863, 0x4DAE, "FE9F"}, // 䶮
};

// Private-use code points without a standard character to advise.
const uint kPuaWithoutAdvice[] = {
    0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795, 0xE796,
    0xE7C7, 0xE816, 0xE817, 0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831, 0xE832,
    0xE83B, 0xE843, 0xE854, 0xE855, 0xE864,
};

} // namespace

// Inserts every entry of both name tables. The two tables cover disjoint ranges (0x00 to 0x7F, and
// 0x2000 to 0x206F), so no insert replaces another and the hash holds one entry per array element.
QHash<uint, QString> specialCharacterHash()
{
    QHash<uint, QString> hash;
    // Reserving room for both arrays at once lets every insert below go in without the hash
    // growing. std::size counts elements at compile time, and the cast gives the int that reserve
    // takes.
    hash.reserve(int(std::size(kAsciiNames) + std::size(kPunctuationNames)));
    // The names are stored as UTF-8 in the source, so fromUtf8 is what turns their Chinese halves
    // into the right characters.
    for (const NamedCharacter &entry : kAsciiNames)
        hash.insert(entry.codePoint, QString::fromUtf8(entry.name));
    for (const NamedCharacter &entry : kPunctuationNames)
        hash.insert(entry.codePoint, QString::fromUtf8(entry.name));
    return hash;
}

// Advised entries get a full note naming the standard character, its Unicode value and its GB
// 18030 code. The points without advice get only the short label.
QHash<uint, QString> gb18030PUAHash()
{
    QHash<uint, QString> hash;
    hash.reserve(int(std::size(kPuaAdvice) + std::size(kPuaWithoutAdvice)));
    for (const PuaAdvice &entry : kPuaAdvice) {
        const uint standard = entry.standardCodePoint;
        // Example: {0xE26E, 0x2B8B8, "9839C534"} gives
        // PUA码字符,建议使用正式码【𫢸,Unicode码2B8B8,GB18030码9839C534】. QString::number writes 2b8b8 and
        // toUpper turns it into 2B8B8, while fromUcs4 turns a code point above 0xFFFF into a
        // surrogate pair, so the character shows whole.
        const QString text = QStringLiteral("PUA码字符,建议使用正式码【") + QString::fromUcs4(&standard, 1)
                             + QStringLiteral(",Unicode码") + QString::number(standard, 16).toUpper()
                             + QStringLiteral(",GB18030码") + QLatin1String(entry.gb18030Code)
                             + QStringLiteral("】");
        // If a key were listed twice, only the later note would remain, since insert replaces an
        // existing value.
        hash.insert(entry.key, text);
    }
    // These keys get the bare label, with no standard character, Unicode value or code.
    for (uint key : kPuaWithoutAdvice)
        hash.insert(key, QStringLiteral("PUA码字符"));
    return hash;
}

} // namespace CharacterTables
