/*
 * Tests how OpenFileRoute::decide picks the way to open a file from its path and a configuration,
 * how FileNameParts splits a path, and how DropDecision::decide answers a drag and drop. Each
 * data-driven slot fills its rows in its _data function, and the matching slot fetches them by
 * column name, so column names, types and row values must stay in step. Every route row shares
 * configuredInput, whose patterns set which csv and fixed matches and which OFD descriptions a
 * name can get, so changing an entry there shifts the expectations of many rows. The drop rows
 * build their URLs inside a temporary folder in which only the folder named dir exists.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "loading/openfileroute.h"

// The three enums are used as test columns and fetched with QFETCH, which needs them registered as
// metatypes.
Q_DECLARE_METATYPE(OpenFileRoute::Action)
Q_DECLARE_METATYPE(DropDecision::Action)
Q_DECLARE_METATYPE(OfdInfoFrame::Kind)

namespace {

// A configuration with one entry of each kind the road looks at.
OpenFileRouteInput configuredInput(const QString &path)
{
    OpenFileRouteInput in;
    in.path = path;
    // 1 is the CRLF code of FileSniffer::lineEndingOfText; with it and wideUnicode left unset, the
    // dispatch rows see only decisions made from the name.
    in.newLineType = 1;
    in.ofdIndexFileDefinition.insert(QStringLiteral("OFI"), QStringLiteral("基金索引文件"));
    // An index kind with an empty description: a name whose part 0 is OFX is not taken as an index
    // file (row "index, entry with empty value").
    in.ofdIndexFileDefinition.insert(QStringLiteral("OFX"), QString());
    in.likeOFDDataFilePrefix.insert(QStringLiteral("XYZ_*"), QStringLiteral("某TA数据文件"));
    in.likeOFDIndexFilePrefix.insert(QStringLiteral("XYZ_IDX*"), QStringLiteral("某TA索引文件"));
    in.likeOFDIndexFilePrefix.insert(QStringLiteral("lidx_*"), QStringLiteral("类索引"));
    // Two csv configurations: 0 holds two definitions and 1 holds one. A match is written as
    // configuration:definition, so DATA_1.CSV, which matches both definitions of 0, reads
    // "0:0,0:1".
    in.csvFileNamePatterns = { { QStringLiteral("*.csv"), QStringLiteral("DATA_*") }, { QStringLiteral("REPORT*") } };
    in.fixedFileNamePatterns = { { QStringLiteral("*.DAT") }, { QStringLiteral("data_*.txt") } };
    return in;
}

// Renders matches as configIndex:definitionIndex pairs joined by commas, in list order; an empty
// list gives an empty string.
QString matchesText(const QList<NameMatch> &matches)
{
    QStringList out;
    for (const NameMatch &m : matches)
        out << QStringLiteral("%1:%2").arg(m.configIndex).arg(m.definitionIndex);
    return out.join(QLatin1Char(','));
}

} // namespace

class TestRoute : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void sniffRefusals_data();
    void sniffRefusals();
    void infoFrame();
    void ambiguousOfdLikeNameGoesOnToLayouts();
    void fileNameParts_data();
    void fileNameParts();
    void drop_data();
    void drop();
};

void TestRoute::dispatch_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<OpenFileRoute::Action>("action");
    QTest::addColumn<QString>("message");
    // type|sender|receiver for the OFD loader; csv/fixed matches otherwise.
    QTest::addColumn<QString>("arguments");

    using R = OpenFileRoute;
    // One message serves every compressed format that is not zip.
    const QString archive = QStringLiteral("非zip格式的压缩文件请解压后解析!");
    QTest::newRow("7z") << "report.7z" << R::Refuse << archive << "";
    QTest::newRow("tar.gz") << "a.TAR.GZ" << R::Refuse << archive << "";
    // The extension is compared whole: zipx is refused as an archive rather than opened as a zip.
    QTest::newRow("zipx is not zip") << "a.zipx" << R::Refuse << archive << "";
    QTest::newRow("video") << "movie.MP4" << R::Refuse << "不支持解析音视频文件!" << "";
    QTest::newRow("image") << "Photo.JpG" << R::Refuse << "不支持解析图像文件!" << "";
    QTest::newRow("office") << "DATA.XLSX" << R::Refuse << "不支持解析此类文件!" << "";
    // The extension refusal comes before the name is looked at, so an OFD-shaped name ending in
    // .pdf is still refused as an unsupported kind.
    QTest::newRow("refusal before OFD name") << "OFD_1_2_3_07.pdf" << R::Refuse << "不支持解析此类文件!" << "";
    // Extensions are compared without regard to case: .Zip opens as a zip, just as .MP4, .JpG and
    // .XLSX are refused.
    QTest::newRow("zip") << "bundle.Zip" << R::OpenZip << "" << "";
    // DBF is also decided before the OFD name, though this name has five OFD parts.
    QTest::newRow("dbf") << "OFD_1_2_3_07.DBF" << R::LoadDbf << "" << "";

    // arguments is ofdType|sender|receiver, taken from name parts 4, 1 and 2: OFD_001_002_DATE_07
    // gives 07|001|002.
    QTest::newRow("OFD name") << "OFD_001_002_DATE_07.TXT" << R::LoadOfdData << "" << "07|001|002";
    QTest::newRow("OFD name lower case") << "ofd_001_002_DATE_07" << R::LoadOfdData << "" << "07|001|002";
    QTest::newRow("OFD name, 6 parts") << "OFD_001_002_DATE_07_X.TXT" << R::LoadOfdData << "" << "07|001|002";
    // The name is split at each underscore and empty parts are kept: OFD, "", 002, "", 07 gives
    // type 07, an empty sender and receiver 002.
    QTest::newRow("OFD name empty parts kept") << "OFD__002__07.TXT" << R::LoadOfdData << "" << "07||002";
    // Companion files of an OFD name are refused, each suffix with its own message; infoFrame
    // checks that the frame is still filled from the name.
    QTest::newRow("OFD .OK") << "OFD_001_002_DATE_07.TXT.OK" << R::Refuse
                             << "这是一个OFD文件的OK文件,请解析原始数据文件..." << "";
    QTest::newRow("OFD .bad") << "OFD_001_002_DATE_07.txt.bad" << R::Refuse
                              << "这是一个sqlldr导入生成的bad文件,请解析原始数据文件..." << "";
    QTest::newRow("OFD .ctl") << "OFD_001_002_DATE_07.ctl" << R::Refuse
                              << "是一个sqlldr导入使用的控制文件,请解析原始数据文件..." << "";
    QTest::newRow("OFD .lnk") << "OFD_001_002_DATE_07.TXT.lnk" << R::Refuse
                              << "我没猜错的话这是一个文件快捷方式,请解析原始数据文件..." << "";
    // Four parts: no OFD road; nothing else claims it either.
    QTest::newRow("OFD 4 parts") << "OFD_001_002_DATE.TXT" << R::AutoDelimiter << "" << "";
    // ".csv" (lower case only) keeps a name off the OFD roads.
    QTest::newRow("OFD .csv") << "OFD_001_002_DATE_07.csv" << R::LoadCsv << "" << "0:0";
    // Only a lower-case .csv keeps the name off the OFD road; .CSV is loaded as OFD data.
    QTest::newRow("OFD .CSV") << "OFD_001_002_DATE_07.CSV" << R::LoadOfdData << "" << "07|001|002";
    // Though it has five parts, this name ends at AutoDelimiter, and so does the index-shaped
    // report name below it.
    QTest::newRow("check report") << "OFD_字段必填检查报告_1_2_3.txt" << R::AutoDelimiter << "" << "";
    QTest::newRow("key report") << "OFI_主键冲突检查报告_1_2_3.txt" << R::AutoDelimiter << "" << "";

    // An index name: part 0 must be a key of ofdIndexFileDefinition in the same case (see "ofi"
    // below) with a non-empty description.
    QTest::newRow("index file") << "OFI_001_002_20240101.TXT" << R::LoadOfdIndex << "" << "";
    QTest::newRow("index, entry with empty value") << "OFX_001_002_20240101.TXT" << R::AutoDelimiter << "" << "";
    QTest::newRow("index, unknown kind") << "OFQ_001_002_20240101.TXT" << R::AutoDelimiter << "" << "";
    // Three parts are not enough for an index name.
    QTest::newRow("index, 3 parts") << "OFI_001_00220240101.TXT" << R::AutoDelimiter << "" << "";
    // Four parts, yet a name of only 10 characters is not taken as an index.
    QTest::newRow("index, name of 10 chars") << "OFI_1_2_34" << R::AutoDelimiter << "" << "";
    QTest::newRow("index, part 0 case kept") << "ofi_001_002_20240101.TXT" << R::AutoDelimiter << "" << "";

    // Names matching XYZ_* (matched without case) load as OFD-like data: with five parts the type
    // is part 4, with fewer it is @@ and missing sender or receiver parts stay empty, so XYZ_
    // gives @@||.
    QTest::newRow("like data, 5 parts") << "XYZ_A_B_C_D.TXT" << R::LoadOfdData << "" << "D|A|B";
    QTest::newRow("like data, 2 parts") << "xyz_A.TXT" << R::LoadOfdData << "" << "@@|A|";
    QTest::newRow("like data, 1 part") << "XYZ_" << R::LoadOfdData << "" << "@@||";
    // The companion refusal needs five parts: the four-part name with .OK below is loaded as data.
    QTest::newRow("like data .OK") << "XYZ_A_B_C_D.TXT.ok" << R::Refuse
                                   << "这是一个类OFD文件的OK文件,请解析原始数据文件..." << "";
    QTest::newRow("like data 4 parts .OK is loaded") << "XYZ_A_B_C.TXT.OK" << R::LoadOfdData << "" << "@@|A|B";
    // LIDX matches the lidx_* index pattern without regard to case.
    QTest::newRow("like index") << "LIDX_1_2_3.TXT" << R::LoadOfdIndex << "" << "";

    QTest::newRow("csv only") << "report_1.txt" << R::LoadCsv << "" << "1:0";
    QTest::newRow("csv, two definitions") << "DATA_1.CSV" << R::LoadCsv << "" << "0:0,0:1";
    QTest::newRow("fixed only") << "a.dat" << R::LoadFixed << "" << "0:0";
    // arguments here is the csv matches, a slash, then the fixed matches: DATA_1.TXT matches
    // DATA_* (0:1) and data_*.txt (1:0).
    QTest::newRow("csv and fixed") << "DATA_1.TXT" << R::AskCsvOrFixed << "" << "0:1/1:0";
    QTest::newRow("nothing matches") << "something.txt" << R::AutoDelimiter << "" << "";
}

void TestRoute::dispatch()
{
    QFETCH(QString, fileName);
    QFETCH(OpenFileRoute::Action, action);
    QFETCH(QString, message);
    QFETCH(QString, arguments);

    // The folder in front checks that only the file name of the path decides.
    const OpenFileRoute route = OpenFileRoute::decide(configuredInput(QStringLiteral("/data/in/") + fileName));
    QCOMPARE(route.action, action);
    QCOMPARE(route.message, message);
    if (action == OpenFileRoute::LoadOfdData)
        QCOMPARE(QStringList({ route.ofdType, route.sender, route.receiver }).join(QLatin1Char('|')), arguments);
    else if (action == OpenFileRoute::AskCsvOrFixed)
        QCOMPARE(matchesText(route.csvMatches) + QLatin1Char('/') + matchesText(route.fixedMatches), arguments);
    else if (action == OpenFileRoute::LoadCsv)
        QCOMPARE(matchesText(route.csvMatches), arguments);
    else if (action == OpenFileRoute::LoadFixed)
        QCOMPARE(matchesText(route.fixedMatches), arguments);

    // The steps before the sniff agree with the whole decision.
    const OpenFileRoute early = OpenFileRoute::beforeSniff(fileName);
    // beforeSniff must agree on every zip. For a refusal it is compared only when it already
    // refuses; a refusal it leaves as AutoDelimiter, such as a companion file's, is reached by the
    // later steps of decide.
    if (action == OpenFileRoute::OpenZip || (action == OpenFileRoute::Refuse && early.action != OpenFileRoute::AutoDelimiter)) {
        QCOMPARE(early.action, action);
        QCOMPARE(early.message, message);
    }
}

void TestRoute::sniffRefusals_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("newLineType");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<OpenFileRoute::Action>("action");
    QTest::addColumn<QString>("message");

    using R = OpenFileRoute;
    // The expected texts are taken from OpenFileRoute itself, so these rows follow any change of
    // wording.
    const QString cr = R::refusalCrLineEnding();
    const QString wide = R::refusalWideUnicode();
    // A lone CR (2) refuses a text file but not a dbf; an audio extension is refused first, with
    // its own message.
    QTest::newRow("CR text") << "OFD_1_2_3_07.TXT" << 2 << false << R::Refuse << cr;
    QTest::newRow("CR dbf is loaded") << "table.Dbf" << 2 << false << R::LoadDbf << "";
    QTest::newRow("CR, extension first") << "a.mp3" << 2 << false << R::Refuse << "不支持解析音视频文件!";
    // LF (0) and an undetermined ending (3) both load normally.
    QTest::newRow("LF") << "OFD_1_2_3_07.TXT" << 0 << false << R::LoadOfdData << "";
    QTest::newRow("undetermined") << "OFD_1_2_3_07.TXT" << 3 << false << R::LoadOfdData << "";
    // wideUnicode outweighs the line ending: with both set, the wide message wins, and a dbf is
    // loaded whatever the guess.
    QTest::newRow("UTF-16 text") << "a.csv" << 1 << true << R::Refuse << wide;
    QTest::newRow("UTF-16 and CR") << "a.csv" << 2 << true << R::Refuse << wide;
    QTest::newRow("UTF-16 guess on a dbf") << "T.DBF" << 1 << true << R::LoadDbf << "";
}

void TestRoute::sniffRefusals()
{
    QFETCH(QString, fileName);
    QFETCH(int, newLineType);
    QFETCH(bool, wide);
    QFETCH(OpenFileRoute::Action, action);
    QFETCH(QString, message);

    OpenFileRouteInput in = configuredInput(QStringLiteral("/x/") + fileName);
    in.newLineType = newLineType;
    in.wideUnicode = wide;
    const OpenFileRoute route = OpenFileRoute::decide(in);
    QCOMPARE(route.action, action);
    QCOMPARE(route.message, message);
}

void TestRoute::infoFrame()
{
    // OFD data name: parts 1..4.
    OpenFileRoute r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/OFD_001_002_20240102_07.TXT")));
    QCOMPARE(r.info.kind, OfdInfoFrame::DataFile);
    QCOMPARE(r.info.senderCode, QStringLiteral("001"));
    QCOMPARE(r.info.receiverCode, QStringLiteral("002"));
    QCOMPARE(r.info.transferDate, QStringLiteral("20240102"));
    QCOMPARE(r.info.fileType, QStringLiteral("07"));

    // A companion file still shows what its name says.
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/OFD_001_002_20240102_07.TXT.OK")));
    QCOMPARE(r.action, OpenFileRoute::Refuse);
    // The action is Refuse, yet the frame is still filled: kind and type come from the name alone.
    QCOMPARE(r.info.kind, OfdInfoFrame::DataFile);
    QCOMPARE(r.info.fileType, QStringLiteral("07"));

    // Index file: the kind is part 0 with its configured description.
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/OFI_001_002_20240102.TXT")));
    QCOMPARE(r.info.kind, OfdInfoFrame::IndexFile);
    QCOMPARE(r.info.fileType, QStringLiteral("OFI"));
    QCOMPARE(r.info.senderCode, QStringLiteral("001"));
    QCOMPARE(r.info.transferDate, QStringLiteral("20240102"));
    QCOMPARE(r.info.indexDescribe, QStringLiteral("基金索引文件"));

    // OFD-like data names with fewer than 5 parts leave the frame empty.
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/XYZ_A_B.TXT")));
    QCOMPARE(r.info.kind, OfdInfoFrame::None);
    // likeDescribeSet shows that an OFD-like pattern matched even though no frame was filled; the
    // text comes from likeOFDDataFilePrefix.
    QVERIFY(r.likeDescribeSet);
    QCOMPARE(r.likeOFDFileDescribe, QStringLiteral("某TA数据文件"));

    // OFD-like index names: the frame only with 4 parts or more.
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/LIDX_1_2.TXT")));
    // Three parts are enough to load as an index, but not to fill the frame.
    QCOMPARE(r.action, OpenFileRoute::LoadOfdIndex);
    QCOMPARE(r.info.kind, OfdInfoFrame::None);
    QCOMPARE(r.likeOFDFileDescribe, QStringLiteral("类索引"));
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/LIDX_1_2_3.TXT")));
    QCOMPARE(r.info.kind, OfdInfoFrame::IndexFile);
    // fileType keeps part 0 as written (LIDX, not the pattern's lidx), and indexDescribe stays
    // empty; the pattern's description is in likeOFDFileDescribe.
    QCOMPARE(r.info.fileType, QStringLiteral("LIDX"));
    QCOMPARE(r.info.indexDescribe, QString());

    // Names that no OFD road takes leave no description behind.
    r = OpenFileRoute::decide(configuredInput(QStringLiteral("/d/a.dat")));
    QVERIFY(!r.likeDescribeSet);
    QCOMPARE(r.info.kind, OfdInfoFrame::None);
}

void TestRoute::ambiguousOfdLikeNameGoesOnToLayouts()
{
    // XYZ_IDX_1 matches both the XYZ_* data pattern and the XYZ_IDX* index pattern. With both,
    // neither OFD road is taken and the csv and fixed patterns decide (*.csv here), while the
    // index description is kept.
    OpenFileRouteInput in = configuredInput(QStringLiteral("/d/XYZ_IDX_1.CSV"));
    OpenFileRoute r = OpenFileRoute::decide(in);
    QCOMPARE(r.action, OpenFileRoute::LoadCsv);
    QVERIFY(r.likeDescribeSet);
    QCOMPARE(r.likeOFDFileDescribe, QStringLiteral("某TA索引文件"));

    // .TXT matches no csv or fixed pattern, so the name falls to AutoDelimiter.
    in.path = QStringLiteral("/d/XYZ_IDX_1.TXT");
    r = OpenFileRoute::decide(in);
    QCOMPARE(r.action, OpenFileRoute::AutoDelimiter);
    QCOMPARE(r.likeOFDFileDescribe, QStringLiteral("某TA索引文件"));

    // Without index patterns the same name is an OFD-like data file.
    in.likeOFDIndexFilePrefix.clear();
    // Three parts, fewer than five, so the type is @@ and parts 1 and 2 become sender and
    // receiver.
    r = OpenFileRoute::decide(in);
    QCOMPARE(r.action, OpenFileRoute::LoadOfdData);
    QCOMPARE(r.ofdType, QStringLiteral("@@"));
    QCOMPARE(r.sender, QStringLiteral("IDX"));
    QCOMPARE(r.receiver, QStringLiteral("1"));
}

void TestRoute::fileNameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QStringList>("parts");

    // fileName is the last path element; baseName drops the last extension; stem is cut at the
    // first dot; parts splits the stem at underscores.
    QTest::newRow("plain") << "/a/b/OFD_1_2_3_07.TXT" << "OFD_1_2_3_07.TXT" << "OFD_1_2_3_07" << "OFD_1_2_3_07"
                           << QStringList{ "OFD", "1", "2", "3", "07" };
    QTest::newRow("two dots") << "/a/data.tar.zip" << "data.tar.zip" << "data.tar" << "data" << QStringList{ "data" };
    QTest::newRow("no dot") << "/a/A__B" << "A__B" << "A__B" << "A__B" << QStringList{ "A", "", "B" };
    // Leading dots are stripped from baseName (..x.zip gives x), but the stem, cut at the first
    // dot, is empty and gives a single empty part.
    QTest::newRow("leading dots") << "/a/..x.zip" << "..x.zip" << "x" << "" << QStringList{ "" };
    // When nothing is left of baseName, a fixed placeholder text stands in for it.
    QTest::newRow("only dots") << "/a/..zip" << "..zip" << "未知文件名" << "" << QStringList{ "" };
}

void TestRoute::fileNameParts()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, baseName);
    QFETCH(QString, stem);
    QFETCH(QStringList, parts);
    const FileNameParts n = FileNameParts::fromPath(path);
    QCOMPARE(n.fileName, fileName);
    QCOMPARE(n.baseName, baseName);
    QCOMPARE(n.stem, stem);
    QCOMPARE(n.parts, parts);
}

void TestRoute::drop_data()
{
    QTest::addColumn<QStringList>("items");   // "dir", "web" or a file name, made in a temporary folder
    QTest::addColumn<bool>("configLoaded");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("openFile");    // file name of the open file, "" none
    QTest::addColumn<int>("openType");
    QTest::addColumn<DropDecision::Action>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("path");        // expected path (file name), "" none

    using D = DropDecision;
    const QString folder = QStringLiteral("不接受读取文件夹,请不要拖放文件夹进来哟...");
    const QString many = QStringLiteral("拖进来一个文件试试~,文件太多啦");
    // A drop is refused while the configuration is loading, before the URLs are looked at.
    QTest::newRow("config loading") << QStringList{ "a.txt" } << false << 0 << "" << -1 << D::Refuse
                                    << "正在加载配置,稍后再拖入文件试试..." << "";
    QTest::newRow("no urls") << QStringList{} << true << 0 << "" << -1 << D::Ignore << "" << "";
    QTest::newRow("folder") << QStringList{ "dir" } << true << 0 << "" << -1 << D::Refuse << folder << "";
    QTest::newRow("two files") << QStringList{ "a.txt", "b.txt" } << true << 0 << "" << -1 << D::Refuse << many << "";
    // A folder anywhere in the list is reported before the count: a file and a folder give the
    // folder message, not the one for too many files.
    QTest::newRow("file then folder") << QStringList{ "a.txt", "dir" } << true << 0 << "" << -1 << D::Refuse << folder << "";
    // A web URL is not refused; it opens here with no path.
    QTest::newRow("web address") << QStringList{ "web" } << true << 0 << "a.txt" << 1 << D::OpenHere << "" << "";
    QTest::newRow("mode 0, file open") << QStringList{ "b.txt" } << true << 0 << "a.txt" << 1 << D::OpenHere << "" << "b.txt";
    QTest::newRow("mode 1, same file") << QStringList{ "a.txt" } << true << 1 << "a.txt" << 1 << D::OpenHere << "" << "a.txt";
    // In mode 1 a different file starts a new instance only while the open file has a valid
    // openType; with -1 it opens here.
    QTest::newRow("mode 1, other file") << QStringList{ "b.txt" } << true << 1 << "a.txt" << 1 << D::NewInstance << "" << "b.txt";
    QTest::newRow("mode 1, failed file") << QStringList{ "b.txt" } << true << 1 << "a.txt" << -1 << D::OpenHere << "" << "b.txt";
    // Mode 2 starts a new instance even for the same file while something is open, and opens here
    // when nothing is.
    QTest::newRow("mode 2, same file") << QStringList{ "a.txt" } << true << 2 << "a.txt" << 3 << D::NewInstance << "" << "a.txt";
    QTest::newRow("mode 2, nothing open") << QStringList{ "a.txt" } << true << 2 << "" << -1 << D::OpenHere << "" << "a.txt";
}

void TestRoute::drop()
{
    QFETCH(QStringList, items);
    QFETCH(bool, configLoaded);
    QFETCH(int, mode);
    QFETCH(QString, openFile);
    QFETCH(int, openType);
    QFETCH(DropDecision::Action, action);
    QFETCH(QString, message);
    QFETCH(QString, path);

    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Only dir is created on disk; the file names stay paths that do not exist, and the file rows
    // pass with them as they are.
    QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("dir")));
    QList<QUrl> urls;
    for (const QString &item : qAsConst(items)) {
        if (item == QLatin1String("web"))
            urls << QUrl(QStringLiteral("https://example.com/a.txt"));
        else
            urls << QUrl::fromLocalFile(tmp.filePath(item));
    }
    // No open file is passed as a null QString rather than as the folder's path.
    const QString current = openFile.isEmpty() ? QString() : tmp.filePath(openFile);
    const DropDecision d = DropDecision::decide(urls, configLoaded, mode, current, openType);
    QCOMPARE(d.action, action);
    QCOMPARE(d.message, message);
    // Expected paths are resolved inside the same folder so that they compare with d.path as full
    // paths.
    QCOMPARE(d.path, path.isEmpty() ? QString() : tmp.filePath(path));
}

// Runs under a QCoreApplication: none of these tests needs a window.
QTEST_GUILESS_MAIN(TestRoute)
#include "tst_route.moc"
