#ifndef SETTINGSCOMMIT_H
#define SETTINGSCOMMIT_H

// What the settings window's Confirm decides from the live record and the edit copy, apart from
// the widgets: which values differ, the operation-record text that lists the changes, which
// region models are to be rebuilt, and the password field's limit.

#include <QString>

class WizardPara;

namespace SettingsCommit {

// The seven detection algorithms (ints 134, 135, 171..175): Confirm refuses a record with none on.
bool AnyDetectionAlgorithm(const WizardPara& p);

// The comparisons that Confirm takes before it commits (old = live record, new = edit copy).
struct Differences {
    bool any = false;             // any byte of the two records
    bool exposure[8] = {};        // per camera slot
    bool gain[8] = {};
    bool sharp[8] = {};
    bool contrast[8] = {};
    bool gamma[8] = {};
    bool hMirror[8] = {};         // 303 + c
    bool vMirror[8] = {};         // 311 + c
    bool autoShading = false;     // 170 switched on or off
    bool sameParam = false;       // 94  (T)
    bool prodDetect = false;      // 100 (P)
    bool templateLimits = false;  // 102, 103 or 104
    bool speed = false;           // 106
    bool amplify = false;         // 107 (A)
    bool shapeModel = false;      // 118 or 119 (Z)
    bool shapeOffset = false;     // 143 (O)
    bool restartNeeded = false;   // 158, 159, 160 or 161
    bool snapshot = false;        // 163
    bool mouldSelection = false;  // 168 (M)
    bool extTrigger = false;      // 270
    bool shape = false;           // 96 or 176 (S)
    bool machineType = false;     // the type chosen (167) is not the one in force (166)
};
Differences Compare(const WizardPara& live, const WizardPara& edit);

// Text 235 followed by one entry for each changed item, in the fixed order of the record.
QString ChangeRecordText(const WizardPara& live, const WizardPara& edit);

// What becomes of the region models after a commit.
enum Pass {
    NoPass,
    RebuildPass, // CreateShape of every enabled point
    RetrainPass, // VarTrain of every enabled point
    CopyPass,    // "Two same parameters": duplicate the regions, then rebuild / retrain
};
struct RebuildPlan {
    bool homography = false; // CreateShape and CreateHomoShape of every enabled point first
    Pass pass = NoPass;
    bool shapeInCopy = true; // the copy pass rebuilds the positioning models too
};
RebuildPlan PlanRebuild(const Differences& d);

// The settings window stores at most this many bytes of a new password.
constexpr int kPasswordLimit = 32;
// Stores text as the record's password: its Latin-1 form cut at the first NUL and to
// kPasswordLimit bytes, the rest of the 100-byte field zeroed.
void StorePassword(WizardPara& p, const QString& text);

} // namespace SettingsCommit

#endif // SETTINGSCOMMIT_H
