/*
 * Two copies of the parameter record are compared, and flags, a text and a rebuild plan are
 * derived from them. PlanRebuild works from the flags of Compare alone, so a change without a flag
 * there cannot cause a rebuild. ChangeRecordText makes its own comparison, driven by the table in
 * entries(). Both comparisons need live as it was before the commit: once edit has been copied
 * over it, no difference is left to find.
 */
#include "settings/settingscommit.h"

#include "app/globals.h"
#include "app/wizardpara.h"

#include <QByteArray>
#include <QVector>

#include <cstring>

namespace SettingsCommit {

namespace {

// The language is read at each call. The table below therefore holds ids and not strings: it is
// built once, yet the record text follows a later language change.
QString text(int id)
{
    return gaLanStr[id][gLan];
}

QString number(int v)
{
    return QString::number(v);
}

enum EntryKind {
    DelayEntry,    // text 236 with a point name
    ReDetectEntry, // text 239
    ValueEntry,    // text 245
    SwitchEntry,   // text 240 + "active" / "deactive"
    MotionEntry,   // as a switch, active when the new value is 0
    ClampEntry,    // text 240 + "Prohibit to clamp" / "Allow to clamp"
    CameraEntries, // exposure, gain, clarity, truth and gamma of cameras 1..8
    PasswordEntry, // text 249
};

struct Entry {
    EntryKind kind;
    int index; // record position
    int label; // text id of the label (the point name for the delays)
};

// Text ids of the mould selection's label (the window has none for that combo).
constexpr int kMouldSelectionLabel = 677;

// Built on the first call and then shared. Row order is the order of the record text, so moving a
// row moves its entry there; the small arrays only shorten runs of rows of one kind.
const QVector<Entry>& entries()
{
    static const QVector<Entry> table = [] {
        // The zeros of CameraEntries, and the index 0 of PasswordEntry further down, are fillers:
        // ChangeRecordText handles both kinds before it reads index.
        QVector<Entry> t{{DelayEntry, 40, 263},   {DelayEntry, 41, 264},   {ReDetectEntry, 110, 264},
                         {ValueEntry, 116, 22},   {ValueEntry, 117, 24},   {SwitchEntry, 85, 174},
                         {SwitchEntry, 100, 175}, {MotionEntry, 96, 176},  {SwitchEntry, 94, 177},
                         {SwitchEntry, 99, 400},  {CameraEntries, 0, 0},   {ValueEntry, 106, 244}};
        const int switches[][2] = {{159, 270}, {160, 271}, {148, 582}, {170, 388}, {161, 337}, {270, 519},
                                   {134, 196}, {135, 197}, {136, 198}, {137, 199}, {149, 583}, {138, 200},
                                   {171, 390}, {172, 391}, {173, 520}, {174, 625}, {175, 397}};
        for (const auto& s : switches)
            t << Entry{SwitchEntry, s[0], s[1]};
        t << Entry{ValueEntry, 158, 269};
        const int values[][2] = {{114, 336}, {169, 166}, {111, 168}, {112, 169}, {123, 203},
                                 {142, 334}, {76, 273},  {77, 274},  {78, 275},  {79, 281}};
        for (const auto& v : values)
            t << Entry{ValueEntry, v[0], v[1]};
        t << Entry{ValueEntry, 168, kMouldSelectionLabel} << Entry{SwitchEntry, 97, 178}
          << Entry{ClampEntry, 95, 179};
        const int switches2[][2] = {{120, 192}, {121, 190}, {122, 659}, {124, 193},
                                    {133, 195}, {139, 265}, {126, 202}};
        for (const auto& s : switches2)
            t << Entry{SwitchEntry, s[0], s[1]};
        const int values2[][2] = {{102, 185}, {103, 186}, {104, 187}, {107, 188}, {108, 189},
                                  {143, 213}, {105, 243}, {162, 181}, {176, 403}};
        for (const auto& v : values2)
            t << Entry{ValueEntry, v[0], v[1]};
        const int switches3[][2] = {{130, 194}, {131, 341}, {98, 170}};
        for (const auto& s : switches3)
            t << Entry{SwitchEntry, s[0], s[1]};
        t << Entry{PasswordEntry, 0, 249};
        return t;
    }();
    return table;
}

QString switched(int label, bool active)
{
    return text(240).arg(text(label)) + text(active ? 250 : 251);
}

} // namespace

bool AnyDetectionAlgorithm(const WizardPara& p)
{
    return p.defectOn != 0 || p.spotOn != 0 || p.blackAreaOn != 0 || p.whiteAreaOn != 0 || p.whiteNumOn != 0
           || p.blackNumOn != 0 || p.similarityOn != 0;
}

Differences Compare(const WizardPara& live, const WizardPara& edit)
{
    Differences d;
    // This covers the whole records, so it can be true while the flags below all stay false, for
    // instance when just position 105 changed.
    d.any = live != edit;
    for (int c = 0; c < 8; ++c) {
        d.exposure[c] = live.exposeTime[c] != edit.exposeTime[c];
        d.gain[c] = live.adjustPlus[c] != edit.adjustPlus[c];
        d.sharp[c] = live.sharp[c] != edit.sharp[c];
        d.contrast[c] = live.contrast[c] != edit.contrast[c];
        d.gamma[c] = live.gamma[c] != edit.gamma[c];
        d.hMirror[c] = live.hMirror[c] != edit.hMirror[c];
        d.vMirror[c] = live.vMirror[c] != edit.vMirror[c];
    }
    // Compared as on or off: 1 against 2 is no change here, while differs() below compares the raw
    // values.
    d.autoShading = (live.autoShading != 0) != (edit.autoShading != 0);
    auto differs = [&](int index) { return live[index] != edit[index]; };
    d.sameParam = differs(94);
    d.prodDetect = differs(100);
    d.templateLimits = differs(102) || differs(103) || differs(104);
    d.speed = differs(106);
    d.amplify = differs(107);
    d.shapeModel = differs(118) || differs(119);
    d.shapeOffset = differs(143);
    d.restartNeeded = differs(158) || differs(159) || differs(160) || differs(161);
    d.snapshot = differs(163);
    d.mouldSelection = differs(168);
    d.extTrigger = differs(270);
    d.shape = differs(96) || differs(176);
    // The chosen type is held against the type in force, not against the choice stored in live, so
    // the flag is also set for an earlier choice that is not yet in force.
    d.machineType = edit.machineTypeSet != live.machineType;
    return d;
}

QString ChangeRecordText(const WizardPara& live, const WizardPara& edit)
{
    // The heading is present even when nothing changed, so an empty result cannot serve as the
    // sign of no changes.
    QString record = text(235);
    for (const Entry& e : entries()) {
        if (e.kind == CameraEntries) {
            const int formats[5] = {237, 238, 246, 247, 365};
            const int bases[5] = {0, 8, 16, 24, 32};
            // With the camera in the outer loop, the entries of one camera stay together. Each
            // value has a block of eight positions: the gain of camera 3 (k = 3, f = 1) is at 8 +
            // 3 - 1 = 10.
            for (int k = 1; k <= 8; ++k) {
                for (int f = 0; f < 5; ++f) {
                    const int i = bases[f] + k - 1;
                    if (live[i] != edit[i])
                        record += text(formats[f]).arg(number(k), number(live[i]), number(edit[i]));
                }
            }
            continue;
        }
        // This entry says only that the password changed; unlike the value entries it shows
        // neither the old nor the new one.
        if (e.kind == PasswordEntry) {
            if (live.passwordText() != edit.passwordText())
                record += text(e.label);
            continue;
        }
        const int was = live[e.index];
        const int now = edit[e.index];
        if (was == now)
            continue;
        switch (e.kind) {
        case DelayEntry:
            record += text(236).arg(text(e.label), number(was), number(now));
            break;
        case ReDetectEntry:
            record += text(239).arg(text(e.label), number(was), number(now));
            break;
        case ValueEntry:
            record += text(245).arg(text(e.label), number(was), number(now));
            break;
        case SwitchEntry:
            record += switched(e.label, now != 0);
            break;
        case MotionEntry:
            record += switched(e.label, now == 0);
            break;
        case ClampEntry:
            record += text(240).arg(text(e.label)) + text(now != 0 ? 252 : 253);
            break;
        case CameraEntries:
        case PasswordEntry:
            break;
        }
    }
    return record;
}

RebuildPlan PlanRebuild(const Differences& d)
{
    const bool M = d.mouldSelection, O = d.shapeOffset, S = d.shape, P = d.prodDetect, T = d.sameParam,
               A = d.amplify, Z = d.shapeModel;
    RebuildPlan plan;
    plan.shapeInCopy = !(S || O || Z);
    // Copying takes precedence over retraining, and retraining over rebuilding. O with A gives
    // homography and RetrainPass, O alone gives homography and RebuildPass, and M alone gives
    // homography and CopyPass.
    if (M || O || S) {
        plan.homography = true;
        plan.pass = (T || P || M) ? CopyPass : A ? RetrainPass : RebuildPass;
    } else {
        // M, O and S are all false in this branch, so M is not tested again. A alone gives
        // RetrainPass, Z alone RebuildPass, and with no letter set nothing is rebuilt.
        plan.pass = (P || T) ? CopyPass : A ? RetrainPass : Z ? RebuildPass : NoPass;
    }
    return plan;
}

void StorePassword(WizardPara& p, const QString& text)
{
    QByteArray latin = text.toLatin1();
    const int nul = latin.indexOf('\0');
    if (nul >= 0)
        latin.truncate(nul);
    latin.truncate(kPasswordLimit);
    // The whole field is cleared before the copy, so no tail of a longer old password remains. The
    // stored text stays NUL-terminated, because at most 32 of the 100 bytes are filled.
    std::memset(p.password, 0, sizeof p.password);
    std::memcpy(p.password, latin.constData(), size_t(latin.size()));
}

} // namespace SettingsCommit
