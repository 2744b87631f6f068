// The operation-record entries of a committed ROI edit, computed from an active and an editing
// model without any widget: added, deleted and changed ROIs, the phrases of the changed values,
// the names of shapes, functions and points, and when the positioning models are rebuilt.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>

#include "app/main.h"
#include "app/texttable.h"
#include "settings/roicommitrecords.h"
#include "testmain.h"
#include "vision/cammersingleton.h"

namespace {

QString t(int id)
{
    return gaLanStr[id][gLan];
}

// ROI k of point g: a rectangle at x .. x + 40 with the given function and parameters.
void setRect(CammerSingleton& m, int g, int k, int x, int function, int p1 = 10, int p2 = 20, int p3 = 30)
{
    const int s = g * 100 + k;
    m.shapeType[s] = CammerSingleton::kRect;
    m.rect[s].displayRect = QRect(QPoint(x, 50), QPoint(x + 40, 90));
    m.rect[s].setShowA(2.0f, 2.0f);
    m.rect[s].setImageRect(QSize(gShowW, gShowH));
    m.function[s] = function;
    m.param1[s] = p1;
    m.param2[s] = p2;
    m.param3[s] = p3;
    if (m.count[g] <= k)
        m.count[g] = k + 1;
}

struct Models
{
    Models()
    {
        for (int g = 0; g < 8; ++g)
            active->count[g] = 0;
        setRect(*active, 0, 0, 100, 0);
        setRect(*active, 0, 1, 200, 1, 5, 900, (40 << 8) | 200);
        *edit = *active;
    }
    std::unique_ptr<CammerSingleton> active{new CammerSingleton(0)};
    std::unique_ptr<CammerSingleton> edit{new CammerSingleton(0)};
};

QString prefix(int camera, int nameId)
{
    return t(73).arg(QString::number(camera), t(nameId));
}

struct Case
{
    const char* name;
    std::function<void(CammerSingleton& active, CammerSingleton& edit)> change;
    QStringList (*expected)();
    bool retrain;
    int machineType = 0;
};

const Case kCases[] = {
    {"moving the defect rectangle",
     [](CammerSingleton&, CammerSingleton& e) { setRect(e, 0, 0, 130, 0); },
     [] {
         return QStringList{prefix(1, 263)
                            + t(99).arg(t(74), "1", t(84), t(97).arg(QString(), QString(), QString()), t(98))};
     },
     false},
    {"sensitivity 10 to 20",
     [](CammerSingleton&, CammerSingleton& e) { e.param1[0] = 20; },
     [] {
         return QStringList{prefix(1, 263)
                            + t(99).arg(t(74), "1", t(84), t(97).arg(t(94).arg("10", "20"), QString(), QString()),
                                        QString())};
     },
     false},
    {"grey levels and area of a spot ROI",
     [](CammerSingleton&, CammerSingleton& e) {
         e.param3[1] = (50 << 8) | 200;
         e.param2[1] = 800;
     },
     [] {
         return QStringList{prefix(1, 263)
                            + t(99).arg(t(74), "2", t(84),
                                        t(89).arg(t(85).arg("40", "50"), QString(), QString(), t(88).arg("900", "800")),
                                        QString())};
     },
     false},
    {"a third ROI added",
     [](CammerSingleton&, CammerSingleton& e) { setRect(e, 0, 2, 300, 3, 2, 3, 60); },
     [] { return QStringList{prefix(1, 263) + t(80).arg(t(74), "3", t(79).arg("2", "3", "60"))}; },
     true},
    {"the second ROI deleted",
     [](CammerSingleton&, CammerSingleton& e) { e.count[0] = 1; },
     [] { return QStringList{prefix(1, 263) + t(81).arg(t(74), "2", t(15))}; },
     false},
    {"deleting the first of two: the second moves into its slot",
     [](CammerSingleton& a, CammerSingleton& e) {
         const int s = 0, n = 1;
         e.rect[s] = a.rect[n];
         e.function[s] = a.function[n];
         e.param1[s] = a.param1[n];
         e.param2[s] = a.param2[n];
         e.param3[s] = a.param3[n];
         e.count[0] = 1;
     },
     [] {
         return QStringList{
             prefix(1, 263)
                 + t(99).arg(t(74), "1", t(82) + t(25) + t(83),
                             t(89).arg(t(85).arg("0", "40"), t(86).arg("30", "200"), t(87).arg("10", "5"),
                                       t(88).arg("20", "900")),
                             t(98)),
             prefix(1, 263) + t(81).arg(t(74), "2", t(15))};
     },
     false},
    {"angle correction becomes an ignore area in place",
     [](CammerSingleton& a, CammerSingleton& e) {
         a.function[0] = 10;
         e.function[0] = 2;
     },
     [] { return QStringList{}; },
     true},
    {"angle correction becomes an ignore area and moves",
     [](CammerSingleton& a, CammerSingleton& e) {
         a.function[0] = 10;
         setRect(e, 0, 0, 150, 2);
     },
     [] { return QStringList{prefix(1, 263) + t(99).arg(t(74), "1", t(82) + t(583) + t(83), t(17), t(98))}; },
     true},
    {"an unchanged positioning ROI rebuilds the models of any change",
     [](CammerSingleton& a, CammerSingleton& e) {
         setRect(a, 1, 0, 100, 3);
         setRect(e, 1, 0, 100, 3);
         e.param2[100] = 99;
     },
     [] {
         return QStringList{prefix(1, 264)
                            + t(99).arg(t(74), "1", t(84), t(93).arg(QString(), t(91).arg("20", "99"), QString()),
                                        QString())};
     },
     true},
    {"a moved angle-correction ROI rebuilds its model",
     [](CammerSingleton& a, CammerSingleton& e) {
         setRect(a, 1, 0, 100, 10);
         setRect(e, 1, 0, 120, 10);
     },
     [] { return QStringList{prefix(1, 264) + t(99).arg(t(74), "1", t(84), t(583), t(98))}; },
     true},
    {"a selection mark is no change",
     [](CammerSingleton&, CammerSingleton& e) {
         e.rect[0].SetSelected(true);
         e.rect[0].activeHandle = 3;
     },
     [] { return QStringList{}; },
     false},
    {"two-stage machine: the right mould point by its name",
     [](CammerSingleton&, CammerSingleton& e) { setRect(e, 3, 0, 100, 2); },
     [] { return QStringList{prefix(1, 375) + t(80).arg(t(74), "1", t(17))}; },
     false,
     1},
};

TEST(RoiCommitRecords, EntriesOfEveryKindOfChange)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Models m;
        c.change(*m.active, *m.edit);
        const RoiCommitRecords::Result r =
            RoiCommitRecords::Compare(0, *m.active, *m.edit, c.machineType == 0 ? 2 : 4, c.machineType);
        EXPECT_EQ(r.entries, c.expected());
        EXPECT_EQ(r.retrainShapes, c.retrain);
    }
}

TEST(RoiCommitRecords, OnlyThePointsInUseAreCompared)
{
    Models m;
    setRect(*m.edit, 2, 0, 100, 0);
    EXPECT_TRUE(RoiCommitRecords::Compare(0, *m.active, *m.edit, 2, 0).entries.isEmpty());
    EXPECT_EQ(RoiCommitRecords::Compare(0, *m.active, *m.edit, 4, 1).entries.size(), 1);
}

TEST(RoiCommitRecords, NamesOfShapesAndFunctions)
{
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kRect), t(74));
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kRing), t(75));
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kPolygon), t(76));
    EXPECT_EQ(RoiCommitRecords::ShapeName(7), t(76));
    const int functions[] = {0, 1, 2, 3, 7, 8, 10};
    const int names[] = {25, 15, 17, 21, 521, 626, 583};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(RoiCommitRecords::FunctionName(functions[i]), t(names[i]));
    for (int f : {4, 5, 6, 9})
        EXPECT_TRUE(RoiCommitRecords::FunctionName(f).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    gLan = 1;
    return runProgramTests<QCoreApplication>(argc, argv);
}
