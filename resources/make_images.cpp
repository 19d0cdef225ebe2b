// Draws the program's icon and the neutral picture of the about-author dialog.
// Build and run with make_images.sh; the images it writes are committed.
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

// Every coordinate below is on a 256-unit grid scaled by s. At size 64, s is 0.25, so the tile's
// 8-unit inset becomes 2 px.
static QImage drawIcon(int size)
{
    // The image is premultiplied ARGB and filled transparent, so the corners outside the rounded
    // tile stay see-through in both the PNG and the ICO.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 256.0;

    // Rounded tile.
    QLinearGradient bg(0, 0, 0, size);
    bg.setColorAt(0, QColor(0x2B, 0x8C, 0xF0));
    bg.setColorAt(1, QColor(0x14, 0x5C, 0xB8));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    // The tile runs from 8 to 248 units (8 + 240), which leaves an equal 8-unit margin on every
    // side.
    p.drawRoundedRect(QRectF(8 * s, 8 * s, 240 * s, 240 * s), 44 * s, 44 * s);

    // A sheet of fixed-width records: header band and ruled rows.
    const QRectF sheet(44 * s, 40 * s, 168 * s, 176 * s);
    p.setBrush(QColor(255, 255, 255, 240));
    p.drawRoundedRect(sheet, 14 * s, 14 * s);
    QPainterPath sheetPath;
    sheetPath.addRoundedRect(sheet, 14 * s, 14 * s);
    p.save();
    // The header band is a plain rectangle. Clipping it to the sheet's rounded outline keeps its
    // top corners round, and restore drops the clip before the rows are drawn.
    p.setClipPath(sheetPath);
    p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 36 * s), QColor(0xFF, 0xA9, 0x2E));
    p.restore();

    p.setPen(QPen(QColor(0x14, 0x5C, 0xB8), 6 * s, Qt::SolidLine, Qt::RoundCap));
    for (int row = 0; row < 4; ++row) {
        // The rows fall 66, 98, 130 and 162 units below the sheet top, so the last one is 14 units
        // above the sheet's 176-unit bottom.
        const qreal y = sheet.top() + (66 + row * 32) * s;
        // Each row has three segments: 18–60, 74–112 and 126–150 units from the sheet's left edge
        // (168 − 18 = 150).
        p.drawLine(QPointF(sheet.left() + 18 * s, y), QPointF(sheet.left() + 60 * s, y));
        p.drawLine(QPointF(sheet.left() + 74 * s, y), QPointF(sheet.left() + 112 * s, y));
        p.drawLine(QPointF(sheet.left() + 126 * s, y), QPointF(sheet.right() - 18 * s, y));
    }
    return image;
}

static QImage drawAuthor(int width, int height)
{
    // The image has no alpha channel, and the sky fill covers every pixel, so no unfilled content
    // is ever written.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0xCF, 0xE6, 0xFA));
    sky.setColorAt(1, QColor(0xF6, 0xFA, 0xFE));
    p.fillRect(image.rect(), sky);

    // Soft circles in the background.
    const struct { qreal x, y, r; QColor c; } circles[] = {
        {0.18, 0.22, 0.16, QColor(0x9C, 0xC9, 0xF2, 120)},
        {0.84, 0.30, 0.22, QColor(0xFF, 0xD5, 0x8A, 110)},
        {0.70, 0.86, 0.18, QColor(0xA8, 0xE0, 0xC4, 120)},
    };
    p.setPen(Qt::NoPen);
    for (const auto &c : circles) {
        p.setBrush(c.c);
        // Centres are fractions of width and height, but the radius is a fraction of width only,
        // so the circles stay round. At 300×300 the second circle has radius 66 px and is centred
        // at (252, 90).
        p.drawEllipse(QPointF(c.x * width, c.y * height), c.r * width, c.r * width);
    }

    // A plain head-and-shoulders silhouette.
    const QPointF centre(width * 0.5, height * 0.40);
    const qreal head = width * 0.16;
    // The gradient centre is moved up and left for a highlight. At 300 px the head radius is 48,
    // so the gradient centre is (135.6, 105.6) with radius 67.2.
    QRadialGradient shade(centre - QPointF(head * 0.3, head * 0.3), head * 1.4);
    shade.setColorAt(0, QColor(0x5A, 0x7D, 0xA6));
    shade.setColorAt(1, QColor(0x34, 0x52, 0x78));
    p.setBrush(shade);
    p.drawEllipse(centre, head, head);
    QPainterPath body;
    // At 300 px the head centre is at y 120 and top is 180, which leaves a 12 px gap under the
    // head's bottom at 168.
    const qreal top = centre.y() + head * 1.25;
    body.moveTo(width * 0.20, height);
    // Both control points sit at top, so the curve from (60, 300) to (240, 300) peaks at t = 0.5.
    // There y = 0.125·300 + 0.75·180 + 0.125·300 = 210.
    body.cubicTo(width * 0.20, top, width * 0.80, top, width * 0.80, height);
    // Closing the path runs it along the bottom edge back to its start, so the shoulders fill down
    // to the image edge.
    body.closeSubpath();
    p.drawPath(body);
    return image;
}

// A quality of −1 leaves the writer's default; only the JPEG call passes a value.
static bool save(const QImage &image, const char *path, const char *format, int quality = -1)
{
    QImageWriter writer(QString::fromLocal8Bit(path), format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        // A failed write is reported and returns false, but the caller goes on writing the
        // remaining images.
        std::fprintf(stderr, "cannot write %s: %s\n", path, qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // The output directory is the first argument, or the current directory when none is given.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = true;
    // With &= every save still runs, and any single failure makes the exit code 1.
    ok &= save(drawIcon(256), qPrintable(dir + "/icon.png"), "png");
    // The .ico carries a 64 px image (the ico writer stores one image per file).
    ok &= save(drawIcon(64), qPrintable(dir + "/icon.ico"), "ico");
    ok &= save(drawAuthor(300, 300), qPrintable(dir + "/author.jpg"), "jpg", 90);
    return ok ? 0 : 1;
}
