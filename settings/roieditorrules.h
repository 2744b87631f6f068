#ifndef ROIEDITORRULES_H
#define ROIEDITORRULES_H

// The decisions of the ROI editor that need no widget: the detection point it opens on, point
// roles and names, the cyclic browsing steps, the next NG camera, and which template file a new
// template replaces or which files re-sampling deletes.

#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <functional>

class WizardPara;

class RoiEditorRules
{
public:
    // Detection point edited when the editor opens outside an NG alarm, from the point of the
    // running cycle and the machine settings (machine type, mould choice, "Two same parameters",
    // point 0 in use). A result at or above points becomes 0.
    static int OpeningPoint(const WizardPara& p, int currentDetect, int points);

    // A product point: even on the two-stage machine types, 0 on the others.
    static bool IsProductPoint(int machineType, int point);
    // Stage of a point: point & 1 on the two-stage machine types, else the point itself.
    static int Stage(int machineType, int point);
    // Name of a detection point: "Prod"/"Mold", or "Left prod" .. "Right mold".
    static QString PointName(int machineType, int point);

    // One browsing step through count entries: backwards from 0 wraps to count - 1, forwards
    // from count - 1 wraps to 0. count <= 0 gives 0.
    static int Step(int index, int count, bool forward);
    // Steps from index in the given direction until used(slot) holds; at most count steps. Returns
    // the slot found, or index when no slot is in use.
    static int StepToUsed(int index, int count, bool forward, const std::function<bool(int)>& used);

    // The first camera at or after from (cyclically over count cameras) for which ng() holds;
    // from itself after a full round without one.
    static int NextNgCamera(int from, int count, const std::function<bool(int)>& ng);

    // Template number of a file name "template<k>.bmp"; -1 for any other name.
    static int TemplateNumber(const QString& fileName);
    // The slot a new template takes when the point holds tempNum templates already: the oldest
    // file other than "template0.bmp" among oldestFirst (the folder's "template*.bmp" files, oldest
    // first) names it. A file numbered at or above tempNum is to be deleted (*remove) and the slot
    // becomes tempNum - 1; without a usable file the last slot is taken.
    static int ReplacementSlot(const QFileInfoList& oldestFirst, int tempNum, QString* remove);
    // The files of a template folder that re-sampling deletes: every "template*" file but the
    // base template.
    static QStringList FilesToDeleteOnResample(const QFileInfoList& byName);
};

#endif // ROIEDITORRULES_H
