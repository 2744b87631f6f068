// The operation-record entries of a committed ROI edit, computed from an active and an editing
// model without any widget: added, deleted and changed ROIs, the phrases of the changed values,
// the names of shapes, functions and points, and when the positioning models are rebuilt.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>

#include "app/globals.h"
#include "app/texttable.h"
#include "settings/roicommitrecords.h"
#include "testmain.h"
#include "vision/cammersingleton.h"

namespace {

// Reads gLan at each call, so an expected text follows the language in force when it is built, not
// when the test data was defined.
QString t(int id)
{
    return gaLanStr[id][gLan];
}

// ROI k of point g: a rectangle at x .. x + 40 with the given function and parameters.
void setRect(CammerSingleton& m, int g, int k, int x, int function, int p1 = 10, int p2 = 20, int p3 = 30)
{
    // Each point has a block of 100 slots: ROI 0 of point 1 is slot 100, ROI 1 of point 0 is slot
    // 1.
    const int s = g * 100 + k;
    m.shapeType[s] = CammerSingleton::kRect;
    // QRect built from two points includes both corners, so the rectangle is 41 pixels wide and 41
    // high.
    m.rect[s].displayRect = QRect(QPoint(x, 50), QPoint(x + 40, 90));
    m.rect[s].setShowA(2.0f, 2.0f);
    m.rect[s].setImageRect(QSize(gShowW, gShowH));
    m.function[s] = function;
    m.param1[s] = p1;
    m.param2[s] = p2;
    m.param3[s] = p3;
    // The count is only raised, never lowered, so rewriting ROI 0 of a point with two ROIs keeps
    // both. A caller that wants fewer sets count itself.
    if (m.count[g] <= k)
        m.count[g] = k + 1;
}

// Both models start equal, with two rectangles on point 0 and none elsewhere, so whatever Compare
// reports comes from the change a test makes afterwards.
struct Models
{
    Models()
    {
        // The counts must be zeroed before setRect, which only raises them.
        for (int g = 0; g < 8; ++g)
            active->count[g] = 0;
        setRect(*active, 0, 0, 100, 0);
        // param3 of this function 1 ROI packs two grey levels: 200 in the low byte and 40 in the
        // next, together 10440.
        setRect(*active, 0, 1, 200, 1, 5, 900, (40 << 8) | 200);
        *edit = *active;
    }
    std::unique_ptr<CammerSingleton> active{new CammerSingleton(0)};
    std::unique_ptr<CammerSingleton> edit{new CammerSingleton(0)};
};

// The camera number here counts from 1, while Compare takes it from 0: camera 0 is written as "1".
QString prefix(int camera, int nameId)
{
    return t(73).arg(QString::number(camera), t(nameId));
}

struct Case
{
    const char* name;
    // Receives both models, because some cases need another starting state in the active one as
    // well.
    std::function<void(CammerSingleton& active, CammerSingleton& edit)> change;
    // A function rather than a finished list: kCases is initialised before main sets gLan, so the
    // texts may be built only when the test runs.
    QStringList (*expected)();
    bool retrain;
    // 0 makes the test compare two points, any other value four.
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
         // Values that did not change leave their placeholder empty; here only param1 differs.
         return QStringList{prefix(1, 263)
                            + t(99).arg(t(74), "1", t(84), t(97).arg(t(94).arg("10", "20"), QString(), QString()),
                                        QString())};
     },
     false},
    {"grey levels and area of a spot ROI",
     [](CammerSingleton&, CammerSingleton& e) {
         // Only the high byte moves, from 40 to 50. The low byte stays 200, so the minimum grey
         // phrase is empty in the expected text.
         e.param3[1] = (50 << 8) | 200;
         e.param2[1] = 800;
     },
     [] {
         return QStringList{prefix(1, 263)
                            + t(99).arg(t(74), "2", t(84),
                                        t(89).arg(QString(), t(86).arg("40", "50"), QString(), t(88).arg("900", "800")),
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
         // The shape type needs no copy, since both slots hold rectangles. Lowering the count to 1
         // then drops the old second slot.
         const int s = 0, n = 1;
         e.rect[s] = a.rect[n];
         e.function[s] = a.function[n];
         e.param1[s] = a.param1[n];
         e.param2[s] = a.param2[n];
         e.param3[s] = a.param3[n];
         e.count[0] = 1;
     },
     [] {
         // ROIs are compared slot by slot, so the shift reads as a change of ROI 1 and a deletion
         // of ROI 2. The old values 10, 20, 30 are read by the new function's layout: 30 has low
         // byte 30 and high byte 0, giving minimum grey 30 to 200, maximum grey 0 to 40, minimum
         // area 10 to 5 and maximum area 20 to 900.
         return QStringList{
             prefix(1, 263)
                 + t(99).arg(t(74), "1", t(82) + t(25) + t(83),
                             t(89).arg(t(85).arg("30", "200"), t(86).arg("0", "40"), t(87).arg("10", "5"),
                                       t(88).arg("20", "900")),
                             t(98)),
             prefix(1, 263) + t(81).arg(t(74), "2", t(15))};
     },
     false},
    {"angle correction becomes an ignore area in place",
     [](CammerSingleton& a, CammerSingleton& e) {
         // The new function alone makes no entry, yet a rebuild is expected, because the active
         // model held an angle-correction ROI.
         a.function[0] = 10;
         e.function[0] = 2;
     },
     [] { return QStringList{}; },
     true},
    {"angle correction becomes an ignore area and moves",
     [](CammerSingleton& a, CammerSingleton& e) {
         // The active ROI stays at x = 100 and the edited one goes to 150. With the move there is
         // an entry, and it names the old and the new function.
         a.function[0] = 10;
         setRect(e, 0, 0, 150, 2);
     },
     [] { return QStringList{prefix(1, 263) + t(99).arg(t(74), "1", t(82) + t(583) + t(83), t(17), t(98))}; },
     true},
    {"an unchanged positioning ROI rebuilds the models of any change",
     [](CammerSingleton& a, CammerSingleton& e) {
         // Point 1 is empty in Models, so both sides get the same function 3 ROI in slot 100; then
         // only its param2 differs, 20 against 99.
         setRect(a, 1, 0, 100, 3);
         setRect(e, 1, 0, 100, 3);
         e.param2[100] = 99;
     },
     [] {
         return QStringList{prefix(1, 264)
                            + t(99).arg(t(74), "1", t(84), t(93).arg(QString(), t(90).arg("20", "99"), QString()),
                                        QString())};
     },
     true},
    {"a moved angle-correction ROI rebuilds its model",
     [](CammerSingleton& a, CammerSingleton& e) {
         // The parameters are equal on both sides and only x differs, so the entry carries the
         // function's name and the move phrase without values.
         setRect(a, 1, 0, 100, 10);
         setRect(e, 1, 0, 120, 10);
     },
     [] { return QStringList{prefix(1, 264) + t(99).arg(t(74), "1", t(84), t(583), t(98))}; },
     true},
    {"a selection mark is no change",
     [](CammerSingleton&, CammerSingleton& e) {
         // Selection and the active handle are state of the editing view; Compare must leave them
         // out, or touching an ROI would be recorded as a change.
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
        // Built anew for each case, because the changes write into both models.
        Models m;
        c.change(*m.active, *m.edit);
        // With two points only slots 0 to 199 can matter. The last case draws on point 3, slot
        // 300, so it needs machine type 1 and its four points.
        const RoiCommitRecords::Result r =
            RoiCommitRecords::Compare(0, *m.active, *m.edit, c.machineType == 0 ? 2 : 4, c.machineType);
        EXPECT_EQ(r.entries, c.expected());
        EXPECT_EQ(r.retrainShapes, c.retrain);
    }
}

// What the record says of each function's values, as an operator reads it in Chinese and in
// English: every value under the name the ROI parameter panel gives it (a defect ROI's area is
// param2 and its filter size param3; a spot ROI's "Min Gray" is bits 0..7 of param3 and its
// "Max Gray" bits 8..15), for an added ROI and for a changed one.
TEST(RoiCommitRecords, RecordTextsNameEachValue)
{
    struct Values
    {
        int p1, p2, p3;
    };
    struct Row
    {
        int function;
        Values stored;  // an added ROI
        // A null addedEn skips the check of the added ROI. An empty string is different: an entry
        // is expected, with no text for its values.
        const char* addedZh;
        const char* addedEn;
        Values changed;  // the same ROI afterwards, changed
        // A null changedEn means that changed values alone must give no entry at all.
        const char* changedZh;
        const char* changedEn;
    };
    // Texts are compared character for character, punctuation included. Rows with null added texts
    // repeat a function with a single changed value, to show that the unchanged ones are left out.
    const Row rows[] = {
        {0, {45, 100, 3}, "缺陷检测，灵敏度为45，过滤尺寸为3，报警面积为100",
         "Defect Detection,the sensitivity is 45,, the filter size is 3, the alarm area is 100", {50, 200, 5},
         "缺陷检测，灵敏度从45改为50，面积从100改为200，最小尺寸从3改为5",
         "Defect detection, Changing the sensitivity  from 45 to 50, Changing the area  from 100 to 200, "
         "Changing the minimun size from 3 to 5"},
        {0, {45, 100, 3}, nullptr, nullptr, {45, 100, 7}, "缺陷检测，最小尺寸从3改为7",
         "Defect detection, Changing the minimun size from 3 to 7"},
        // A new spot ROI: grey 0..50 (12800), area 80..500.
        {1, {80, 500, 12800}, "斑点检测，最小灰度为0，最大灰度为50，最小面积为80，最大面积为500",
         "Spot Detection, the minimum gradation is 0,the maximum gradation is 50, the minimum area is 80,the "
         "maximum area is 500",
         {90, 600, (60 << 8) | 10},
         "斑点检测，最小灰度从0改为10，最大灰度从50改为60，最小面积从80改为90，最大面积从500改为600",
         "Spot detection , Changing the minimum gradation from 0 to 10，Changing the maximum gradation from 50 to "
         "60，Changing the minimum area from 80 to 90, Changing the maximum area from 500 to 600"},
        {1, {80, 500, 12800}, nullptr, nullptr, {80, 500, (50 << 8) | 20}, "斑点检测，最小灰度从0改为20",
         "Spot detection , Changing the minimum gradation from 0 to 20"},
        {2, {0, 0, 30}, "忽略区域", "Ignore Area", {1, 2, 3}, nullptr, nullptr},
        {3, {10, 0, 1}, "目标定位，搜索速度为10，定位精度为0，最低匹配为1",
         "Target Position,the search speed is 10, the positioning accuracy is 0, the least match is 1", {20, 3, 4},
         "目标定位，搜索速度从10改为20，定位精度从0改为3，最低匹配从1改为4",
         "Target positioning , Changing the search speed from 10 to 20, Changing the positioning accuracy from 0 "
         "to 3, Changing the least match from 1 to 4"},
        {3, {10, 0, 1}, nullptr, nullptr, {10, 5, 1}, "目标定位，定位精度从0改为5",
         "Target positioning , Changing the positioning accuracy from 0 to 5"},
        {4, {50, 100, 0}, "", "", {60, 100, 0}, nullptr, nullptr},
        {5, {200, 100, 0}, "", "", {210, 100, 0}, nullptr, nullptr},
        {6, {80, 0, 0}, "", "", {90, 0, 0}, nullptr, nullptr},
        {7, {128, 6553601, 1}, "", "", {100, 6553601, 1}, nullptr, nullptr},
        {8, {128, 6553601, 1}, "", "", {100, 6553601, 1}, nullptr, nullptr},
        {10, {1, 1, 1}, "角度校正", "Angle correction", {2, 1, 1}, nullptr, nullptr},
    };
    // The loop holds only EXPECT checks, so a failure does not leave it early and gLan is put back
    // after it.
    for (int language : {0, 1}) {
        gLan = language;
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", function " << row.function << " stored "
                                            << row.stored.p1 << " " << row.stored.p2 << " " << row.stored.p3);
            Models m;
            // Slot 1 keeps its data in the active model but is no longer counted, so the edited
            // slot 1 reads as an added ROI.
            m.active->count[0] = 1;
            setRect(*m.edit, 0, 1, 200, row.function, row.stored.p1, row.stored.p2, row.stored.p3);
            m.edit->count[0] = 2;
            if (row.addedEn) {
                const QStringList added = RoiCommitRecords::Compare(0, *m.active, *m.edit, 2, 0).entries;
                const QString values = QString::fromUtf8(language == 0 ? row.addedZh : row.addedEn);
                EXPECT_EQ(added, QStringList{prefix(1, 263) + t(80).arg(t(74), "2", values)});
            }
            // Changed in place: the values alone make an entry for the functions whose values the
            // record names; for the others only a move does.
            *m.active = *m.edit;
            // Only the three parameters differ from here on. The rectangle is the same on both
            // sides, so the move phrase in the expected entry is empty.
            m.edit->param1[1] = row.changed.p1;
            m.edit->param2[1] = row.changed.p2;
            m.edit->param3[1] = row.changed.p3;
            const QStringList changed = RoiCommitRecords::Compare(0, *m.active, *m.edit, 2, 0).entries;
            if (!row.changedEn) {
                EXPECT_TRUE(changed.isEmpty()) << qPrintable(changed.join(" | "));
                continue;
            }
            const QString values = QString::fromUtf8(language == 0 ? row.changedZh : row.changedEn);
            EXPECT_EQ(changed, QStringList{prefix(1, 263) + t(99).arg(t(74), "2", t(84), values, QString())});
        }
    }
    // Back to the language main chose, which the other tests expect.
    gLan = 1;
}

TEST(RoiCommitRecords, OnlyThePointsInUseAreCompared)
{
    Models m;
    // The ROI is on point 2, outside the first two points and inside the first four, so the same
    // models give no entry and then one.
    setRect(*m.edit, 2, 0, 100, 0);
    EXPECT_TRUE(RoiCommitRecords::Compare(0, *m.active, *m.edit, 2, 0).entries.isEmpty());
    EXPECT_EQ(RoiCommitRecords::Compare(0, *m.active, *m.edit, 4, 1).entries.size(), 1);
}

TEST(RoiCommitRecords, NamesOfShapesAndFunctions)
{
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kRect), t(74));
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kRing), t(75));
    EXPECT_EQ(RoiCommitRecords::ShapeName(CammerSingleton::kPolygon), t(76));
    // A shape type outside the known ones takes the polygon's name.
    EXPECT_EQ(RoiCommitRecords::ShapeName(7), t(76));
    // The two arrays run in parallel: function 10, for instance, has text 583.
    const int functions[] = {0, 1, 2, 3, 7, 8, 10};
    const int names[] = {25, 15, 17, 21, 521, 626, 583};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(RoiCommitRecords::FunctionName(functions[i]), t(names[i]));
    // These functions have no name, and their added entries in the table above carry no value text
    // either.
    for (int f : {4, 5, 6, 9})
        EXPECT_TRUE(RoiCommitRecords::FunctionName(f).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the tests run, since every expected text is looked up through gLan.
    gLan = 1;
    return runProgramTests<QCoreApplication>(argc, argv);
}
