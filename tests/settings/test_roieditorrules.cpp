// Decisions of the ROI editor without a widget: the detection point it opens on for every
// machine setting, point roles and names, the browsing steps, the next NG camera and which
// template files "Add As Temp" replaces and re-sampling deletes.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "settings/roieditorrules.h"
#include "testmain.h"
#include "testsupport.h"

namespace {

TEST(RoiEditorRules, OpeningPointFollowsTheMachineSettings)
{
    const struct {
        int type, mould, same, inUse;
        std::array<int, 4> points; // for a current point 0..3
    } cases[] = {
        {0, 0, 0, 0, {1, 1, 0, 0}},
        {0, 0, 0, 1, {0, 1, 0, 0}},
        {0, 0, 1, 0, {1, 1, 0, 0}},
        {0, 0, 1, 1, {0, 0, 0, 0}},
        {1, 0, 0, 0, {1, 1, 1, 1}},
        {2, 0, 1, 1, {0, 1, 0, 1}},
        {1, 1, 0, 0, {3, 3, 3, 3}},
        {1, 1, 0, 1, {2, 2, 2, 3}},
        {2, 1, 1, 1, {2, 2, 2, 2}},
        {1, 2, 0, 0, {1, 1, 3, 3}},
        {1, 2, 0, 1, {0, 1, 2, 3}},
        {2, 2, 1, 0, {1, 1, 1, 1}},
        {1, 2, 1, 1, {0, 1, 0, 1}},
        {5, 0, 0, 0, {0, 1, 2, 3}}, // another type keeps the point
    };
    for (const auto& c : cases) {
        WizardPara p;
        p.machineType = c.type;
        p.moldSelect = c.mould;
        p.sameParam = c.same;
        p.detectOn[0] = c.inUse;
        const int points = c.type == 0 ? 2 : 4;
        for (int cur = 0; cur < 4; ++cur) {
            // On machine type 0 points 2 and 3 do not exist: the result falls back to 0.
            const int expected = c.points[size_t(cur)] >= points ? 0 : c.points[size_t(cur)];
            EXPECT_EQ(RoiEditorRules::OpeningPoint(p, cur, points), expected)
                << "type " << c.type << " mould " << c.mould << " same " << c.same << " in use " << c.inUse
                << " current " << cur;
        }
    }
}

TEST(RoiEditorRules, RolesStagesAndNames)
{
    EXPECT_TRUE(RoiEditorRules::IsProductPoint(0, 0));
    EXPECT_FALSE(RoiEditorRules::IsProductPoint(0, 1));
    EXPECT_FALSE(RoiEditorRules::IsProductPoint(0, 2));
    EXPECT_TRUE(RoiEditorRules::IsProductPoint(1, 2));
    EXPECT_FALSE(RoiEditorRules::IsProductPoint(2, 3));
    EXPECT_EQ(RoiEditorRules::Stage(0, 1), 1);
    EXPECT_EQ(RoiEditorRules::Stage(1, 3), 1);
    EXPECT_EQ(RoiEditorRules::Stage(2, 2), 0);
    EXPECT_EQ(RoiEditorRules::PointName(0, 0), "Prod");
    EXPECT_EQ(RoiEditorRules::PointName(0, 1), "Mold");
    EXPECT_EQ(RoiEditorRules::PointName(1, 3), "Right mold");
    EXPECT_EQ(RoiEditorRules::PointName(2, 0), "Left prod");
    EXPECT_TRUE(RoiEditorRules::PointName(0, 2).isEmpty());
}

TEST(RoiEditorRules, BrowsingWrapsAroundAndSkipsUnusedSlots)
{
    EXPECT_EQ(RoiEditorRules::Step(0, 3, false), 2);
    EXPECT_EQ(RoiEditorRules::Step(2, 3, true), 0);
    EXPECT_EQ(RoiEditorRules::Step(1, 3, true), 2);
    EXPECT_EQ(RoiEditorRules::Step(1, 3, false), 0);
    EXPECT_EQ(RoiEditorRules::Step(0, 0, true), 0);
    // An index beyond a shrunken list restarts inside it.
    EXPECT_EQ(RoiEditorRules::Step(7, 3, true), 0);
    EXPECT_EQ(RoiEditorRules::Step(7, 3, false), 2);

    const bool used[5] = {true, false, true, false, true};
    auto inUse = [&](int s) { return used[s]; };
    EXPECT_EQ(RoiEditorRules::StepToUsed(0, 5, true, inUse), 2);
    EXPECT_EQ(RoiEditorRules::StepToUsed(2, 5, true, inUse), 4);
    EXPECT_EQ(RoiEditorRules::StepToUsed(4, 5, true, inUse), 0);
    EXPECT_EQ(RoiEditorRules::StepToUsed(0, 5, false, inUse), 4);
    EXPECT_EQ(RoiEditorRules::StepToUsed(2, 5, false, inUse), 0);
    // Nothing in use: the search ends and the index stays.
    EXPECT_EQ(RoiEditorRules::StepToUsed(3, 5, true, [](int) { return false; }), 3);
}

TEST(RoiEditorRules, NextNgCameraFromTheCurrentOne)
{
    const bool ng[4] = {false, true, false, true};
    auto isNg = [&](int c) { return ng[c]; };
    EXPECT_EQ(RoiEditorRules::NextNgCamera(1, 4, isNg), 1);
    EXPECT_EQ(RoiEditorRules::NextNgCamera(2, 4, isNg), 3);
    EXPECT_EQ(RoiEditorRules::NextNgCamera(0, 4, isNg), 1);
    EXPECT_EQ(RoiEditorRules::NextNgCamera(2, 4, [](int) { return false; }), 2);
}

// Template files with modification times in the given order (oldest first).
QFileInfoList writeTemplates(const ScratchDir& dir, const QStringList& oldestFirst)
{
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    int minute = 0;
    for (const QString& name : oldestFirst) {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM");
        f.flush();  // written before the time is set, so closing changes nothing
        EXPECT_TRUE(f.setFileTime(base.addSecs(60 * minute++), QFileDevice::FileModificationTime));
    }
    return QDir(dir.path()).entryInfoList({"template*.bmp"}, QDir::Files, QDir::Time | QDir::Reversed);
}

TEST(RoiEditorRules, ReplacedTemplateIsTheOldestButTheBaseOne)
{
    const struct {
        QStringList files; // oldest first
        int tempNum;
        int slot;
        const char* removed;
    } cases[] = {
        {{"template0.bmp", "template3.bmp", "template1.bmp", "template4.bmp", "template2.bmp"}, 5, 3, ""},
        {{"template2.bmp", "template0.bmp", "template1.bmp"}, 3, 2, ""},
        // A file from a larger template number: deleted, its slot the last one.
        {{"template0.bmp", "template7.bmp", "template1.bmp"}, 3, 2, "template7.bmp"},
        // Only the base template left on disk: the last slot, nothing deleted.
        {{"template0.bmp"}, 4, 3, ""},
        // A name that carries no template number is never taken.
        {{"templateX.bmp", "template0.bmp", "template1.bmp"}, 2, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        ScratchDir dir;
        const QFileInfoList list = writeTemplates(dir, c.files);
        QString removed;
        EXPECT_EQ(RoiEditorRules::ReplacementSlot(list, c.tempNum, &removed), c.slot);
        EXPECT_EQ(QFileInfo(removed).fileName(), QString(c.removed));
    }
}

TEST(RoiEditorRules, ResamplingKeepsOnlyTheBaseTemplate)
{
    ScratchDir dir;
    for (const char* name : {"template0.bmp", "template1.bmp", "template10.bmp", "template2.bmp", "ignorepoint.bmp"})
        ASSERT_TRUE(writeFile(dir.file(name), "BM"));
    const QStringList files = RoiEditorRules::FilesToDeleteOnResample(
        QDir(dir.path()).entryInfoList({"template*"}, QDir::Files, QDir::Name));
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    EXPECT_EQ(names, (QStringList{"template1.bmp", "template10.bmp", "template2.bmp"}));
    EXPECT_EQ(RoiEditorRules::TemplateNumber("template12.bmp"), 12);
    EXPECT_EQ(RoiEditorRules::TemplateNumber("template.bmp"), -1);
    EXPECT_EQ(RoiEditorRules::TemplateNumber("template1.bmp.tmp"), -1);
}

} // namespace

int main(int argc, char** argv)
{
    gLan = 1;
    return runProgramTests<QCoreApplication>(argc, argv);
}
