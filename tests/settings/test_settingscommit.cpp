// What Confirm of the settings window decides without its widgets: the change list of the
// operation record, the comparisons, the region-model plan, the password limit and the field
// table the pages are built from.

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "settings/settingscommit.h"
#include "settings/settingsfields.h"

#include <QCoreApplication>
#include <QSet>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace SettingsCommit;

namespace {

// The fixture needs neither window nor widget: the tests work on WizardPara records and on the
// global text table. It fills that table and fixes the language before each test, because the
// expected record texts are put together from the same table.
class SettingsCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The static local runs FillTextTable once per process, at the first SetUp; later tests
        // reuse its result. The language is a global, so it is set again for each test.
        static const int filled = FillTextTable();
        ASSERT_GT(filled, 600);
        gLan = 1;
    }
    // Reads the column of the current gLan at the moment of the call, so it must not be used
    // before SetUp has filled the table.
    static QString text(int id) { return gaLanStr[id][gLan]; }
};

TEST_F(SettingsCommitTest, RecordTextListsEachChangeInItsFormat)
{
    // Each entry is the whole text expected after the heading text(235), so an extra or missing
    // entry fails as well. An empty entry means that the change leaves the heading alone.
    const struct {
        const char* what;
        std::function<void(WizardPara&)> change;
        QString entry;
    } cases[] = {
        {"product delay", [](WizardPara& p) { p.trigInDelay[0] = 20; },
         ", The time delay for detection Prodis changed from 15 to 20"},
        {"mould delay", [](WizardPara& p) { p.trigInDelay[1] = 3; },
         ", The time delay for detection Moldis changed from 10 to 3"},
        {"re-detect", [](WizardPara& p) { p.reMoldTimes = 4; },
         ", The automatic redetecting times for detection Mold is changed from 0 to 4"},
        {"value", [](WizardPara& p) { p.filterSize = 5; }, ", filter Size is changed from 3 to 5"},
        {"switch on", [](WizardPara& p) { p.semiAuto = 1; }, ", Semiauto is changed to active"},
        {"motion on is 0", [](WizardPara& p) { p.motionCorrect = 0; }, ", Motion correcte is changed to active"},
        {"camera 3 gain", [](WizardPara& p) { p.adjustPlus[2] = 40; },
         ", The gain of camera 3 is changed from 32 to 40"},
        {"camera 8 gamma", [](WizardPara& p) { p.gamma[7] = 90; },
         ", the Gamma of camera 8 is changed from 70 to 90"},
        {"serial port", [](WizardPara& p) { p.comPort = 2; }, ", IO Port is changed from 0 to 2"},
        {"mould selection", [](WizardPara& p) { p.moldSelect = 2; }, ", Mold selection is changed from 0 to 2"},
        {"clamp on stop", [](WizardPara& p) { p.stopClampOnStop = 1; },
         ", Stop clamping when stopping detection is changed to Prohibit to clamp"},
        {"clamp off", [](WizardPara& p) { p.stopClampOnStop = 0; }, QString()},
        {"password", [](WizardPara& p) { p.setPasswordText("9999"); }, ", the password has been modified"},
        {"no entry for the machine type", [](WizardPara& p) { p.machineTypeSet = 2; }, QString()},
        {"no entry for the mirrors or statistics", [](WizardPara& p) {
             p.hMirror[0] = 1;
             p.useStatistics = 1;
         }, QString()},
    };
    // The starting values supply the "from" part of the entries, such as 15 in "from 15 to 20".
    // motionCorrect starts at -1 because its case sets 0, which counts as active; starting at 0
    // there would be no change to report.
    WizardPara live;
    live.trigInDelay[0] = 15;
    live.trigInDelay[1] = 10;
    live.filterSize = 3;
    live.motionCorrect = -1;
    // All eight cameras start alike, so only the array index can give the camera number, counted
    // from 1: adjustPlus[2] is reported as camera 3 and gamma[7] as camera 8.
    for (int c = 0; c < 8; ++c) {
        live.adjustPlus[c] = 32;
        live.gamma[c] = 70;
    }
    live.setPasswordText("1234");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the changes of earlier cases out of the record.
        WizardPara edit = live;
        c.change(edit);
        EXPECT_EQ(ChangeRecordText(live, edit), text(235) + c.entry);
    }
}

TEST_F(SettingsCommitTest, RecordEntriesFollowTheFixedOrder)
{
    WizardPara live;
    WizardPara edit;
    // The edits are made out of order on purpose. The number behind each one gives its place, so
    // the record must run 1, 11, 12, 31, 59, 62, whatever order the values were set in.
    edit.angleRange = 5;       // 59
    edit.okMoldLimit = 3;      // no entry
    edit.inputTimeout = 30;    // 31
    edit.exposeTime[1] = 40;   // 11, camera 2
    edit.trigInDelay[0] = 7;   // 1
    edit.cameraSpeed = 20;     // 12
    edit.isPswUsed = 1;        // 62
    EXPECT_EQ(ChangeRecordText(live, edit),
              text(235) + text(236).arg(text(263), "0", "7") + text(237).arg("2", "0", "40")
                  + text(245).arg(text(244), "0", "20") + text(245).arg(text(336), "0", "30")
                  + text(245).arg(text(403), "0", "5") + text(240).arg(text(170)) + text(250));
}

TEST_F(SettingsCommitTest, ComparisonsOfTheCommit)
{
    WizardPara live;
    WizardPara edit = live;
    EXPECT_FALSE(Compare(live, edit).any);
    edit.password[99] = 0;
    edit.contrast[5] = 9;
    edit.okPicNum = 3;
    edit.noLensOpt = 1;
    edit.angleRange = 10;
    edit.machineTypeSet = 1;
    // The edits are compared in one go. The flags expected to be false show that a change stays in
    // its own place: contrast[5] marks neither contrast[4] nor exposure[5].
    const Differences d = Compare(live, edit);
    EXPECT_TRUE(d.any);
    EXPECT_TRUE(d.contrast[5]);
    EXPECT_FALSE(d.contrast[4]);
    EXPECT_FALSE(d.exposure[5]);
    EXPECT_TRUE(d.templateLimits);
    EXPECT_TRUE(d.restartNeeded);
    EXPECT_TRUE(d.shape);
    EXPECT_TRUE(d.machineType);
    EXPECT_FALSE(d.mouldSelection);
    EXPECT_FALSE(d.hMirror[0]);
    EXPECT_FALSE(d.autoShading);
    // Mirrors and automatic shading, which the camera page sends at once; shading compared as
    // on or off.
    WizardPara mirrored = live;
    mirrored.hMirror[2] = 1;
    mirrored.vMirror[7] = 1;
    // Flips shading between off and on whatever its default is, so the difference is certain.
    mirrored.autoShading = live.autoShading != 0 ? 0 : 1;
    const Differences m = Compare(live, mirrored);
    EXPECT_TRUE(m.hMirror[2] && !m.hMirror[7] && m.vMirror[7] && !m.vMirror[2] && m.autoShading);
    // 2 and 1 both mean on, so autoShading reports no difference although the numbers differ.
    live.autoShading = 2;
    mirrored.autoShading = 1;
    EXPECT_FALSE(Compare(live, mirrored).autoShading);
    // A byte of the password field alone makes the records differ.
    WizardPara other = live;
    // The whole field is compared, not just the text up to its first zero byte, so a stray byte at
    // index 50 counts as a change.
    other.password[50] = 'x';
    EXPECT_TRUE(Compare(live, other).any);
}

TEST_F(SettingsCommitTest, RegionModelPlanFollowsTheChangedValues)
{
    // M mould selection, O offset, S shape, P product detection, T same parameters, A amplify,
    // Z accuracy or zoom layers.
    const struct {
        // In these cases M, P or T leads to CopyPass and outranks the rest; without them A gives
        // RetrainPass, and O, S or Z alone gives RebuildPass. Homography follows M, O or S, while
        // shapeInCopy turns false with O, S or Z. "OP" thus gives homography, CopyPass and false.
        const char* flags;
        bool homography;
        Pass pass;
        bool shapeInCopy;
    } cases[] = {
        {"", false, NoPass, true},      {"Z", false, RebuildPass, false}, {"A", false, RetrainPass, true},
        {"AZ", false, RetrainPass, false}, {"P", false, CopyPass, true},  {"T", false, CopyPass, true},
        {"PA", false, CopyPass, true},  {"M", true, CopyPass, true},       {"O", true, RebuildPass, false},
        {"S", true, RebuildPass, false}, {"OA", true, RetrainPass, false}, {"ST", true, CopyPass, false},
        {"OP", true, CopyPass, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        const QString f = QString::fromLatin1(c.flags);
        // Only the single flags are set here, not the summary flag any, so the plan has to come
        // from the single flags.
        Differences d;
        d.mouldSelection = f.contains('M');
        d.shapeOffset = f.contains('O');
        d.shape = f.contains('S');
        d.prodDetect = f.contains('P');
        d.sameParam = f.contains('T');
        d.amplify = f.contains('A');
        d.shapeModel = f.contains('Z');
        const RebuildPlan plan = PlanRebuild(d);
        EXPECT_EQ(plan.homography, c.homography);
        EXPECT_EQ(plan.pass, c.pass);
        EXPECT_EQ(plan.shapeInCopy, c.shapeInCopy);
    }
}

TEST_F(SettingsCommitTest, PasswordIsCutToItsLimitAndTheFieldZeroed)
{
    // The limit is 32 characters: entries of 40 and 500 both end at 32. A zero character ends the
    // password early, and each of the two Chinese characters becomes one question mark.
    const struct {
        QString entry;
        QByteArray stored;
    } cases[] = {
        {"1234", "1234"},
        {QString("7").repeated(40), QByteArray(32, '7')},
        {QString("8").repeated(500), QByteArray(32, '8')},
        {QString("12") + QChar(0) + "34", "12"},
        {QString::fromUtf8("密码12"), "??12"},
    };
    for (const auto& c : cases) {
        WizardPara p;
        // Filling the field with 'z' first makes any byte that StorePassword leaves untouched show
        // up below.
        std::memset(p.password, 'z', sizeof p.password);
        StorePassword(p, c.entry);
        EXPECT_EQ(QByteArray(p.password), c.stored);
        // The rest of the field must be zero up to its end, since Compare looks at every byte and
        // leftovers would make equal passwords count as changed.
        for (int i = c.stored.size(); i < WizardPara::kPasswordBytes; ++i)
            ASSERT_EQ(p.password[i], 0) << i;
    }
}

TEST_F(SettingsCommitTest, DetectionAlgorithms)
{
    WizardPara p;
    EXPECT_FALSE(AnyDetectionAlgorithm(p));
    // Each of these positions must be enough by itself, hence a new record for each.
    for (int index : {134, 135, 171, 172, 173, 174, 175}) {
        WizardPara q;
        q[index] = 1;
        EXPECT_TRUE(AnyDetectionAlgorithm(q)) << index;
    }
    // These two switches do not count as detection algorithms, even when both are on.
    p.ignoreAreaOn = 1;
    p.manualLocateOn = 1;
    EXPECT_FALSE(AnyDetectionAlgorithm(p));
}

TEST_F(SettingsCommitTest, FieldTableEditsEachPositionOnceWithinTheRecord)
{
    using namespace SettingsFields;
    QSet<int> positions;
    for (const Field& f : table()) {
        if (f.kind == Button) {
            EXPECT_NE(f.slot, nullptr) << f.text;
            continue;
        }
        // A negative store marks a field without a position in the record, so there is nothing to
        // check for overlap.
        if (f.store < 0)
            continue;
        // A per-camera field takes eight positions in a row, from store to store + 7, and all of
        // them are checked against the other fields.
        const int span = (f.flags & PerCamera) ? 8 : 1;
        for (int k = 0; k < span; ++k) {
            const int position = f.store + k;
            // Positions from kPasswordIndex up to 202 are closed to the table's fields.
            EXPECT_TRUE(position < WizardPara::kPasswordIndex || position >= 203) << position;
            EXPECT_LT(position, WizardPara::kPositions);
            // Checked before the insert, so two fields whose ranges overlap in a single position
            // are caught.
            EXPECT_FALSE(positions.contains(position)) << position;
            positions.insert(position);
        }
        if (f.kind == Box || f.kind == CompactBox) {
            EXPECT_LE(f.minimum, f.maximum) << f.text;
        }
    }
    // The commit's record entries name only positions the pages edit, and every label is in the
    // table in Chinese and English (a few Japanese cells are empty in the table itself).
    for (int index : {40, 41, 110, 116, 117, 85, 100, 96, 94, 99, 106, 158, 168, 97, 95, 102, 176, 98})
        EXPECT_TRUE(positions.contains(index)) << index;
    for (const Field& f : table()) {
        // Fields whose text is 0 or less have no label and are skipped by the loop condition.
        for (int lan = 0; lan < 2 && f.text > 0; ++lan) {
            EXPECT_FALSE(gaLanStr[f.text][lan].isEmpty()) << f.text;
        }
    }
    // The find functions return an index into table(), where 0 is a valid hit and -1 means not
    // found, so a result has to be compared with -1 before it is used as an index.
    EXPECT_EQ(findByText(161), 0);
    EXPECT_EQ(table()[findByStore(167)].kind, Combo);
    EXPECT_EQ(findByStore(999), -1);
}

} // namespace
