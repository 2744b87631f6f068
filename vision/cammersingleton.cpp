/*
 * Keeps the ROI set of one camera in flat arrays and moves it between memory and that camera's
 * table in the parameter database. Each detection point g owns a block of kRois slots, so ROI k of
 * point g lives in slot g * kRois + k. A point has one row with its count and parameters, and each
 * ROI has a row of space-separated integers, whose order the row writers and the loader must
 * share. Loading also sets up the shapes for the screen and, on request, their masks. Saving is
 * refused for a model whose load did not finish, and several models are written in one
 * transaction.
 */
#include "vision/cammersingleton.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <glog/logging.h>

#include "app/globals.h" // gaLanStr: the text table, filled once at start
#include "vision/miscfunc.h"

namespace {

// Name of the Qt connection the file-style load and save functions look up. Qt ties a connection
// to the thread that created it, so those functions belong on that thread.
const char* const kConnection = "dbIn";

// Reads the space-separated integers of a stored value in order. A number missing at the end,
// and every number from the first text that is not a number on, reads as 0.
class ValueReader
{
public:
    // Empty parts are skipped, so doubled blanks or the trailing blank of a polygon row do not
    // count as numbers.
    explicit ValueReader(const QString& text)
        : words(text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    {
    }

    int next()
    {
        if (failed || pos >= words.size())
            return 0;
        bool ok = false;
        const int v = words.at(pos++).toInt(&ok, 10);
        // One bad word ends the reading for good, because the fields after it can no longer be
        // trusted to line up: "12 x 7" gives 12, 0, 0.
        if (!ok) {
            failed = true;
            return 0;
        }
        return v;
    }

    unsigned nextUnsigned()
    {
        // Goes through the signed parse, so a packed value stored as a negative number gets its
        // original bits back.
        return static_cast<unsigned>(next());
    }

private:
    QStringList words;
    int pos = 0;
    bool failed = false;
};

// Limits a count to 0..kRois so that loops over a point's slots stay inside its block: -3 becomes
// 0.
int clampedCount(int n)
{
    return std::max(0, std::min(n, CammerSingleton::kRois));
}

// Runs a prepared statement; false on any database error (logged once per call).
bool run(QSqlQuery& q, const char* what)
{
    if (q.exec())
        return true;
    LOG(ERROR) << "ROI storage: " << what << " failed: " << q.lastError().text().toStdString();
    return false;
}

// A detection point with an impossible ROI count: the operator is told "Camera parameter file
// error!" (text 0, in the given language column) and the point is loaded empty.
void reportBadCount(int language)
{
    if (!CammerSingleton::warn) {
        LOG(ERROR) << "ROI storage: camera parameter file error";
        return;
    }
    // A language outside 0..3 falls back to column 0, which keeps the index inside the text table.
    CammerSingleton::warn(gaLanStr[0][language >= 0 && language < 4 ? language : 0]);
}

} // namespace

// One handler serves all models. While it is empty, a bad count is only logged.
std::function<void(const QString&)> CammerSingleton::warn;

CammerSingleton::CammerSingleton(int cameraNo) : camera(cameraNo)
{
    std::fill(std::begin(count), std::end(count), 0);
    std::fill(std::begin(reserved), std::end(reserved), 0);
    std::fill(std::begin(param1), std::end(param1), 0);
    std::fill(std::begin(param2), std::end(param2), 0);
    std::fill(std::begin(param3), std::end(param3), 0);
    std::fill(std::begin(function), std::end(function), 0);
    std::fill(std::begin(shapeType), std::end(shapeType), 0);
    std::fill(std::begin(outN), std::end(outN), 0);
    for (auto& row : detectParam)
        std::fill(std::begin(row), std::end(row), 0);
}

// A copy takes over the loaded flag as well, so a copy of a model that failed to load is also
// refused by the save.
CammerSingleton::CammerSingleton(const CammerSingleton& o) : loaded(o.loaded)
{
    copyContent(o);
}

// Unlike the copy constructor, assignment leaves this object's loaded flag alone: taking over
// content does not change whether this model may be saved.
CammerSingleton& CammerSingleton::operator=(const CammerSingleton& o)
{
    if (this != &o)
        copyContent(o);
    return *this;
}

CammerSingleton::~CammerSingleton() = default;

// Shared by the copy constructor and assignment. A new data field has to be added here and in
// operator==, and to the row writers and the loader if it is to be stored.
void CammerSingleton::copyContent(const CammerSingleton& o)
{
    camera = o.camera;
    std::copy(std::begin(o.count), std::end(o.count), std::begin(count));
    std::copy(std::begin(o.reserved), std::end(o.reserved), std::begin(reserved));
    std::copy(std::begin(o.param1), std::end(o.param1), std::begin(param1));
    std::copy(std::begin(o.param2), std::end(o.param2), std::begin(param2));
    std::copy(std::begin(o.param3), std::end(o.param3), std::begin(param3));
    std::copy(std::begin(o.function), std::end(o.function), std::begin(function));
    std::copy(std::begin(o.rect), std::end(o.rect), std::begin(rect));
    std::copy(std::begin(o.circle), std::end(o.circle), std::begin(circle));
    std::copy(std::begin(o.polygon), std::end(o.polygon), std::begin(polygon));
    std::copy(std::begin(o.shapeType), std::end(o.shapeType), std::begin(shapeType));
    std::copy(std::begin(o.outN), std::end(o.outN), std::begin(outN));
    for (int g = 0; g < kPoints; ++g)
        std::copy(std::begin(o.detectParam[g]), std::end(o.detectParam[g]),
                  std::begin(detectParam[g]));
}

// Compares the full arrays, including slots beyond a point's count, so leftovers in unused slots
// make two models differ. The loaded flag takes no part.
bool CammerSingleton::operator==(const CammerSingleton& o) const
{
    if (camera != o.camera)
        return false;
    for (int g = 0; g < kPoints; ++g) {
        if (count[g] != o.count[g] || reserved[g] != o.reserved[g])
            return false;
        for (int i = 0; i < 8; ++i)
            if (detectParam[g][i] != o.detectParam[g][i])
                return false;
    }
    for (int k = 0; k < kRois; ++k)
        if (outN[k] != o.outN[k])
            return false;
    for (int s = 0; s < kSlots; ++s) {
        if (param1[s] != o.param1[s] || param2[s] != o.param2[s] || param3[s] != o.param3[s]
            || function[s] != o.function[s] || shapeType[s] != o.shapeType[s]
            || rect[s] != o.rect[s] || circle[s] != o.circle[s] || polygon[s] != o.polygon[s])
            return false;
    }
    return true;
}

QString CammerSingleton::TableName() const
{
    // The name is built into the SQL text because a placeholder can bind values but not a table
    // name.
    return QStringLiteral("cammer%1").arg(camera);
}

// The count comes first, then the eight parameters, in the order the loader reads them.
QString CammerSingleton::DetectRowValue(int g) const
{
    QStringList parts;
    parts << QString::number(count[g]);
    for (int i = 0; i < 8; ++i)
        parts << QString::number(detectParam[g][i]);
    return parts.join(QLatin1Char(' '));
}

QString CammerSingleton::RoiRowValue(int s) const
{
    // outN has one entry per ROI index rather than per slot, so ROI k of every point writes the
    // same value.
    const int k = s % kRois;
    const int type = shapeType[s];
    // The freehand flag travels inside the stored type. The loader takes the shape from the low
    // byte and the flag from the next one: 0x0102 would read as type 2 with the flag set.
    const int stored = (type == kPolygon && polygon[s].getHand()) ? kFreehandPolygon : type;
    // param3 stands before param1 and param2, and the loader assigns in this same order. The
    // default ROI gives "3 25 100 0", its type, then "0 0 50 50 100 100".
    QString v = QStringLiteral("%1 %2 %3 %4 %5 %6 ")
                    .arg(param3[s]).arg(param1[s]).arg(param2[s]).arg(function[s])
                    .arg(stored).arg(outN[k]);
    if (type == kRect) {
        const QRect& r = rect[s].displayRect;
        // The leading 0 fills the place where a polygon keeps its point count, since the loader
        // reads that number before it looks at the shape.
        v += QStringLiteral("%1 %2 %3 %4 %5").arg(0).arg(r.left()).arg(r.top()).arg(r.right())
                 .arg(r.bottom());
    } else if (type == kRing) {
        const Circle& c = circle[s];
        // Both radii share one number, r2 in the upper 16 bits and r in the lower: r = 40 and r2 =
        // 60 are stored as 60 * 65536 + 40 = 3932200.
        v += QStringLiteral("%1 %2 %3 %4").arg(0).arg(c.cx).arg(c.cy).arg(c.r2 * 65536 + c.r);
    } else if (type == kPolygon) {
        const QVector<QPoint>& pts = polygon[s].displayPoints;
        v.reserve(v.size() + 12 * pts.size() + 8);
        v += QString::number(pts.size());
        v += QLatin1Char(' ');
        for (const QPoint& p : pts) {
            v += QString::number(p.x());
            v += QLatin1Char(' ');
            v += QString::number(p.y());
            v += QLatin1Char(' ');
        }
    }
    return v;
}

// Puts a standard rectangle into slot s when its row is missing or its polygon count is unusable.
// It changes memory only; the row appears with the next save. k is passed besides s because outN
// is indexed by ROI number.
void CammerSingleton::setDefaultRoi(int s, int k, QSize screen, float sx, float sy, cv::Mat* masks)
{
    param3[s] = 3;
    param1[s] = 25;
    param2[s] = 100;
    function[s] = 0;
    shapeType[s] = kRect;
    outN[k] = 0;
    // QRect built from two points includes both corners, so this is 51 pixels wide and high.
    rect[s].displayRect = QRect(QPoint(50, 50), QPoint(100, 100));
    rect[s].setShowA(sx, sy);
    rect[s].setImageRect(screen);
    if (masks)
        masks[s] = rect[s].UpdateMask();
}

bool CammerSingleton::LoadFromDatabase(QSqlDatabase db, QSize screen, float sx, float sy, cv::Mat* masks,
                                       QList<int>* badPoints)
{
    // Cleared first and set only at the very end, so each early return leaves the model barred
    // from saving and a half-read set cannot overwrite the stored rows.
    loaded = false;
    if (camera < 0 || camera >= 8) {
        LOG(ERROR) << "ROI storage: no table for camera " << camera;
        return false;
    }
    if (!db.isOpen()) {
        LOG(ERROR) << "ROI storage: parameter database is not open";
        return false;
    }
    const QString table = TableName();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString selectSql = QStringLiteral("select value from %1 where name=?").arg(table);
    const QString insertSql = QStringLiteral("insert into %1 values(?, ?)").arg(table);

    for (int g = 0; g < kPoints; ++g) {
        if (!q.prepare(selectSql)) {
            LOG(ERROR) << "ROI storage: cannot read " << table.toStdString() << ": "
                       << q.lastError().text().toStdString();
            return false;
        }
        q.addBindValue(QStringLiteral("detect%1").arg(g));
        if (!run(q, "reading a detect row"))
            return false;
        if (q.next()) {
            ValueReader in(q.value(0).toString());
            count[g] = in.next();
            for (int i = 0; i < 8; ++i)
                detectParam[g][i] = in.next();
            q.finish();
        } else {
            // Ends the select before a second query writes to the same table.
            q.finish();
            count[g] = 0;
            QSqlQuery ins(db);
            ins.prepare(insertSql);
            ins.addBindValue(QStringLiteral("detect%1").arg(g));
            ins.addBindValue(QStringLiteral("0"));
            // The result is ignored on purpose of the flow: the count in memory is already 0, so
            // loading can go on without the row.
            run(ins, "adding a detect row");
        }
        // The unsigned comparison catches negative counts too, since -1 turns into a huge number.
        // The point is emptied and reported, and the load goes on with the next one.
        if (static_cast<unsigned>(count[g]) > static_cast<unsigned>(kRois)) {
            LOG(ERROR) << "ROI storage: " << table.toStdString() << " detect" << g
                       << " holds the ROI count " << count[g];
            if (badPoints)
                badPoints->append(g);
            count[g] = 0;
        }

        for (int k = 0; k < count[g]; ++k) {
            const int s = g * kRois + k;
            q.prepare(selectSql);
            q.addBindValue(QStringLiteral("ROI%1-%2").arg(g).arg(k));
            if (!run(q, "reading an ROI row"))
                return false;
            if (!q.next()) {
                q.finish();
                setDefaultRoi(s, k, screen, sx, sy, masks);
                continue;
            }
            // The words are split out of the row before finish() releases it.
            ValueReader in(q.value(0).toString());
            q.finish();
            param3[s] = in.next();
            param1[s] = in.next();
            param2[s] = in.next();
            function[s] = in.next();
            const unsigned stored = in.nextUnsigned();
            outN[k] = in.next();
            // Values outside 0..3 fall back to 0. As the entry is shared by ROI k of all points,
            // the last point loaded decides it.
            if (outN[k] < 0 || outN[k] > 3)
                outN[k] = 0;
            const int n = in.next();
            shapeType[s] = static_cast<int>(stored & 0xFF);
            if (shapeType[s] == kPolygon) {
                // Checked before the vector is sized, so a damaged count can neither allocate a
                // huge array nor go negative.
                if (n < 1 || n > RePolygon::kMaxPoints) {
                    setDefaultRoi(s, k, screen, sx, sy, masks);
                    continue;
                }
                RePolygon& poly = polygon[s];
                if ((stored >> 8) & 0xFF)
                    poly.SetHand(true);
                QVector<QPoint> pts(n);
                for (int i = 0; i < n; ++i) {
                    // Points missing at the end of the row read as 0 and still pass through the
                    // range check. The flag is 1 for x and 0 for y, as in the other shapes.
                    int x = in.next();
                    int y = in.next();
                    CheckInRange(&x, 1, screen);
                    CheckInRange(&y, 0, screen);
                    pts[i] = QPoint(x, y);
                }
                poly.SetPoints(pts);
                poly.setShowA(sx, sy);
                poly.setImageRect(screen);
                if (masks)
                    masks[s] = poly.UpdateMask();
            } else if (shapeType[s] == kRing) {
                Circle& c = circle[s];
                c.cx = in.next();
                c.cy = in.next();
                CheckInRange(&c.cx, 1, screen);
                CheckInRange(&c.cy, 0, screen);
                // Undoes the packing of the row writer: 3932200 gives r = 40 and r2 = 60.
                const unsigned packed = in.nextUnsigned();
                c.r = static_cast<int>(packed & 0xFFFF);
                c.r2 = static_cast<int>((packed >> 16) & 0xFFFF);
                c.UpdateRect();
                c.setShowA(sx, sy);
                c.setImageRect(screen);
                if (masks)
                    masks[s] = c.UpdateMask();
            } else if (shapeType[s] == kRect) {
                int x1 = in.next(), y1 = in.next(), x2 = in.next(), y2 = in.next();
                CheckInRange(&x1, 1, screen);
                CheckInRange(&y1, 0, screen);
                CheckInRange(&x2, 1, screen);
                CheckInRange(&y2, 0, screen);
                rect[s].displayRect = QRect(QPoint(x1, y1), QPoint(x2, y2));
                rect[s].setShowA(sx, sy);
                rect[s].setImageRect(screen);
                if (masks)
                    masks[s] = rect[s].UpdateMask();
            }
            // Any other type keeps the slot's shape and mask as they are.
        }
    }
    loaded = true;
    return true;
}

bool CammerSingleton::SaveToDatabase(QSqlDatabase db)
{
    return SaveAllToDatabase(db, {this});
}

bool CammerSingleton::SaveAllToDatabase(QSqlDatabase db, const QVector<CammerSingleton*>& models)
{
    // Runs before the transaction starts, so one model that did not load stops the whole save with
    // nothing touched. Null entries are skipped here and below.
    for (const CammerSingleton* m : models) {
        if (m && !m->loaded) {
            LOG(ERROR) << "ROI storage: camera " << m->camera
                       << " did not load; its stored ROIs are left untouched";
            return false;
        }
    }
    if (!db.isOpen() || !db.transaction()) {
        LOG(ERROR) << "ROI storage: cannot start a transaction on the parameter database: "
                   << db.lastError().text().toStdString();
        return false;
    }
    bool ok = true;
    QStringList tables;
    for (const CammerSingleton* m : models) {
        if (!m)
            continue;
        tables << m->TableName();
        ok = m->writeRows(db);
        if (!ok)
            break;
    }
    if (ok && db.commit())
        return true;
    LOG(ERROR) << "ROI storage: saving " << tables.join(", ").toStdString() << " failed, nothing written: "
               << db.lastError().text().toStdString();
    // Reached by a failed row as well as a failed commit; the rollback takes back the rows of
    // models already written, so the tables change together or not at all.
    db.rollback();
    return false;
}

// Relies on the caller for the transaction and stops at the first failing statement.
bool CammerSingleton::writeRows(QSqlDatabase& db) const
{
    const QString table = TableName();
    const QString updateSql = QStringLiteral("update %1 set value=? where name=?").arg(table);
    const QString insertSql = QStringLiteral("insert into %1 values(?, ?)").arg(table);
    const QString deleteSql = QStringLiteral("delete from %1 where name=?").arg(table);
    QSqlQuery q(db);

    // Writes a row: update it, or add it when it does not exist yet.
    auto write = [&](const QString& name, const QString& value) {
        q.prepare(updateSql);
        q.addBindValue(value);
        q.addBindValue(name);
        if (!run(q, "updating a row"))
            return false;
        // Zero affected rows is taken to mean that the name has no row yet.
        if (q.numRowsAffected() > 0)
            return true;
        q.prepare(insertSql);
        q.addBindValue(name);
        q.addBindValue(value);
        return run(q, "adding a row");
    };

    bool ok = true;
    for (int g = 0; g < kPoints && ok; ++g) {
        const int n = clampedCount(count[g]);
        ok = write(QStringLiteral("detect%1").arg(g), DetectRowValue(g));
        for (int k = 0; k < n && ok; ++k)
            ok = write(QStringLiteral("ROI%1-%2").arg(g).arg(k), RoiRowValue(g * kRois + k));
        // Clears the rows above the current count, so ROIs removed in memory do not stay in the
        // table. Deleting a name that has no row is not an error.
        for (int i = n; i < kRois && ok; ++i) {
            q.prepare(deleteSql);
            q.addBindValue(QStringLiteral("ROI%1-%2").arg(g).arg(i));
            ok = run(q, "removing an ROI row");
        }
    }
    q.finish();
    return ok;
}

// The load's result is not passed on; a caller sees only the log and one warning per point with a
// bad count.
void CammerSingleton::LoadDatafromFile(QSize screen, float scaleX, float scaleY, cv::Mat* masks, int language)
{
    QList<int> bad;
    // The false argument keeps Qt from opening a closed connection, so that case ends in the
    // loader's own check and log entry.
    LoadFromDatabase(QSqlDatabase::database(kConnection, false), screen, scaleX, scaleY, masks, &bad);
    for (int g : bad) {
        Q_UNUSED(g);
        reportBadCount(language);
    }
}

bool CammerSingleton::SaveDatatoFile()
{
    return SaveToDatabase(QSqlDatabase::database(kConnection, false));
}

bool CammerSingleton::SaveAllDatatoFile(const QVector<CammerSingleton*>& models)
{
    return SaveAllToDatabase(QSqlDatabase::database(kConnection, false), models);
}
