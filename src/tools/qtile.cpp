/*
 * Draws one 2048 cell as a label: draw() reads the tile's current value and picks a background, a
 * text colour and, for 256 up to 2048, a yellow glow; a null tile gives an empty cell. The board
 * calls draw() right after building each tile widget.
 */
#include "tools/qtile.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>

#include "tools/board.h"

namespace {

// Both arguments are "r,g,b" triples put straight into rgb(); every valued tile shares the rest of
// the style.
QString tileStyle(const char *background, const char *colour)
{
    return QStringLiteral("QTile { background: rgb(%1); color: rgb(%2); font: bold; border-radius: 10px; font: 40pt; }")
        .arg(QLatin1String(background), QLatin1String(colour));
}

const char *const kDarkText = "119,110,101";
const char *const kWhiteText = "255,255,255";

} // namespace

QTile::QTile(Tile *tile) : tile(tile)
{
    setAlignment(Qt::AlignCenter);
}

void QTile::draw()
{
    if (tile == nullptr) {
        setText(QString());
        setStyleSheet(QStringLiteral("QTile { background: rgb(204,192,179); border-radius: 10px; }"));
        return;
    }
    const int value = tile->getValue();
    setText(QString::number(value));

    int glow = 0;
    switch (value) {
    case 4:
        setStyleSheet(tileStyle("237,224,200", kDarkText));
        break;
    case 8:
        setStyleSheet(tileStyle("242,177,121", kWhiteText));
        break;
    case 16:
        setStyleSheet(tileStyle("245,150,100", kWhiteText));
        break;
    case 32:
        setStyleSheet(tileStyle("245,125,95", kWhiteText));
        break;
    case 64:
        setStyleSheet(tileStyle("245,95,60", kWhiteText));
        break;
    case 128:
        setStyleSheet(tileStyle("237,207,114", kWhiteText));
        break;
    case 256:
    case 512:
    case 1024:
    case 2048:
        setStyleSheet(tileStyle("237,204,97", kWhiteText));
        // 20 for 256, growing by 10 with every doubling.
        glow = value == 256 ? 20 : value == 512 ? 30 : value == 1024 ? 40 : 50;
        break;
    default:
        // 2, and every value beyond 2048.
        setStyleSheet(tileStyle("238,228,218", kDarkText));
        break;
    }
    // Any other value sets no effect, so a glow from an earlier draw of this widget is dropped;
    // setGraphicsEffect deletes the effect it replaces, and the widget owns the new one.
    if (glow > 0) {
        auto *effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(QColor(255, 255, 0));
        effect->setOffset(-1, -1);
        effect->setBlurRadius(glow);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
}
