#ifndef CAMERAPARAM_H
#define CAMERAPARAM_H

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

struct tOlmCameraCapbility;

// A networked camera's parameter table as the program holds it: one member per parameter name,
// each an entry object {"value": current, "min": lower limit, "max": upper limit}, numbers as the
// camera reports them. The camera object replaces the table with the camera's own before every
// read and hands values out through checkParams.
class CameraParam
{
public:
    CameraParam();

    // Kept for callers of the interface: the table does not change.
    bool initParams(QJsonObject table);
    // Sets the entry "expose" to {"value": 100, "max": 200, "min": 50}; other entries stay.
    void genDefaultConfig();
    // The entry under name as a variant map, or false (value untouched) when the table lacks it.
    bool getParam(QString name, QVariant& value);
    // The entries of the names the table holds, as variant maps; absent names are skipped.
    bool getParams(QStringList names, QVariantMap& values);
    // For every name the table holds, in list order: the whole entry (full) or its "value"
    // member (an invalid variant when the entry has none). Other entries of values stay.
    void checkParams(QStringList names, QVariantMap& values, bool full);
    // New values for entries the table holds (ascending name order): an entry object keeps its
    // limits and takes the value as its "value"; an entry that is no object is replaced. Names
    // the table lacks are ignored.
    bool setParams(QVariantMap values);
    // True when every value is an int, a double or a text (an empty map too).
    bool checkParamsType(QVariantMap values);
    // Fills nothing: the camera reports no capabilities.
    bool getCapability(tOlmCameraCapbility* capability);

    QJsonObject params;
};

#endif // CAMERAPARAM_H
