/*
 * Holds a camera's settings in one JSON object, params, keyed by name, where an entry normally is
 * an object with a value and its limits. genDefaultConfig puts in a first entry, the read methods
 * copy entries out as variants, and setParams changes entries that are already there. Names
 * without an entry are passed over, except in getParam, which reports them by returning false.
 */
#include "OlmCameraCore/cameraparam.h"

#include <QJsonValue>

CameraParam::CameraParam() = default;

bool CameraParam::initParams(QJsonObject)
{
    return true;
}

void CameraParam::genDefaultConfig()
{
    // Inserting replaces an existing "expose" entry, so a value set earlier goes back to 100;
    // other entries stay.
    QJsonObject entry;
    entry.insert(QStringLiteral("value"), 100);
    entry.insert(QStringLiteral("max"), 200);
    entry.insert(QStringLiteral("min"), 50);
    params.insert(QStringLiteral("expose"), entry);
}

bool CameraParam::getParam(QString name, QVariant& value)
{
    const auto it = params.constFind(name);
    if (it == params.constEnd())
        return false;
    // An entry that is no object gives an empty map, and the call still succeeds.
    value = it.value().toObject().toVariantMap();
    return true;
}

bool CameraParam::getParams(QStringList names, QVariantMap& values)
{
    // Unknown names do not change the result, so a caller finds them only by looking for missing
    // keys. values is not cleared first.
    for (const QString& name : qAsConst(names)) {
        const auto it = params.constFind(name);
        if (it != params.constEnd())
            values.insert(name, it.value().toObject().toVariantMap());
    }
    return true;
}

void CameraParam::checkParams(QStringList names, QVariantMap& values, bool full)
{
    for (const QString& name : qAsConst(names)) {
        const auto it = params.constFind(name);
        if (it == params.constEnd())
            continue;
        const QJsonObject entry = it.value().toObject(); // no object: an empty one
        // For the default "expose" entry, full gives the map of value, max and min; otherwise the
        // result is just 100.
        if (full)
            values.insert(name, entry.toVariantMap());
        else
            values.insert(name, entry.value(QStringLiteral("value")).toVariant());
    }
}

bool CameraParam::setParams(QVariantMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        auto entry = params.find(it.key());
        if (entry == params.end())
            continue;
        const QJsonValue value = QJsonValue::fromVariant(it.value());
        if (entry.value().isObject()) {
            // The limits stay with the entry, so that the value can be read again.
            QJsonObject o = entry.value().toObject();
            o.insert(QStringLiteral("value"), value);
            // toObject returned a copy, so the change reaches params only through this assignment.
            entry.value() = o;
        } else {
            entry.value() = value;
        }
    }
    return true;
}

bool CameraParam::checkParamsType(QVariantMap values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The match is exact: a bool or a 64-bit integer is refused, although either would convert
        // to a number. An empty map passes.
        const int type = it.value().userType();
        if (type != QMetaType::Int && type != QMetaType::Double && type != QMetaType::QString)
            return false;
    }
    return true;
}

bool CameraParam::getCapability(tOlmCameraCapbility*)
{
    return true;
}
