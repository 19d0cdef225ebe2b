#ifndef SCREENSHOTFILE_H
#define SCREENSHOTFILE_H

#include <QDateTime>
#include <QString>

class QImage;

// Where a screenshot is proposed and how it is written.
namespace ScreenshotFile
{

// "Tavrello截图" + the time as "yyyyMMddhhmmss" + ".png" in the desktop folder, or
// in the home folder where there is no desktop folder (a save dialog opened on a
// missing folder shows some other place and the save then fails).
QString proposedPath(const QDateTime &now = QDateTime::currentDateTime());

// Writes the picture as PNG through a temporary file beside the target. "" when it
// was written; otherwise why not, to be shown after "截图失败...". A file replaced
// keeps its access; what of it the new file could not take goes to *accessNote
// (ReplacedFile::takeAccessOf).
QString save(const QImage &image, const QString &path, QString *accessNote = nullptr);

} // namespace ScreenshotFile

#endif // SCREENSHOTFILE_H
