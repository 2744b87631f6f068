#ifndef ROICOMMITRECORDS_H
#define ROICOMMITRECORDS_H

// The operation-record entries of a committed ROI edit: the editing model of one camera against
// its active model, slot by slot for every detection point in use, one entry per added, deleted
// or changed ROI in the current language, and whether the change touches the positioning or
// angle-correction models.

#include <QString>
#include <QStringList>

class CammerSingleton;

class RoiCommitRecords
{
public:
    struct Result
    {
        QStringList entries;
        bool retrainShapes = false; // positioning / angle-correction models must be rebuilt
    };

    // camera: index (named from 1 in the texts); points: detection points in use (gDNum).
    static Result Compare(int camera, const CammerSingleton& oldModel, const CammerSingleton& newModel,
                          int points, int machineType);

    // Name of a shape type and of a function ("" for a function without one).
    static QString ShapeName(int shapeType);
    static QString FunctionName(int function);
    // Parameter text of an added ROI.
    static QString AddedText(const CammerSingleton& m, int slot);
    // Parameter text of a changed ROI: the new function's phrases for the values that differ.
    static QString ChangedText(const CammerSingleton& oldModel, const CammerSingleton& newModel, int slot);
    // The slot's shape differs between the models (its geometry; selection marks do not count).
    static bool ShapeChanged(const CammerSingleton& oldModel, const CammerSingleton& newModel, int slot);
};

#endif // ROICOMMITRECORDS_H
