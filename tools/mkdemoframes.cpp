// mkdemoframes <dir>: writes two file cameras for the demo below <dir>, one folder per camera
// named by its serial number, each with frames of a product in the opened mould and of the
// empty mould cavity, some of them with a defect (a short shot, a part left in the cavity).
// The file camera serves a folder's pictures in name order, one per grab.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

const int kWidth = 1280;
const int kHeight = 1024;

// The mould half: a steel plate with a machined cavity, guide pins and ejector pins.
void drawMould(QPainter& p, int variant)
{
    QLinearGradient steel(0, 0, kWidth, kHeight);
    steel.setColorAt(0, QColor(120, 120, 125));
    steel.setColorAt(1, QColor(90, 92, 96));
    p.fillRect(0, 0, kWidth, kHeight, steel);
    p.setPen(Qt::NoPen);
    // guide pins in the corners
    p.setBrush(QColor(170, 170, 175));
    for (const QPoint& c : {QPoint(90, 90), QPoint(kWidth - 90, 90), QPoint(90, kHeight - 90),
                            QPoint(kWidth - 90, kHeight - 90)})
        p.drawEllipse(c, 45, 45);
    // cavity
    p.setBrush(QColor(45 + variant * 3, 45 + variant * 3, 50));
    p.drawRoundedRect(QRect(300, 220, 680, 580), 40, 40);
    // ejector pins
    p.setBrush(QColor(140, 140, 145));
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPoint(400 + i * 160, 510), 18, 18);
}

// A moulded box lid lying in the cavity; shortShot leaves a corner unfilled.
void drawProduct(QPainter& p, bool shortShot)
{
    QPainterPath part;
    part.addRoundedRect(QRectF(320, 240, 640, 540), 36, 36);
    if (shortShot) {
        QPainterPath missing;
        missing.moveTo(760, 780);
        missing.lineTo(960, 780);
        missing.lineTo(960, 560);
        missing.closeSubpath();
        part = part.subtracted(missing);
    }
    p.setPen(QPen(QColor(180, 180, 180), 4));
    p.setBrush(QColor(225, 225, 220));
    p.drawPath(part);
    // ribs and a boss
    p.setPen(QPen(QColor(195, 195, 190), 10));
    p.drawLine(400, 510, 880, 510);
    p.drawLine(640, 300, 640, 720);
    p.setBrush(QColor(205, 205, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(640, 510), 50, 50);
}

// A broken-off piece left in the cavity.
void drawLeftover(QPainter& p)
{
    QPolygon piece;
    piece << QPoint(700, 600) << QPoint(820, 590) << QPoint(840, 680) << QPoint(720, 700);
    p.setPen(QPen(QColor(180, 180, 180), 3));
    p.setBrush(QColor(225, 225, 220));
    p.drawPolygon(piece);
}

QImage frame(int variant, bool product, bool defect)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMould(p, variant);
    if (product)
        drawProduct(p, defect);
    else if (defect)
        drawLeftover(p);
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <dir>\n", argv[0]);
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QStringList serials = {"DEMOCAM0001", "DEMOCAM0002"};
    struct Shot {
        const char* name;
        bool product;
        bool defect;
    };
    // Good frames outnumber the defective ones.
    const Shot shots[] = {
        {"01_product.png", true, false},  {"02_cavity.png", false, false},
        {"03_product.png", true, false},  {"04_cavity.png", false, false},
        {"05_product_short_shot.png", true, true}, {"06_cavity_leftover.png", false, true},
    };
    for (int c = 0; c < serials.size(); ++c) {
        const QString folder = root.filePath(serials[c]);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        for (const Shot& s : shots) {
            const QImage image = frame(c, s.product, s.defect).convertToFormat(QImage::Format_Grayscale8);
            const QString path = QDir(folder).filePath(QString::fromLatin1(s.name));
            if (!image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    std::printf("file cameras written to %s\n", qPrintable(root.absolutePath()));
    return 0;
}
