// Draws Kestrune's icon, a gold rune cut into a slate tile, and writes it as
// kestrune-16.png, kestrune-32.png and kestrune-48.png (32-bit RGBA) into
// the folder given as the only argument. The drawing is one vector design
// scaled to each size, with strokes thick enough to stay readable at 16
// pixels; the output depends on nothing but the installed Qt.
//
//   draw_icon res/icon

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

// The design is laid out on a 48-unit grid.
constexpr double GRID = 48.0;

constexpr int SIZES[] = {16, 32, 48};

// The rune: a stave with two arms from its middle, the shape of a K.
QPainterPath Rune() {
    QPainterPath rune;
    rune.moveTo(17, 10);
    rune.lineTo(17, 38);
    rune.moveTo(32, 10);
    rune.lineTo(20, 24);
    rune.lineTo(32, 38);
    return rune;
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / GRID, size / GRID);

    const QRectF tile(2, 2, 44, 44);
    QLinearGradient stone(tile.topLeft(), tile.bottomRight());
    stone.setColorAt(0, QColor(0x7d, 0x8a, 0x9c));
    stone.setColorAt(1, QColor(0x2c, 0x35, 0x43));
    painter.setPen(QPen(QColor(0x16, 0x1b, 0x23), 2));
    painter.setBrush(stone);
    painter.drawRoundedRect(tile, 9, 9);

    // The cut: a dark groove under the gold, offset down and right, so that
    // the rune reads as carved even where the gold is two pixels wide.
    const QPainterPath rune = Rune();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x10, 0x14, 0x1a), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(rune.translated(1, 1));
    QLinearGradient gold(QPointF(0, 8), QPointF(0, 40));
    gold.setColorAt(0, QColor(0xff, 0xd8, 0x5e));
    gold.setColorAt(1, QColor(0xe0, 0x8e, 0x1b));
    painter.setPen(QPen(QBrush(gold), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(rune);
    painter.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icon FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const int size : SIZES) {
        const QString path = QString("%1/kestrune-%2.png").arg(folder).arg(size);
        if (!DrawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "draw_icon: cannot write '%s'\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
