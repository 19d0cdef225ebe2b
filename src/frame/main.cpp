#include <QApplication>
#include <QTranslator>

#include <malloc.h>

#include "frame/mainwindow.h"
#include "model/filewrites.h"

int main(int argc, char *argv[])
{
    // The resources live in the window library; a static library's resources are
    // registered only when asked for by name.
    Q_INIT_RESOURCE(resources);
    // Keep freed heap memory for reuse instead of giving it back at once: a zlib
    // stream set up per record (qCompress) would otherwise fault its 256 KB in
    // again on every call, which makes compressing many records crawl.
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // A save past the file-size limit fails with its reason; the old file stays.
    FileWrites::ignoreFileSizeSignal();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);

    // Qt's own texts of the standard dialogs and buttons in Chinese; without the
    // catalogue they simply stay in English.
    QTranslator translator;
    translator.load(QStringLiteral(":/qm/qt_zh_CN.qm"));
    application.installTranslator(&translator);

    MainWindow window(argc, argv);
    window.show();
    return application.exec();
}
