// ROI model: loading and saving the "cammer<n>" tables of PARAM.db, whole-record copy/compare.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <memory>

#include "app/globals.h"
#include "testsupport.h"
#include "vision/cammersingleton.h"
#include "vision/paramdb.h"

namespace {

using Rows = std::map<QString, QString>;

class ModelStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = QSqlDatabase::addDatabase("QSQLITE", "roi-test");
        db.setDatabaseName(dir.filePath("PARAM.db"));
        ASSERT_TRUE(db.open());
        for (int c = 0; c < 2; ++c)
            exec(QString("create table cammer%1 (name text, value text)").arg(c));
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("roi-test");
    }
    void exec(const QString& sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    void put(const Rows& rows, const QString& table = "cammer0")
    {
        ASSERT_TRUE(db.transaction());
        for (const auto& r : rows) {
            QSqlQuery q(db);
            q.prepare(QString("insert into %1 values(?, ?)").arg(table));
            q.addBindValue(r.first);
            q.addBindValue(r.second);
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
    }
    Rows table(const QString& name = "cammer0")
    {
        Rows rows;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString("select name, value from %1").arg(name)));
        while (q.next())
            rows[q.value(0).toString()] = q.value(1).toString();
        return rows;
    }
    // Heap-allocated: the record is large for the stack.
    std::unique_ptr<CammerSingleton> load(QList<int>* bad = nullptr, bool* ok = nullptr, int camera = 0)
    {
        auto m = std::make_unique<CammerSingleton>(camera);
        const bool r = m->LoadFromDatabase(db, screen, 1.0f, 1.0f, masks, bad);
        if (ok)
            *ok = r;
        return m;
    }

    QTemporaryDir dir;
    QSqlDatabase db;
    cv::Mat masks[CammerSingleton::kSlots];
    const QSize screen{1024, 768}; // the display of the stored coordinates
};

const Rows kExample = {
    {"detect0", "3 1 2 3 4 5 6 7 8"},
    {"ROI0-0", "5 80 500 1 1 0 0 50 50 100 100"},
    {"ROI0-1", "30 0 0 2 4 0 0 400 300 3276900"},
    {"ROI0-2", "3 25 100 0 2 1 3 10 10 20 10 15 20 "},
    {"detect1", "0 0 0 0 0 0 0 0 0"},
    {"detect2", "0 0 0 0 0 0 0 0 0"}, {"detect3", "0 0 0 0 0 0 0 0 0"},
    {"detect4", "0 0 0 0 0 0 0 0 0"}, {"detect5", "0 0 0 0 0 0 0 0 0"},
    {"detect6", "0 0 0 0 0 0 0 0 0"}, {"detect7", "0 0 0 0 0 0 0 0 0"},
};

} // namespace

TEST_F(ModelStorage, EmptyTableGetsTheDetectRows)
{
    bool ok = false;
    auto m = load(nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m->IsLoaded());
    Rows want;
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(m->count[g], 0);
        want[QString("detect%1").arg(g)] = "0";
    }
    EXPECT_EQ(table(), want);

    // A detect row "0" gives count 0 and eight zero parameters.
    auto again = load();
    EXPECT_TRUE(*again == *m);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(again->detectParam[0][i], 0);
}

TEST_F(ModelStorage, ExampleRowsLoadAndSaveBack)
{
    put(kExample);
    auto m = load();
    ASSERT_TRUE(m->IsLoaded());
    EXPECT_EQ(m->count[0], 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m->detectParam[0][i], i + 1);

    // spot ROI on a rectangle
    EXPECT_EQ(m->param3[0], 5);
    EXPECT_EQ(m->param1[0], 80);
    EXPECT_EQ(m->param2[0], 500);
    EXPECT_EQ(m->function[0], 1);
    EXPECT_EQ(m->shapeType[0], CammerSingleton::kRect);
    EXPECT_EQ(m->rect[0].displayRect, QRect(QPoint(50, 50), QPoint(100, 100)));
    EXPECT_EQ(masks[0].cols, 51);
    EXPECT_EQ(masks[0].rows, 51);

    // ignore ring
    EXPECT_EQ(m->function[1], 2);
    EXPECT_EQ(m->shapeType[1], CammerSingleton::kRing);
    EXPECT_EQ(m->circle[1].cx, 400);
    EXPECT_EQ(m->circle[1].cy, 300);
    EXPECT_EQ(m->circle[1].r, 100);
    EXPECT_EQ(m->circle[1].r2, 50);
    EXPECT_EQ(masks[1].rows, 200);

    // defect polygon with output N2
    EXPECT_EQ(m->shapeType[2], CammerSingleton::kPolygon);
    EXPECT_FALSE(m->polygon[2].getHand());
    EXPECT_EQ(m->polygon[2].displayPoints, (QVector<QPoint>{QPoint(10, 10), QPoint(20, 10), QPoint(15, 20)}));
    EXPECT_EQ(m->outN[2], 1);
    EXPECT_EQ(masks[2].size(), cv::Size(10, 10));

    const Rows before = table();
    ASSERT_TRUE(m->SaveToDatabase(db));
    EXPECT_EQ(table(), before);

    auto back = load();
    EXPECT_TRUE(*back == *m);
}

TEST_F(ModelStorage, BadCountShowsErrorAndSaveClearsThePoint)
{
    Rows rows = kExample;
    rows["detect1"] = "101 0 0 0 0 0 0 0 0";
    rows["ROI1-0"] = "5 80 500 1 1 0 0 50 50 100 100";
    rows["ROI1-99"] = "5 80 500 1 1 0 0 50 50 100 100";
    put(rows);
    QList<int> bad;
    auto m = load(&bad);
    EXPECT_EQ(bad, QList<int>{1});
    EXPECT_EQ(m->count[1], 0);
    EXPECT_EQ(m->count[0], 3);

    QList<int> negative;
    exec("update cammer0 set value='-1' where name='detect1'");
    load(&negative);
    EXPECT_EQ(negative, QList<int>{1});

    ASSERT_TRUE(m->SaveToDatabase(db));
    const Rows after = table();
    EXPECT_EQ(after.at("detect1"), "0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(after.count("ROI1-0"), 0u);
    EXPECT_EQ(after.count("ROI1-99"), 0u);
}

TEST_F(ModelStorage, PolygonRows)
{
    QString many = "3 25 100 0 2 0 8097 ";
    for (int i = 0; i < 8097; ++i)
        many += "100 100 ";
    put({
        {"detect0", "4"},
        {"ROI0-0", "7 30 200 1 2 0 0 "},                 // no points
        {"ROI0-1", many},                                // one point too many
        {"ROI0-2", "3 25 100 0 258 0 3 100 100 200 100 150 200 "},   // freehand
        {"ROI0-3", "3 25 100 0 2 0 3 1 1 2000 1 500 900 "},          // off the screen
    });
    auto m = load();
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(m->shapeType[s], CammerSingleton::kRect) << s;
        EXPECT_EQ(m->function[s], 0);
        EXPECT_EQ(m->param1[s], 25);
        EXPECT_EQ(m->param2[s], 100);
        EXPECT_EQ(m->param3[s], 3);
        EXPECT_EQ(m->rect[s].displayRect, QRect(QPoint(50, 50), QPoint(100, 100)));
        EXPECT_EQ(masks[s].size(), cv::Size(51, 51));
    }
    EXPECT_EQ(table().at("ROI0-0"), "7 30 200 1 2 0 0 ");   // the load writes nothing back

    EXPECT_EQ(m->shapeType[2], CammerSingleton::kPolygon);
    EXPECT_TRUE(m->polygon[2].getHand());
    EXPECT_EQ(m->RoiRowValue(2), "3 25 100 0 258 0 3 100 100 200 100 150 200 ");

    EXPECT_EQ(m->polygon[3].displayPoints,
              (QVector<QPoint>{QPoint(3, 3), QPoint(1021, 3), QPoint(500, 765)}));

    // 8096 points is the limit, and such a row survives a round trip
    QString full = "3 25 100 0 2 0 8096 ";
    for (int i = 0; i < 8096; ++i)
        full += QString("%1 %2 ").arg(100 + i % 500).arg(100 + (i * 7) % 600);
    exec(QString("update cammer0 set value='%1' where name='ROI0-1'").arg(full));
    auto big = load();
    EXPECT_EQ(big->polygon[1].Count(), 8096);
    EXPECT_EQ(big->RoiRowValue(1), full);
}

TEST_F(ModelStorage, ClampsAndShortRows)
{
    put({
        {"detect0", "5"},
        {"ROI0-0", "5 80 500 1 1 0 0 1 50 1023 100"},     // x1 1 -> 3, x2 screen width - 1 -> width - 3
        {"ROI0-1", "5 80 500 1 1 7 0 50 50"},             // outN 7 -> 0, y1/x2/y2 missing -> 0 -> 3
        {"ROI0-2", "5 80 abc 1 1 2 0 50 50 100 100"},     // text ends the numbers
        {"ROI0-3", "30 0 0 2 4 0 0 1000 760 6553700"},    // ring at the corner, inner 100, outer 100
        // ROI0-4 missing: default ROI
    });
    auto m = load();
    EXPECT_EQ(m->rect[0].displayRect, QRect(QPoint(3, 50), QPoint(1021, 100)));
    EXPECT_EQ(m->outN[1], 0);
    EXPECT_EQ(m->rect[1].displayRect, QRect(QPoint(50, 50), QPoint(3, 3)));
    EXPECT_TRUE(masks[1].empty());   // inverted rectangle: no usable mask
    EXPECT_EQ(m->param2[2], 0);
    EXPECT_EQ(m->function[2], 0);
    EXPECT_EQ(m->shapeType[2], 0);   // unusable type: shape and mask left alone
    EXPECT_TRUE(masks[2].empty());
    EXPECT_EQ(m->RoiRowValue(2), "5 80 0 0 0 0 ");

    const Circle& ring = m->circle[3];
    EXPECT_EQ(ring.cx, 1000);
    EXPECT_EQ(ring.cy, 760 > 765 ? 765 : 760);
    EXPECT_TRUE(QRect(0, 0, 1024, 768).contains(ring.imageRect));   // radius cut to the frame
    EXPECT_LE(ring.r2, ring.r);
    EXPECT_EQ(masks[3].rows, ring.imageRect.height());

    EXPECT_EQ(m->shapeType[4], CammerSingleton::kRect);
    EXPECT_EQ(m->param1[4], 25);
    EXPECT_EQ(m->rect[4].displayRect, QRect(QPoint(50, 50), QPoint(100, 100)));
}

TEST_F(ModelStorage, SaveFollowsTheCounts)
{
    Rows rows = {{"detect0", "5"}};
    for (int k = 0; k < 5; ++k)
        rows[QString("ROI0-%1").arg(k)] = QString("5 80 500 1 1 0 0 %1 50 100 100").arg(10 + k);
    rows["detect1"] = "100";
    for (int k = 0; k < 100; ++k)
        rows[QString("ROI1-%1").arg(k)] = "5 80 500 1 1 3 0 50 50 100 100";
    put(rows);
    auto m = load();
    EXPECT_EQ(m->outN[0], 3);   // point 1's ROI 0 loaded last

    m->count[0] = 3;
    m->param1[1] = 81;
    m->outN[0] = 2;
    // a ROI added at index 3 of point 2 is inserted
    m->count[2] = 1;
    m->shapeType[200] = CammerSingleton::kRect;
    m->rect[200].displayRect = QRect(QPoint(60, 60), QPoint(90, 90));
    ASSERT_TRUE(m->SaveToDatabase(db));

    const Rows after = table();
    EXPECT_EQ(after.count("ROI0-3"), 0u);
    EXPECT_EQ(after.count("ROI0-4"), 0u);
    EXPECT_EQ(after.at("ROI0-1"), "5 81 500 1 1 3 0 11 50 100 100");   // outN of index 1 from point 1
    EXPECT_EQ(after.at("ROI0-0"), "5 80 500 1 1 2 0 10 50 100 100");
    EXPECT_EQ(after.at("ROI1-0"), "5 80 500 1 1 2 0 50 50 100 100");   // outN shared by index
    EXPECT_EQ(after.at("ROI1-99"), "5 80 500 1 1 3 0 50 50 100 100");  // count 100: nothing deleted
    EXPECT_EQ(after.at("detect0"), "3 0 0 0 0 0 0 0 0");
    EXPECT_EQ(after.at("detect2"), "1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(after.at("ROI2-0"), "0 0 0 0 1 2 0 60 60 90 90");
}

TEST_F(ModelStorage, SaveIsAllOrNothing)
{
    put(kExample);
    auto m = load();
    // The database refuses one row in the middle of the save.
    exec("create trigger refuse before insert on cammer0 when new.name = 'ROI2-0' "
         "begin select raise(abort, 'refused'); end");
    m->count[0] = 1;
    m->count[2] = 1;
    m->shapeType[200] = CammerSingleton::kRect;
    m->rect[200].displayRect = QRect(QPoint(60, 60), QPoint(90, 90));
    const Rows before = table();
    EXPECT_FALSE(m->SaveToDatabase(db));
    EXPECT_EQ(table(), before);

    // The connection is usable afterwards.
    exec("drop trigger refuse");
    EXPECT_TRUE(m->SaveToDatabase(db));
    EXPECT_EQ(table().at("detect0"), "1 1 2 3 4 5 6 7 8");
}

TEST_F(ModelStorage, FailedLoadIsNeverSaved)
{
    // camera 5 has no table: the load fails and a later save writes nothing
    bool ok = true;
    auto m = load(nullptr, &ok, 5);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(m->IsLoaded());
    exec("create table cammer5 (name text, value text)");
    EXPECT_FALSE(m->SaveToDatabase(db));
    EXPECT_TRUE(table("cammer5").empty());

    // a closed database fails the same way
    auto loaded = load();
    ASSERT_TRUE(loaded->IsLoaded());
    db.close();
    CammerSingleton other(0);
    EXPECT_FALSE(other.LoadFromDatabase(db, screen, 1.0f, 1.0f, nullptr));
    EXPECT_FALSE(other.SaveToDatabase(db));
    EXPECT_FALSE(loaded->SaveToDatabase(db));
    ASSERT_TRUE(db.open());
}

TEST_F(ModelStorage, SaveWhileAnotherQueryIsOpen)
{
    put(kExample);
    auto m = load();
    // The parameter storage leaves its query on a result row.
    QSqlQuery pending(db);
    ASSERT_TRUE(pending.exec("select value from cammer0 where name='detect0'"));
    ASSERT_TRUE(pending.next());
    m->param1[0] = 99;
    EXPECT_TRUE(m->SaveToDatabase(db));
    pending.finish();
    EXPECT_EQ(table().at("ROI0-0"), "5 99 500 1 1 0 0 50 50 100 100");
}

TEST_F(ModelStorage, WholeRecordCopyAndCompare)
{
    put(kExample);
    auto active = load();
    auto edit = std::make_unique<CammerSingleton>(0);
    EXPECT_FALSE(*edit == *active);
    *edit = *active;
    EXPECT_TRUE(*edit == *active);
    EXPECT_FALSE(edit->IsLoaded());   // the copy target keeps its own load state

    edit->polygon[2].displayPoints[1] = QPoint(21, 10);
    EXPECT_FALSE(*edit == *active);
    EXPECT_EQ(active->polygon[2].displayPoints[1], QPoint(20, 10));
    edit->polygon[2].displayPoints[1] = QPoint(20, 10);
    edit->reserved[3] = 1;   // slots and fields beyond the counts count too
    EXPECT_FALSE(*edit == *active);
    edit->reserved[3] = 0;
    edit->param1[799] = 1;
    EXPECT_FALSE(*edit == *active);

    // copying back onto the loaded record keeps it saveable
    *active = *edit;
    EXPECT_TRUE(active->IsLoaded());
    EXPECT_TRUE(active->SaveToDatabase(db));

    // The record stores polygons by their real point count.
    EXPECT_LT(sizeof(CammerSingleton), 512u * 1024u);
}

// The model on the program's connection "dbIn" tells of a bad ROI count through its warn hook
// (text 0 in the language column handed in), once per detection point, and opens no box of its
// own; without a hook it only logs.
TEST(ModelWarnHook, BadCountsGoToTheHookOncePerPoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved[2] = {gaLanStr[0][1], gaLanStr[0][3]};
    gaLanStr[0][1] = "Camera parameter file error!";
    gaLanStr[0][3] = "カメラパラメータファイルエラー!";
    OpenBadCountParamDb(dir.filePath("PARAM.db"));
    QStringList told;
    CammerSingleton::warn = [&told](const QString& text) { told << text; };
    cv::Mat masks[CammerSingleton::kSlots];
    const QSize screen(1024, 768);
    for (int language : {1, 3}) {
        told.clear();
        CammerSingleton model(3);
        model.LoadDatafromFile(screen, 1.0f, 1.0f, masks, language);
        EXPECT_EQ(model.count[1], 0);
        EXPECT_EQ(model.count[4], 0);
        EXPECT_EQ(told, (QStringList{gaLanStr[0][language], gaLanStr[0][language]})) << "language " << language;
    }

    told.clear();
    CammerSingleton::warn = nullptr;
    {
        CammerSingleton model(3);
        model.LoadDatafromFile(screen, 1.0f, 1.0f, masks, 1);
        EXPECT_EQ(model.count[1], 0);
    }
    EXPECT_TRUE(told.isEmpty());
    gaLanStr[0][1] = saved[0];
    gaLanStr[0][3] = saved[1];
    QSqlDatabase::database("dbIn").close();
    QSqlDatabase::removeDatabase("dbIn");
}
