// mkdemoframes <dir> [<application dir>]: writes two file cameras for the demo below <dir>, one
// folder per camera named by its serial number, each with frames of a product in the opened
// mould and of the empty mould cavity, some of them with a defect (a short shot, a part left in
// the cavity). The file camera serves a folder's pictures in name order, one per grab.
//
// Given the application directory, it also sets both cameras up for detection there: the good
// frames become the templates of the product point (1) and the mould point (2)
// ("cammer<c><d>/template0.bmp"), a few ROIs go into PARAM.db (tables "cammer0", "cammer1") that
// find the short shot and the leftover part, product detection is switched on and NG results are
// given as pulses so the cycle goes on.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <cstdio>
#include <iterator>

#include "app/wizardpara.h"
#include "vision/cammersingleton.h"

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

// The demo screen; ROI rectangles are stored in its display pixels.
const int kScreenW = 1920;
const int kScreenH = 1080;

// Display rectangle of an image rectangle (left, top, right, bottom inclusive).
QRect displayRect(int left, int top, int right, int bottom)
{
    const double sx = double(kScreenW) / kWidth, sy = double(kScreenH) / kHeight;
    return QRect(QPoint(qRound(left * sx), qRound(top * sy)),
                 QPoint(qRound((right + 1) * sx) - 1, qRound((bottom + 1) * sy) - 1));
}

struct Roi {
    int function;
    int param1;
    int param2;
    QRect image;   // image pixels, inclusive
};

// Product point: no dark area in the corner the short shot leaves open, and the part as a whole
// like the template. Mould point: no bright area in the cavity, and the cavity like the template.
const Roi kProductRois[] = {
    {4, 100, 200, QRect(QPoint(840, 660), QPoint(920, 740))},   // dark area: grey 0..100, at most 200 px
    {0, 128, 0, QRect(QPoint(340, 260), QPoint(940, 760))},     // template compare
};
const Roi kMouldRois[] = {
    {5, 180, 200, QRect(QPoint(330, 250), QPoint(950, 770))},   // bright area: grey 180..255, at most 200 px
    {0, 128, 0, QRect(QPoint(330, 250), QPoint(950, 770))},     // template compare
};

bool writeTemplate(const QDir& app, int camera, int point, const QImage& image)
{
    const QString folder = app.filePath(QString("cammer%1%2").arg(camera + 1).arg(point + 1));
    const QString path = QDir(folder).filePath("template0.bmp");
    if (!QDir().mkpath(folder) || !image.save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Switches product detection on and stores the ROIs of both cameras in the PARAM.db of app.
bool writeParameters(const QDir& app, int cameras)
{
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(app.path())) {
        std::fprintf(stderr, "cannot enter %s\n", qPrintable(app.path()));
        return false;
    }
    bool ok = true;
    {
        // The system-parameter record works on the connection "dbIn".
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
        db.setDatabaseName("PARAM.db");
        if (!QFileInfo::exists("PARAM.db") || !db.open()) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(app.filePath("PARAM.db")));
            ok = false;
        }
        if (ok) {
            WizardPara para;
            para.LoadDatafromFile();
            para.prodDetectOn = 1;
            // NG as timed pulses: the demo's machine keeps cycling instead of stopping with the
            // alarm at the first defective frame.
            para.okNgPulse = 1;
            para.clampPulse = 5;
            // The product is checked 0.3 s after the mould opens, the cavity after 1 s (the demo's
            // cameras are switched to the empty cavity in between).
            para.trigInDelay[0] = 3;
            para.trigInDelay[1] = 10;
            ok = para.SaveDatatoFile();
        }
        for (int c = 0; ok && c < cameras; ++c) {
            QSqlQuery q(db);
            q.exec(QString("create table if not exists cammer%1(name text, value text)").arg(c));
            CammerSingleton model(c);
            ok = model.LoadFromDatabase(db, QSize(kScreenW, kScreenH), 1.0f, 1.0f, nullptr);
            for (int point = 0; ok && point < 2; ++point) {
                const Roi* rois = point == 0 ? kProductRois : kMouldRois;
                const int n = point == 0 ? int(std::size(kProductRois)) : int(std::size(kMouldRois));
                model.count[point] = n;
                for (int k = 0; k < n; ++k) {
                    const int s = point * CammerSingleton::kRois + k;
                    const QRect& r = rois[k].image;
                    model.function[s] = rois[k].function;
                    model.param1[s] = rois[k].param1;
                    model.param2[s] = rois[k].param2;
                    model.param3[s] = 0;
                    model.shapeType[s] = CammerSingleton::kRect;
                    model.rect[s].displayRect = displayRect(r.left(), r.top(), r.right(), r.bottom());
                }
            }
            ok = ok && model.SaveToDatabase(db);
        }
        if (!ok)
            std::fprintf(stderr, "cannot store the detection parameters in %s\n",
                         qPrintable(app.filePath("PARAM.db")));
        db.close();
    }
    QSqlDatabase::removeDatabase("dbIn");
    QDir::setCurrent(previous);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <dir> [<application dir>]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);   // the SQL driver plug-ins
    const QDir root(QString::fromLocal8Bit(argv[1]));
    const QStringList serials = {"DEMOCAM0001", "DEMOCAM0002"};
    struct Shot {
        const char* name;
        bool product;
        bool defect;
        bool isTemplate;   // the good frame that becomes the point's template
    };
    // Good frames outnumber the defective ones.
    const Shot shots[] = {
        {"01_product.png", true, false, true},  {"02_cavity.png", false, false, true},
        {"03_product.png", true, false, false}, {"04_cavity.png", false, false, false},
        {"05_product_short_shot.png", true, true, false}, {"06_cavity_leftover.png", false, true, false},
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
            if (argc == 3 && s.isTemplate
                && !writeTemplate(QDir(QString::fromLocal8Bit(argv[2])), c, s.product ? 0 : 1, image))
                return 1;
        }
    }
    std::printf("file cameras written to %s\n", qPrintable(root.absolutePath()));
    if (argc == 3) {
        const QDir app(QString::fromLocal8Bit(argv[2]));
        if (!writeParameters(app, serials.size()))
            return 1;
        std::printf("templates and ROIs written to %s\n", qPrintable(app.absolutePath()));
    }
    return 0;
}
