#ifndef TEST_DRAWNTEXT_H
#define TEST_DRAWNTEXT_H

// The texts a widget really draws, as the style lays them out (elided, wrapped,
// cut by its rectangle): the widget is painted onto a device that keeps every
// piece of text given to it with the place it is drawn at. A test compares what
// the user sees, not what the code meant to show.

#include <algorithm>

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>

namespace DrawnText {

struct Piece
{
    QPointF at; // the baseline's start, in the widget's coordinates
    QString text;
};

class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // Shapes are not kept (the defaults would call each other without end).
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override { pieces.append({transform.map(p), item.text()}); }
    Type type() const override { return QPaintEngine::User; }

    QTransform transform;
    QVector<Piece> pieces;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(const QSize &size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return int(screen->logicalDotsPerInchX());
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return int(screen->logicalDotsPerInchY());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
};

// Every piece of text the widget (and its children) draws.
inline QVector<Piece> of(QWidget *widget)
{
    RecordingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine.pieces;
}

// The text drawn within a rectangle of the widget, piece after piece from left
// to right, lines top to bottom joined by "\n".
inline QString within(const QVector<Piece> &pieces, const QRect &rect)
{
    QVector<Piece> inside;
    for (const Piece &piece : pieces) {
        if (rect.contains(piece.at.toPoint()))
            inside.append(piece);
    }
    std::sort(inside.begin(), inside.end(), [](const Piece &a, const Piece &b) {
        return qRound(a.at.y()) != qRound(b.at.y()) ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QString text;
    for (int i = 0; i < inside.size(); ++i) {
        if (i > 0 && qRound(inside.at(i).at.y()) != qRound(inside.at(i - 1).at.y()))
            text += QLatin1Char('\n');
        text += inside.at(i).text;
    }
    return text;
}

} // namespace DrawnText

#endif // TEST_DRAWNTEXT_H
