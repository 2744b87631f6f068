#include "settings/roicommitrecords.h"

#include "app/globals.h"
#include "settings/roieditorrules.h"
#include "vision/cammersingleton.h"

#include <algorithm>

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

QString num(int v)
{
    return QString::number(v);
}

// Grey limits of a spot ROI under the names its panel gives them: bits 0..7 of param3 the
// minimum ("Min Gray"), bits 8..15 the maximum ("Max Gray").
int minGrey(int param3)
{
    return param3 & 0xFF;
}

int maxGrey(int param3)
{
    return (param3 >> 8) & 0xFF;
}

// Phrase "from old to new" of text id when the values differ, else empty.
QString change(int id, int oldValue, int newValue)
{
    return oldValue == newValue ? QString() : text(id).arg(num(oldValue), num(newValue));
}

// The functions whose parameters take part in the comparison of a changed ROI.
bool valuesChanged(const CammerSingleton& o, const CammerSingleton& n, int s)
{
    switch (n.function[s]) {
    case 0:
    case 3:
        return o.param1[s] != n.param1[s] || o.param2[s] != n.param2[s] || o.param3[s] != n.param3[s];
    case 1:
        return minGrey(o.param3[s]) != minGrey(n.param3[s]) || maxGrey(o.param3[s]) != maxGrey(n.param3[s])
            || o.param1[s] != n.param1[s] || o.param2[s] != n.param2[s];
    default:
        return false;
    }
}

// Shapes without their selection marks.
template <typename Shape>
Shape bare(Shape shape)
{
    shape.SetSelected(false);
    shape.activeHandle = -1;
    return shape;
}

// Functions whose ROIs feed the positioning (3) and angle-correction (10) models.
bool shapeModelFunction(int function)
{
    return function == 3 || function == 10;
}

} // namespace

QString RoiCommitRecords::ShapeName(int shapeType)
{
    if (shapeType == CammerSingleton::kRect)
        return text(74);
    if (shapeType == CammerSingleton::kRing)
        return text(75);
    return text(76);
}

QString RoiCommitRecords::FunctionName(int function)
{
    switch (function) {
    case 0: return text(25);
    case 1: return text(15);
    case 2: return text(17);
    case 3: return text(21);
    case 7: return text(521);
    case 8: return text(626);
    case 10: return text(583);
    default: return QString();
    }
}

// Each value goes to the placeholder that names it. A defect ROI keeps its alarm area in param2
// and its filter size in param3. A positioning ROI's three values (which the detection does not
// use) are named as its added text names them: search speed, positioning accuracy, least match.
QString RoiCommitRecords::AddedText(const CammerSingleton& m, int s)
{
    switch (m.function[s]) {
    case 0: // "the sensitivity is %1, the filter size is %2, the alarm area is %3"
        return text(78).arg(num(m.param1[s]), num(m.param3[s]), num(m.param2[s]));
    case 1: // "the minimum gradation is %1, the maximum gradation is %2, the minimum area is %3, ..."
        return text(77).arg(num(minGrey(m.param3[s])), num(maxGrey(m.param3[s])), num(m.param1[s]),
                            num(m.param2[s]));
    case 2: return text(17);
    case 3: return text(79).arg(num(m.param1[s]), num(m.param2[s]), num(m.param3[s]));
    case 10: return text(583);
    default: return QString();
    }
}

QString RoiCommitRecords::ChangedText(const CammerSingleton& o, const CammerSingleton& n, int s)
{
    switch (n.function[s]) {
    case 0:
        return text(97).arg(change(94, o.param1[s], n.param1[s]), change(95, o.param2[s], n.param2[s]),
                            change(96, o.param3[s], n.param3[s]));
    case 1:
        return text(89).arg(change(85, minGrey(o.param3[s]), minGrey(n.param3[s])),
                            change(86, maxGrey(o.param3[s]), maxGrey(n.param3[s])),
                            change(87, o.param1[s], n.param1[s]), change(88, o.param2[s], n.param2[s]));
    case 2: return text(17);
    case 3: // search speed (param1), positioning accuracy (param2), least match (param3)
        return text(93).arg(change(92, o.param1[s], n.param1[s]), change(90, o.param2[s], n.param2[s]),
                            change(91, o.param3[s], n.param3[s]));
    case 10: return text(583);
    default: return QString();
    }
}

bool RoiCommitRecords::ShapeChanged(const CammerSingleton& o, const CammerSingleton& n, int s)
{
    switch (n.shapeType[s]) {
    case CammerSingleton::kRect: return !(bare(o.rect[s]) == bare(n.rect[s]));
    case CammerSingleton::kRing: return !(bare(o.circle[s]) == bare(n.circle[s]));
    default: return !(bare(o.polygon[s]) == bare(n.polygon[s]));
    }
}

RoiCommitRecords::Result RoiCommitRecords::Compare(int camera, const CammerSingleton& o, const CammerSingleton& n,
                                                   int points, int machineType)
{
    Result result;
    const int last = std::min(std::max(points, 0), int(CammerSingleton::kPoints));
    for (int g = 0; g < last; ++g) {
        const int oldCount = std::min(std::max(o.count[g], 0), int(CammerSingleton::kRois));
        const int newCount = std::min(std::max(n.count[g], 0), int(CammerSingleton::kRois));
        const QString prefix = text(73).arg(num(camera + 1), RoiEditorRules::PointName(machineType, g));
        for (int k = 0; k < std::max(oldCount, newCount); ++k) {
            const int s = g * CammerSingleton::kRois + k;
            if (k < newCount && k >= oldCount) {
                result.entries << prefix + text(80).arg(ShapeName(n.shapeType[s]), num(k + 1), AddedText(n, s));
                result.retrainShapes = result.retrainShapes || shapeModelFunction(n.function[s]);
            } else if (k < oldCount && k >= newCount) {
                result.entries << prefix + text(81).arg(ShapeName(o.shapeType[s]), num(k + 1), FunctionName(o.function[s]));
                result.retrainShapes = result.retrainShapes || shapeModelFunction(o.function[s]);
            } else {
                const bool functionChanged = o.function[s] != n.function[s];
                const QString phrase = functionChanged ? text(82) + FunctionName(o.function[s]) + text(83) : text(84);
                // A positioning or angle-correction ROI rebuilds its models: moved, changed or
                // replaced by another function.
                if ((functionChanged && shapeModelFunction(o.function[s])) || shapeModelFunction(n.function[s]))
                    result.retrainShapes = true;
                const bool moved = ShapeChanged(o, n, s);
                if (moved || valuesChanged(o, n, s))
                    result.entries << prefix
                            + text(99).arg(ShapeName(n.shapeType[s]), num(k + 1), phrase, ChangedText(o, n, s),
                                           moved ? text(98) : QString());
            }
        }
    }
    return result;
}
