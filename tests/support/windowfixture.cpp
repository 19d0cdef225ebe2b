/*
 * Builds a MainWindow for a GUI test on a temporary configuration folder and a temporary data
 * folder, then lets the test open records or files in it. The constructor fills the configuration
 * folder, points the program at it, builds the window from a made-up command line and shows it.
 * Each open* call first starts a file load for a path in the data folder through begin, then hands
 * records to the window's adopt call, compressed first by stored when the window keeps records
 * compressed. The destructor deletes the window and then clears the dialog handler and the folder
 * override.
 */
#include "support/windowfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

#include "frame/mainwindow.h"
#include "frame/modalrunner.h"
#include "model/utils.h"
#include "support/testfiles.h"

namespace
{

// Records handed over as a record pass hands them, with no header or footer.
LoadedRecords linesOf(const QList<QByteArray> &records)
{
    // Only the records are set; the header and footer keep their defaults.
    LoadedRecords lines;
    lines.records = records;
    return lines;
}

// Copies every file below `from` into `to`, but never a Setting.ini: the user's
// preferences are no part of a configuration a test starts from.
void copyFolder(const QString &from, const QString &to)
{
    const QDir source(from);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the top-level Setting.ini is skipped, since the comparison uses the path relative
        // to `from`: "sub/Setting.ini" is still copied.
        const QString relative = source.relativeFilePath(path);
        if (relative == QLatin1String("Setting.ini"))
            continue;
        // Creates the file's subfolders below `to` first, because the copy does not create them.
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + relative).absolutePath());
        QFile::copy(path, to + QLatin1Char('/') + relative);
    }
}
} // namespace

WindowFixture::WindowFixture() : WindowFixture(Options())
{
}

WindowFixture::WindowFixture(const Options &options)
{
    // When either temporary folder could not be made, the window stays null, so isValid() is false
    // and configPath() is empty.
    if (!m_configDir.isValid() || !m_dataDir.isValid())
        return;
    // The path always ends with "/", for example "<tmp>/missing/"; the fixture creates that
    // subfolder only when files are copied or written into it.
    m_configPath = m_configDir.path() + (options.missingConfigFolder ? QStringLiteral("/missing/") : QStringLiteral("/"));
    if (options.shippedConfig)
        copyFolder(QStringLiteral(TAV_SHIPPED_CONFIG_DIR), m_configPath);
    if (!options.configFrom.isEmpty())
        copyFolder(options.configFrom, m_configPath);
    for (auto it = options.configFiles.cbegin(); it != options.configFiles.cend(); ++it)
        writeConfigFile(it.key(), it.value());
    if (!options.settings.isEmpty()) {
        QByteArray ini = "[setting]\n";
        for (auto it = options.settings.cbegin(); it != options.settings.cend(); ++it)
            ini += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
        writeConfigFile(QStringLiteral("Setting.ini"), ini);
    }
    // Set before the window is built, so the window's start-up reads from this folder.
    Utils::setConfigPathOverride(m_configPath);

    // m_argv points into the byte arrays of m_arguments, so m_arguments must not change once
    // m_argv is filled. For arguments {"a.txt"}: argc 2, argv {"tavrello", "a.txt", nullptr}.
    m_arguments.push_back(QByteArrayLiteral("tavrello"));
    for (const QString &argument : options.arguments)
        m_arguments.push_back(argument.toLocal8Bit());
    for (QByteArray &argument : m_arguments)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    m_window = new MainWindow(int(m_arguments.size()), m_argv.data());
    if (!options.pendingFileTimer)
        m_window->loadFileTimer->stop();
    if (options.show) {
        m_window->resize(options.size);
        m_window->show();
        // A window that never becomes exposed is deleted, which leaves the fixture invalid.
        if (!QTest::qWaitForWindowExposed(m_window)) {
            delete m_window;
            m_window = nullptr;
        }
    }
}

WindowFixture::~WindowFixture()
{
    delete m_window;
    m_window = nullptr;
    // Runs after the window is gone, so no dialog the window opens while closing meets an already
    // cleared handler.
    ModalRunner::reset();
    // The override is cleared only while it is still this fixture's folder, so a folder set
    // meanwhile by another fixture stays in place.
    if (Utils::getConfigPath() == m_configPath)
        Utils::setConfigPathOverride(QString());
}

MainWindow *WindowFixture::rebuild(std::unique_ptr<WindowFixture> &fixture, const Options &options)
{
    // The old fixture is destroyed before the new one is made, so two windows never exist at once.
    fixture.reset();
    fixture = std::make_unique<WindowFixture>(options);
    return fixture->get();
}

MainWindow *WindowFixture::rebuild(std::unique_ptr<WindowFixture> &fixture)
{
    return rebuild(fixture, Options());
}

QString WindowFixture::configPath() const
{
    return m_configPath;
}

void WindowFixture::writeConfigFile(const QString &name, const QByteArray &content) const
{
    TestFiles::write(configPath() + name, content);
}

QString WindowFixture::dataPath(const QString &name) const
{
    // "a.txt" becomes "<data folder>/a.txt"; an absolute path is returned unchanged.
    return QFileInfo(name).isAbsolute() ? name : m_dataDir.filePath(name);
}

QString WindowFixture::writeDataFile(const QString &name, const QByteArray &content) const
{
    const QString path = dataPath(name);
    // An empty string means the write failed.
    return TestFiles::write(path, content) ? path : QString();
}

void WindowFixture::setRowsPerPage(int rows) const
{
    m_window->pageRowSize = rows;
}

void WindowFixture::begin(const QString &fileName) const
{
    m_window->beginFileLoad(dataPath(fileName), false, false, false);
}

LoadedRecords WindowFixture::stored(LoadedRecords lines) const
{
    // As the record passes store them.
    if (m_window->compressLevel != 0) {
        for (QByteArray &record : lines.records)
            record = qCompress(record, m_window->compressLevel);
    }
    return lines;
}

void WindowFixture::openOfd(const OFDFileDefinition &layout, const QList<QByteArray> &records,
                            const QString &fileName) const
{
    openOfd(layout, linesOf(records), fileName);
}

void WindowFixture::openOfd(const OFDFileDefinition &layout, LoadedRecords lines, const QString &fileName) const
{
    // The load is started for the file's path before the records are handed over.
    begin(fileName);
    m_window->adoptOfdFile(layout, stored(std::move(lines)));
}

void WindowFixture::openFixed(const FIXEDFileDefinition &layout, const QList<QByteArray> &records,
                              const QString &fileName) const
{
    openFixed(layout, linesOf(records), fileName);
}

void WindowFixture::openFixed(const FIXEDFileDefinition &layout, LoadedRecords lines, const QString &fileName) const
{
    begin(fileName);
    m_window->adoptFixedFile(layout, stored(std::move(lines)));
}

void WindowFixture::openCsv(const CsvFileDefinition &layout, const QStringList &titles,
                            const QList<QByteArray> &records, const QString &fileName) const
{
    openCsv(layout, titles, linesOf(records), fileName);
}

void WindowFixture::openCsv(const CsvFileDefinition &layout, const QStringList &titles, LoadedRecords lines,
                            const QString &fileName) const
{
    begin(fileName);
    m_window->adoptCsvFile(layout, titles, stored(std::move(lines)));
}

void WindowFixture::openIndex(const QHash<QString, QString> &header, const QStringList &entries,
                              const QString &fileName) const
{
    begin(fileName);
    m_window->adoptIndexFile(header, entries);
}

void WindowFixture::openFile(const QString &path) const
{
    m_window->initFile(dataPath(path), false, false, false);
}

void WindowFixture::editRecord(int index, const QByteArray &record) const
{
    // The edited record's row is rendered again when it is on the page shown.
    const int row = index - m_window->recordIndexOfTableRow(0);
    const bool shown = row >= 0 && row < m_window->tableWidget->rowCount();
    m_window->storeEditedRecord(index, record);
    m_window->afterEveryEdit({index}, shown ? row : -1, QString(), QStringLiteral("-修改待保存"));
}
