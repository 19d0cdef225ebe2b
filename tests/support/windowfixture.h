#ifndef WINDOWFIXTURE_H
#define WINDOWFIXTURE_H

#include <memory>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "loading/loadedrecords.h"

class MainWindow;
class OFDFileDefinition;
class FIXEDFileDefinition;
class CsvFileDefinition;

// The main window of a GUI test, built the one way every GUI test builds it: on a
// temporary configuration folder of its own (never the repository's config/ or
// the program's), shown offscreen. Files are opened through the hand-over every
// loader ends with (MainWindow::adoptOfdFile and its siblings), or through the
// open-file road itself, so a test window is always one a user could reach.
//
//     WindowFixture window;                  // empty configuration folder
//     window.openOfd(layout, records);       // records as a loaded OFD file
//     window->searchCells(true);             // the MainWindow itself
class WindowFixture
{
public:
    struct Options
    {
        // The configuration folder: a copy of the shipped config/ folder ...
        bool shippedConfig = false;
        // ... or a copy of the files of this folder ...
        QString configFrom;
        // ... and these files on top (name -> content; UTF-8 INI text).
        QMap<QString, QByteArray> configFiles;
        // Or a configuration folder that does not exist.
        bool missingConfigFolder = false;
        // Keys of group "setting" written into Setting.ini before the window reads it
        // (such as "compresslevel" or "defaultpagesizetype").
        QMap<QString, QString> settings;
        // Command-line arguments after the program's name.
        QStringList arguments;
        // The 100 ms timer that opens a pending file keeps running; by default it is
        // stopped and a test calls its slot itself.
        bool pendingFileTimer = false;
        bool show = true;
        QSize size = QSize(1000, 700);
    };

    WindowFixture();
    explicit WindowFixture(const Options &options);
    // Deletes the window first, then forgets the dialog answers and the folders.
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    // Replaces `fixture` with a new one (the old window goes first); returns the
    // new window, null when it could not be built.
    static MainWindow *rebuild(std::unique_ptr<WindowFixture> &fixture, const Options &options);
    static MainWindow *rebuild(std::unique_ptr<WindowFixture> &fixture);

    MainWindow *get() const { return m_window; }
    MainWindow *operator->() const { return m_window; }
    bool isValid() const { return m_window != nullptr; }

    // The configuration folder, ending with "/" (it may not exist).
    QString configPath() const;
    // Writes a file into the configuration folder (to be read by the next reload).
    void writeConfigFile(const QString &name, const QByteArray &content) const;
    // A path in the test's data folder, and a file written there (its path).
    QString dataPath(const QString &name) const;
    QString writeDataFile(const QString &name, const QByteArray &content) const;

    // Rows per page, as the preferences set them but below what they allow, so
    // that a few records make several pages. Applies to the next file opened.
    void setRowsPerPage(int rows) const;

    // Opens records (plain bytes of each line; compressed here when the window
    // stores records compressed) as a loaded file of that kind. The file is named
    // `fileName` in the data folder (an absolute path is taken as it is); it need
    // not exist.
    void openOfd(const OFDFileDefinition &layout, const QList<QByteArray> &records,
                 const QString &fileName = QStringLiteral("OFD_TEST.TXT")) const;
    void openOfd(const OFDFileDefinition &layout, LoadedRecords lines,
                 const QString &fileName = QStringLiteral("OFD_TEST.TXT")) const;
    void openFixed(const FIXEDFileDefinition &layout, const QList<QByteArray> &records,
                   const QString &fileName = QStringLiteral("FIXED_TEST.TXT")) const;
    void openFixed(const FIXEDFileDefinition &layout, LoadedRecords lines,
                   const QString &fileName = QStringLiteral("FIXED_TEST.TXT")) const;
    void openCsv(const CsvFileDefinition &layout, const QStringList &titles, const QList<QByteArray> &records,
                 const QString &fileName = QStringLiteral("CSV_TEST.TXT")) const;
    void openCsv(const CsvFileDefinition &layout, const QStringList &titles, LoadedRecords lines,
                 const QString &fileName = QStringLiteral("CSV_TEST.TXT")) const;
    void openIndex(const QHash<QString, QString> &header, const QStringList &entries,
                   const QString &fileName = QStringLiteral("OFI_TEST.TXT")) const;
    // Opens a file through the open-file road, as the path box or a drop does
    // (a name without folder is taken in the data folder).
    void openFile(const QString &path) const;

    // Replaces record `index` of the open OFD or FIXED file (plain bytes) the way
    // the edit commands store an edit: the file then has unsaved edits.
    void editRecord(int index, const QByteArray &record) const;

private:
    void begin(const QString &fileName) const;
    LoadedRecords stored(LoadedRecords lines) const;

    QTemporaryDir m_configDir;
    QString m_configPath;
    QTemporaryDir m_dataDir;
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_argv;
    MainWindow *m_window = nullptr;
};

#endif // WINDOWFIXTURE_H
