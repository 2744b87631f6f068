/*
 * Fills an application directory with default files: skin pictures painted by the code itself,
 * SQLite databases and a JSON configuration. The small painting functions each return one picture
 * as an image, and writeSkinPictures lists these with their file names and saves them.
 * writeApplicationDefaults goes through folders, pictures, template databases, working copies and
 * configuration in that order, because each copy needs its template and each file its folder. The
 * first failure ends the run with false and a text in error, leaving what was written so far.
 * Working copies and a configuration that already exist are kept.
 */
#include "app/appdefaults.h"

#include "app/paramdefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QPainterPath>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Returns false in every case, so a caller can report and leave in one statement; error may be
// null when nobody wants the text.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Runs statements on a fresh SQLite file at path (an existing file is replaced).
bool makeDatabase(const QString& path, const QStringList& statements, QString* error)
{
    // The statements create their tables without IF NOT EXISTS, so they would fail on a file left
    // by an earlier run.
    QFile::remove(path);
    // A fresh name for each call keeps this connection apart from the default one and from others
    // open in the process.
    const QString name = "mkappdir-" + QUuid::createUuid().toString();
    bool ok = true;
    {
        // The inner block ends the life of db and query before removeDatabase is called; Qt warns
        // that the connection is still in use if either of them is left.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = fail(error, path + ": " + db.lastError().text());
        } else {
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                // The statements build on each other, so the first failure skips the rest. A
                // transaction still open at that point is rolled back when the connection closes.
                if (!query.exec(statement)) {
                    ok = fail(error, path + ": " + query.lastError().text());
                    break;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The memory of a new QImage is not initialised, so it is filled before anything is painted. The
// transparent default lets the widget behind show around the shape.
QImage canvas(int w, int h, QColor fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    return image;
}

QImage arrow(int angle)
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre before rotating makes the arrow turn about the middle of the
    // picture. It is drawn pointing up, and positive angles turn clockwise: with 90 the tip (0,
    // -24) lands at (56, 32), on the right.
    p.translate(32, 32);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(0, -24);
    path.lineTo(18, 4);
    path.lineTo(6, 4);
    path.lineTo(6, 24);
    path.lineTo(-6, 24);
    path.lineTo(-6, 4);
    path.lineTo(-18, 4);
    path.closeSubpath();
    p.fillPath(path, QColor("#E0E0E0"));
    return image;
}

// The zoom buttons' magnifier: a plus in the lens to enlarge, a minus to reduce and a small
// square (the picture at its own size) to go back to the unzoomed picture.
enum class Lens { Enlarge, Reduce, Origin };

QImage magnifier(Lens lens)
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#E0E0E0"), 5));
    p.drawEllipse(QPointF(26, 26), 17, 17);
    // The handle starts about 18.4 from the lens centre (26, 26), within the outer edge of the
    // ring at 17 + 2.5 = 19.5, so the two join without a gap.
    p.drawLine(QPointF(39, 39), QPointF(58, 58));
    if (lens == Lens::Origin) {
        p.setPen(QPen(QColor("#E0E0E0"), 3));
        p.drawRect(QRectF(19, 19, 14, 14));
        return image;
    }
    // Both remaining kinds have the horizontal bar; the vertical one added for Enlarge makes it a
    // plus.
    p.drawLine(QPointF(17, 26), QPointF(35, 26));
    if (lens == Lens::Enlarge)
        p.drawLine(QPointF(26, 17), QPointF(26, 35));
    return image;
}

QImage lamp(QColor color)
{
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre lies up and to the left of the disc's centre (24, 24), which gives the
    // lamp a highlight. Beyond its radius of 24 the plain colour continues to the rim.
    QRadialGradient g(QPointF(20, 18), 24);
    g.setColorAt(0, color.lighter(170));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(QPen(QColor("#202020"), 2));
    p.drawEllipse(QPointF(24, 24), 21, 21);
    return image;
}

// The tick of a checked check box (drawn over its white indicator).
QImage tick()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#E67E22"), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
    return image;
}

QImage gradientBar(int w, int h, QColor top, QColor bottom)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    // The gradient runs straight down over the full height, so each row has a single colour.
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    return image;
}

QImage roundedButton(QColor color)
{
    QImage image = canvas(160, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(QPen(QColor("#F0F0F0"), 2));
    // The inset of 2 leaves room for the outline, which reaches 1 pixel beyond the rectangle on
    // each side.
    p.drawRoundedRect(QRectF(2, 2, 156, 60), 10, 10);
    return image;
}

// A thick check mark across a square picture of the given side.
void drawCheck(QPainter& p, int side, QColor color)
{
    // Pen and points are fractions of side, so the mark keeps its shape at any size: 64 gives a
    // pen 8 wide, 32 one 4 wide.
    p.setPen(QPen(color, side / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(side * 0.20, side * 0.52);
    path.lineTo(side * 0.42, side * 0.74);
    path.lineTo(side * 0.80, side * 0.28);
    // drawPath also fills the area between the strokes with the painter's current brush. The brush
    // must therefore be unset, as in checkMark, or match the ground, as in checkBox, where the box
    // colour is still set.
    p.drawPath(path);
}

// The check image of the settings pages' check boxes (drawn over a white square).
QImage checkMark()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawCheck(p, 64, QColor("#27AE60"));
    return image;
}

// The 32 x 32 check-box indicators of the dialogs: an empty box, and the box filled and checked.
QImage checkBox(bool checked)
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#E0E0E0"), 2));
    p.setBrush(checked ? QColor("#00BCD4") : QColor("#424242"));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
    if (checked)
        drawCheck(p, 32, Qt::white);
    return image;
}

// The step arrows of the date and time editors: a triangle pointing left or right.
QImage stepArrow(bool right)
{
    QImage image = canvas(60, 60);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The two triangles mirror each other about the middle, x = 30: 18 becomes 42 and 46 becomes
    // 14.
    if (right) {
        path.moveTo(18, 10);
        path.lineTo(46, 30);
        path.lineTo(18, 50);
    } else {
        path.moveTo(42, 10);
        path.lineTo(14, 30);
        path.lineTo(42, 50);
    }
    path.closeSubpath();
    p.fillPath(path, QColor("#00BCD4"));
    return image;
}

// The wait picture: a ring of dots fading round.
QImage waitSpinner()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.translate(32, 32);
    // Twelve steps of 30 degrees close the ring. The alpha falls by 18 a step, from 255 to 57 for
    // the last dot, so none disappears; a larger count or step must keep it from going below 0.
    for (int i = 0; i < 12; ++i) {
        QColor dot("#00BCD4");
        dot.setAlpha(255 - i * 18);
        p.setBrush(dot);
        p.drawEllipse(QPointF(0, -23), 5, 5);
        // A negative angle turns counterclockwise, so the dots fade in that direction and the
        // brightest one at the top leads a clockwise movement.
        p.rotate(-30);
    }
    return image;
}

// The error and close picture: a white cross on a red disc.
QImage errorMark()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#E74C3C"));
    p.drawEllipse(QPointF(32, 32), 29, 29);
    // The round caps add 3.5 to each end of the strokes, which still leaves the cross well inside
    // the disc.
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(43, 43));
    p.drawLine(QPointF(43, 21), QPointF(21, 43));
    return image;
}

// The wireless mark of a card row: a dot under three arcs.
QImage wifiMark()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#8FD3FE"), 6, Qt::SolidLine, Qt::RoundCap));
    // The radii are 14, 28 and 42 about the dot's centre (32, 52). Qt counts arc angles in
    // sixteenths of a degree, counterclockwise from three o'clock, so each arc runs from 45 to 135
    // degrees, centred on straight up.
    for (int r = 14; r <= 42; r += 14)
        p.drawArc(QRectF(32 - r, 52 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#8FD3FE"));
    p.drawEllipse(QPointF(32, 52), 5, 5);
    return image;
}

// The modify button of a card row: a pencil.
QImage pencil()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The pencil is described upright with its tip down, reaching from -26 to 26 about the origin.
    // The clockwise turn by 45 degrees then brings the tip to the lower left, near (14, 50).
    p.translate(32, 32);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#F1C232"));
    p.drawRect(QRectF(-7, -26, 14, 38));
    p.setBrush(QColor("#E0E0E0"));
    QPainterPath tip;
    tip.moveTo(-7, 12);
    tip.lineTo(7, 12);
    tip.lineTo(0, 26);
    tip.closeSubpath();
    p.drawPath(tip);
    return image;
}

// The restart button of the network dialog: a circular arrow.
QImage rotateArrow()
{
    QImage image = canvas(64, 64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
    // The arc starts at the top and runs 270 degrees counterclockwise to three o'clock, leaving
    // the upper right quarter open. The head sits on the starting point (32, 12) and points right
    // into that gap, so the arrow reads as clockwise.
    p.drawArc(QRectF(12, 12, 40, 40), 90 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(32, 2);
    head.lineTo(44, 12);
    head.lineTo(32, 22);
    head.closeSubpath();
    p.fillPath(head, Qt::white);
    return image;
}

} // namespace

bool writeSkinPictures(const QString& imagesDir, QString* error)
{
    if (!QDir().mkpath(imagesDir))
        return fail(error, "cannot create " + imagesDir);
    struct Picture {
        const char* name;
        QImage image;
    };
    const QImage background = gradientBar(1920, 1080, QColor("#3A4656"), QColor("#151A22"));
    QImage logo = canvas(240, 80, QColor("#322F2F"));
    {
        // The block ends the painter before the logo is drawn into the side bar's picture and
        // converted.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#F39C12"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(40, 40), 26, 26);
        // A smaller disc in the ground colour turns the orange disc into a ring.
        p.setBrush(QColor("#322F2F"));
        p.drawEllipse(QPointF(40, 40), 12, 12);
        p.fillRect(QRect(80, 30, 140, 20), QColor("#E0E0E0"));
    }
    // The side bar's logo: 240 x 96.
    QImage sideBarLogo = canvas(240, 96, QColor("#322F2F"));
    {
        QPainter p(&sideBarLogo);
        // The logo is 80 high, so an offset of 8 centres it in the 96 rows.
        p.drawImage(QPoint(0, 8), logo);
    }
    // All pictures are painted before the first is saved. logo.bmp is converted to a format
    // without alpha, while the others keep their transparency.
    const Picture pictures[] = {
        {"logo.bmp", logo.convertToFormat(QImage::Format_RGB32)},
        {"logo2.png", sideBarLogo},
        {"background.png", background},
        {"title.png", gradientBar(1920, 80, QColor("#4A5B70"), QColor("#2A3442"))},
        {"line.png", gradientBar(1920, 4, QColor("#F39C12"), QColor("#B9770E"))},
        {"edit.png", roundedButton(QColor("#FFFFFF"))},
        {"slideru.png", roundedButton(QColor("#5DACE4"))},
        {"sliderd.png", roundedButton(QColor("#2483C7"))},
        {"slidert.png", gradientBar(400, 16, QColor("#B0B0B0"), QColor("#808080"))},
        {"buttonu.png", roundedButton(QColor("#322F2F"))},
        {"buttond.png", roundedButton(QColor("#E67E22"))},
        // Lamps of the I/O status panel: OUT1.png is drawn for an inactive signal, OUT0.png
        // for an active one.
        {"OUT1.png", lamp(QColor("#5D6D7E"))},
        {"OUT0.png", lamp(QColor("#27AE60"))},
        {"check.png", tick()},
        {"Origin.png", magnifier(Lens::Origin)},
        {"MoveUp.png", arrow(0)},
        {"MoveDown.png", arrow(180)},
        {"MoveLeft.png", arrow(270)},
        {"MoveRight.png", arrow(90)},
        {"EnlargeScale.png", magnifier(Lens::Enlarge)},
        {"ReductionScale.png", magnifier(Lens::Reduce)},
        // pictures the toolkit's widgets name in their style sheets and icons
        {"check.png", checkMark()},
        {"CheckBox1.png", checkBox(false)},
        {"CheckBox2.png", checkBox(true)},
        {"left.png", stepArrow(false)},
        {"right.png", stepArrow(true)},
        {"wait.png", waitSpinner()},
        {"error.png", errorMark()},
        // the network dialog's card rows and restart button
        {"wifi.png", wifiMark()},
        {"modify.png", pencil()},
        {"Rotate.png", rotateArrow()},
    };
    for (const Picture& picture : pictures) {
        const QString path = imagesDir + "/" + picture.name;
        // QImage::save picks the format from the file name's suffix, so the names in the table
        // also decide between BMP and PNG. An existing file is overwritten.
        if (!picture.image.save(path))
            return fail(error, "cannot write " + path);
    }
    return true;
}

bool writeApplicationDefaults(const QString& appDir, QString* error)
{
    const QDir root(appDir);
    // mkpath also makes the parents and accepts folders that exist. vez_net, where config.json
    // goes, comes into being as the parent of its workspace.
    for (const char* sub : {"images", "paraGroup/default", "Plugins/Cameras", "vez_net/workspace"}) {
        if (!root.mkpath(sub))
            return fail(error, "cannot create " + root.filePath(sub));
    }
    if (!writeSkinPictures(root.filePath("images"), error))
        return false;

    if (!writeDefaultSnDb(root.filePath("paraGroup/default/SN.db"), error))
        return false;
    if (!writeDefaultParamDb(root.filePath("paraGroup/default/PARAM.db"), error))
        return false;
    // This template holds the table without rows.
    if (!makeDatabase(root.filePath("RECORDNULL.db"),
                      {"CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)"}, error))
        return false;
    // Statistics template: every row C<camera>_D<point> (8 = all) with 24 zero hours each.
    QStringList statistics{"CREATE TABLE resstatistics(name TEXT, value1 TEXT, value2 TEXT)", "BEGIN"};
    // One day is 24 times "0 ", which makes 48 characters including the space at the end.
    const QString zeroDay = QString("0 ").repeated(24);
    // Both counters run from 0 to 8, giving 81 rows from C0_D0 to C8_D8. arg replaces both places
    // of %3, so value1 and value2 start with the same zeros.
    for (int c = 0; c <= 8; ++c)
        for (int d = 0; d <= 8; ++d)
            statistics << QString("INSERT INTO resstatistics VALUES('C%1_D%2', '%3', '%3')").arg(c).arg(d).arg(zeroDay);
    // Ends the transaction begun right after CREATE TABLE. Together the inserts need one commit to
    // disk instead of one each, and without this line they would be lost when the connection
    // closes.
    statistics << "COMMIT";
    if (!makeDatabase(root.filePath("ResStatisticsNULL.db"), statistics, error))
        return false;

    // A ready directory also holds the working copies, as a machine that has run once does;
    // existing ones are kept.
    const struct {
        const char* from;
        const char* to;
    } workingCopies[] = {
        {"paraGroup/default/PARAM.db", "PARAM.db"},
        {"paraGroup/default/SN.db", "SN.db"},
        {"RECORDNULL.db", "RECORD.db"},
        {"ResStatisticsNULL.db", "ResStatistics.db"},
    };
    for (const auto& copy : workingCopies) {
        // QFile::copy refuses to overwrite, so without the check for an existing file a second run
        // would fail here instead of keeping the data.
        if (!QFile::exists(root.filePath(copy.to)) && !QFile::copy(root.filePath(copy.from), root.filePath(copy.to)))
            return fail(error, QString("cannot write ") + root.filePath(copy.to));
    }

    const QString configPath = root.filePath("vez_net/config.json");
    // Settings changed since an earlier run survive, as the defaults are written only where there
    // is no file.
    if (!QFile::exists(configPath)) {
        // QJsonObject keeps its keys sorted, so the file lists them alphabetically and not in the
        // order of these inserts.
        QJsonObject config;
        config.insert("devicename", "mouldmon");
        config.insert("serveraddr", "127.0.0.1");
        config.insert("serverport", 10440);
        config.insert("device_worknetfunc", false);
        config.insert("device_workvideo", false);
        // QSaveFile writes to a temporary file and puts it in place at commit. A failed write thus
        // leaves no partial config.json, which a later run would find and keep.
        QSaveFile file(configPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(config).toJson(QJsonDocument::Indented)) < 0 ||
            !file.commit())
            return fail(error, "cannot write " + configPath);
    }
    return true;
}
