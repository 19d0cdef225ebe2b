// Generating a test file from a template, as the OFD test-file generator does.
//
//   bench_generate FILE [--goal R] [common options]
//
// FILE is any GB18030 file with CR LF line ends, such as the 1,000,000 records of
//   scripts/gensamples.py --big-ofd 1000000 /tmp/big.TXT
// Figure 1: FILE itself as the template (no placeholder in it: every block is
// checked and copied). Figure 2: a template made from FILE (untimed) in which every
// "20240103" became "transferdate", generated with that date, so that every record
// has its placeholders replaced and the output holds FILE's bytes again. The
// reference of both is writing the same bytes with a plain loop: FILE read in 1 MB
// blocks and each block written to a new file, synced at the end as the generator's
// save file is. Goal (--goal, default 3): the median ratio at most 3.
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "benchkit.h"
#include "model/taskprogress.h"
#include "tools/ofdgenerator.h"

namespace {

// What the window's runner does minus the window: count and go on.
class CountingProgress : public TaskProgress
{
public:
    bool step(qint64 done) override
    {
        lines = done;
        return true;
    }
    bool poll() override { return true; }
    qint64 lines = 0;
};

bool plainCopy(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (out.write(block.constData(), got) != got)
            return false;
    }
    return out.flush() && ::fsync(out.handle()) == 0;
}

// FILE with every "20240103" written as the placeholder of the transfer date.
bool makeDatedTemplate(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray carry;
    while (!in.atEnd()) {
        QByteArray block = carry + in.read(8 << 20);
        const int cut = block.lastIndexOf('\n') + 1;
        carry = block.mid(cut);
        block.truncate(cut);
        block.replace("20240103", "transferdate");
        if (out.write(block) != block.size())
            return false;
    }
    carry.replace("20240103", "transferdate");
    return out.write(carry) == carry.size();
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(8 << 20) != fb.read(8 << 20))
            return false;
    }
    return true;
}

Bench::Contender generateContender(const QString &templatePath, const QString &target,
                                   const OfdGenerator::Placeholders &values)
{
    Bench::Contender c;
    c.name = QStringLiteral("generate");
    c.prepare = [target] {
        QFile::remove(target);
        return true;
    };
    c.run = [templatePath, target, values] {
        CountingProgress progress;
        return OfdGenerator::generateFile(templatePath, target, values, &progress).status ==
               OfdGenerator::FileStatus::Written;
    };
    return c;
}

Bench::Contender copyContender(const QString &file, const QString &target)
{
    Bench::Contender c;
    c.name = QStringLiteral("plain write loop of the same bytes");
    c.prepare = [target] {
        QFile::remove(target);
        return true;
    };
    c.run = [file, target] { return plainCopy(file, target); };
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench::Harness bench(QStringLiteral("bench_generate FILE [--goal R]"), {QStringLiteral("--goal")});
    const QString file = bench.file();
    const QString name = QFileInfo(file).fileName();
    const double goal = bench.option(QStringLiteral("--goal"), QStringLiteral("3")).toDouble();
    const QString generated = bench.workDir() + QStringLiteral("/generated.TXT");
    const QString copied = bench.workDir() + QStringLiteral("/copied.TXT");
    const OfdGenerator::Placeholders values =
        OfdGenerator::placeholders(QStringLiteral("98"), QStringLiteral("001"), QDate(2024, 1, 3));

    Bench::Figure plain;
    plain.title = QStringLiteral("generate from %1 (no placeholder)").arg(name);
    plain.program = generateContender(file, generated, values);
    plain.reference = copyContender(file, copied);
    plain.timeGoal = goal;
    plain.bytes = QFileInfo(file).size();
    bench.compare(plain);

    const QString dated = bench.workDir() + QStringLiteral("/dated_template.TXT");
    if (!bench.isChild() && !makeDatedTemplate(file, dated)) {
        qCritical("cannot write the dated template");
        return 1;
    }
    Bench::Figure replaced;
    replaced.title = QStringLiteral("generate from %1 with its dates as placeholders").arg(name);
    replaced.program = generateContender(dated, generated, values);
    replaced.reference = copyContender(file, copied);
    replaced.timeGoal = goal;
    replaced.bytes = QFileInfo(file).size();
    bench.compare(replaced);

    // The figure means something only when the output is the file again.
    if (!sameContent(generated, file)) {
        qCritical("the generated file differs from %s", qPrintable(file));
        return 1;
    }
    return bench.finish();
}
