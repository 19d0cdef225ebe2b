#ifndef EXTERNALTOOL_H
#define EXTERNALTOOL_H

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Other programs that read what we write (python3 with openpyxl or its csv module,
// xmllint), for tests that check our files with a real reader. A test skips with
// the reason when the reader is not on the machine (scripts/install-deps.sh
// installs them).
namespace ExternalTool
{
struct Result
{
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return started && exitCode == 0; }
};

inline bool available(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

inline Result run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
                  int timeoutMs = 300000)
{
    Result result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return result;
    result.started = true;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(timeoutMs);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The system's python3, where Debian installs python3-openpyxl, before any other
// python3 on the path.
inline QString pythonProgram()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo::exists(system) ? system : QStringLiteral("python3");
}

// A python3 script given on its standard input, with arguments.
inline Result python(const QByteArray &script, const QStringList &arguments = {})
{
    return run(pythonProgram(), QStringList{QStringLiteral("-")} + arguments, script);
}

// Empty when python3 can import the module, else why not.
inline QString missingPythonModule(const QString &module)
{
    if (!available(pythonProgram()))
        return QStringLiteral("python3 is not installed");
    if (!python("import " + module.toUtf8() + "\n").ok())
        return QStringLiteral("the python3 module %1 is not installed").arg(module);
    return QString();
}
} // namespace ExternalTool

#endif // EXTERNALTOOL_H
