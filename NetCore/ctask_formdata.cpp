/*
 * Sorts a message record by which of its containers are filled, and moves JSON objects into and
 * out of its variants map. variantToJsonObject alone decides what counts as a JSON object;
 * getTaskPkgType and extract_jsonobject both rely on it, so a type added there changes both
 * results.
 */
#include "NetCore/ctask_formdata.h"

#include <QJsonDocument>
#include <QJsonValue>

CTask_FormData::CTask_FormData() = default;

int CTask_FormData::getTaskPkgType() const
{
    // Images and byte blocks in the same record give 0; variants are not looked at once either is
    // present.
    if (!mats.isEmpty())
        return bytes.isEmpty() ? 2 : 0;
    if (!bytes.isEmpty())
        return 3;
    if (variants.isEmpty())
        return 1;
    // The first key in map order decides alone: with "a" holding a number and "b" an object the
    // result is 0.
    return variantToJsonObject(variants.first()) ? 1 : 0;
}

void CTask_FormData::set_jsonobject(QJsonObject json, QString newUrl, QString newUuid, int index)
{
    if (!newUrl.isEmpty())
        url = newUrl;
    if (!newUuid.isEmpty())
        uuid = newUuid;
    if (session_index != -1)
        session_index = index;
    variants.clear();
    variants.insert(QStringLiteral("result"), json);
}

QJsonObject CTask_FormData::extract_jsonobject() const
{
    QJsonObject found;
    for (auto it = variants.cbegin(); it != variants.cend(); ++it) {
        QJsonObject o;
        // No break here, so the object with the last key in map order wins; without one the result
        // is an empty object.
        if (variantToJsonObject(it.value(), &o))
            found = o;
    }
    return found;
}

bool CTask_FormData::variantToJsonObject(const QVariant& v, QJsonObject* out)
{
    // *out is written only on the paths that return true.
    switch (v.userType()) {
    case QMetaType::QJsonObject:
        if (out)
            *out = v.toJsonObject();
        return true;
    case QMetaType::QJsonValue: {
        const QJsonValue jv = v.toJsonValue();
        if (!jv.isObject())
            return false;
        if (out)
            *out = jv.toObject();
        return true;
    }
    case QMetaType::QJsonDocument: {
        const QJsonDocument doc = v.toJsonDocument();
        if (!doc.isObject())
            return false;
        if (out)
            *out = doc.object();
        return true;
    }
    case QMetaType::QVariantMap:
        if (out)
            *out = QJsonObject::fromVariantMap(v.toMap());
        return true;
    case QMetaType::QVariantHash:
        if (out)
            *out = QJsonObject::fromVariantHash(v.toHash());
        return true;
    default:
        return false;
    }
}
