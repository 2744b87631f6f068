/*
 * Index arithmetic, a lookup table and file-name tests give the answers, with no state kept
 * between calls. Step is the single wrap-around move, which StepToUsed repeats until the caller's
 * predicate accepts a slot. ReplacementSlot reads slots from file names through TemplateNumber.
 * The template functions only return paths; no file is deleted here.
 */
#include "settings/roieditorrules.h"

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"

#include <QRegularExpression>

int RoiEditorRules::OpeningPoint(const WizardPara& p, int c, int points)
{
    const bool same = p.sameParam != 0;
    const bool productInUse = p.detectOn[0] != 0;
    int d = c;
    if (p.machineType == 0) {
        // Point 0 only while it is in use; with "Two same parameters" the product point holds
        // the regions of both.
        if (c == 0 || c == 1) {
            if (!productInUse)
                d = 1;
            else
                d = same ? 0 : c;
        }
    } else if ((p.machineType == 1 || p.machineType == 2) && c >= 0 && c <= 3) {
        // For example, mould choice 2, separate parameters, point 0 not in use and c = 2 read
        // kTable[2][0][0][2] = 3; with same parameters and point 0 in use the entry is 0.
        static const int kTable[3][2][2][4] = {
            // mould choice 0 (left):   [same][in use][c]
            {{{1, 1, 1, 1}, {0, 1, 0, 1}}, {{1, 1, 1, 1}, {0, 1, 0, 1}}},
            // mould choice 1 (right)
            {{{3, 3, 3, 3}, {2, 2, 2, 3}}, {{3, 3, 3, 3}, {2, 2, 2, 2}}},
            // mould choice 2 (all)
            {{{1, 1, 3, 3}, {0, 1, 2, 3}}, {{1, 1, 1, 1}, {0, 1, 0, 1}}},
        };
        if (p.moldSelect >= 0 && p.moldSelect <= 2)
            d = kTable[p.moldSelect][same ? 1 : 0][productInUse ? 1 : 0][c];
    }
    // The table can name point 3 while fewer points are in use, so the bound is checked last: 3
    // with points = 2 gives 0.
    return (d >= points || d < 0) ? 0 : d;
}

bool RoiEditorRules::IsProductPoint(int machineType, int point)
{
    if (machineType == 1 || machineType == 2)
        return point % 2 == 0;
    return point == 0;
}

int RoiEditorRules::Stage(int machineType, int point)
{
    return (machineType == 1 || machineType == 2) ? (point & 1) : point;
}

QString RoiEditorRules::PointName(int machineType, int point)
{
    return ::PointName(machineType, point, gLan);
}

int RoiEditorRules::Step(int index, int count, bool forward)
{
    if (count <= 0)
        return 0;
    // An index outside the list is pulled back in: with count 4, both -1 and 7 go to 0 forwards
    // and to 3 backwards.
    if (forward)
        return (index >= count - 1 || index < 0) ? 0 : index + 1;
    return (index <= 0 || index >= count) ? count - 1 : index - 1;
}

int RoiEditorRules::StepToUsed(int index, int count, bool forward, const std::function<bool(int)>& used)
{
    // count steps from a valid index lead back to it, so the start slot is tested last: from 2 of
    // 4 forwards the order is 3, 0, 1, 2.
    int slot = index;
    for (int i = 0; i < count; ++i) {
        slot = Step(slot, count, forward);
        if (used(slot))
            return slot;
    }
    return index;
}

int RoiEditorRules::NextNgCamera(int from, int count, const std::function<bool(int)>& ng)
{
    for (int i = 0; i < count; ++i) {
        const int c = (from + i) % count;
        if (ng(c))
            return c;
    }
    return from;
}

int RoiEditorRules::TemplateNumber(const QString& fileName)
{
    // Anchored at both ends and limited to four digits, so toInt cannot overflow and
    // "template12.bmp.bak" gives -1.
    static const QRegularExpression name(QStringLiteral("^template(\\d{1,4})\\.bmp$"));
    const QRegularExpressionMatch m = name.match(fileName);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int RoiEditorRules::ReplacementSlot(const QFileInfoList& oldestFirst, int tempNum, QString* remove)
{
    if (remove)
        remove->clear();
    for (const QFileInfo& file : oldestFirst) {
        const int k = TemplateNumber(file.fileName());
        if (k <= 0)
            continue;  // the base template, or a name that is no template
        // With tempNum 5, an oldest file template7.bmp goes into *remove and slot 4 is returned;
        // template3.bmp gives 3 and leaves *remove empty.
        if (k >= tempNum) {
            if (remove)
                *remove = file.absoluteFilePath();
            return tempNum - 1;
        }
        return k;
    }
    // The folder does not hold what the flags say (files removed by hand): the last slot.
    return tempNum - 1;
}

QStringList RoiEditorRules::FilesToDeleteOnResample(const QFileInfoList& byName)
{
    QStringList files;
    for (const QFileInfo& file : byName)
        if (file.fileName().startsWith(QLatin1String("template")) && !file.fileName().contains("template0.bmp"))
            files << file.absoluteFilePath();
    return files;
}
