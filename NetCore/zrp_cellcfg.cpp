/*
 * Converts a cell configuration between the record other code works on, the one-line text sent in
 * messages and the JSON file on disk. make and parse handle the text, load and save the file, and
 * no state is kept between calls. load ends by running make, so the record's text follows what was
 * read, while parse and save leave camcfg_str out. The text form drops incomplete or redundant
 * devices; the file keeps them.
 */
#include "NetCore/zrp_cellcfg.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

namespace {

QString pairGroup(const ZRP_Procotol_Device_Cell& cell)
{
    // Half a pair counts as none: "()" reads back through pairOf as an empty device, because an
    // empty capture splits into one part, not two.
    if (cell.uuid.isEmpty() || cell.address.isEmpty())
        return QStringLiteral("();");
    return QLatin1Char('(') + cell.uuid + QLatin1Char(';') + cell.address + QStringLiteral(");");
}

// A group of exactly two parts as a device; otherwise the device stays empty.
ZRP_Procotol_Device_Cell pairOf(const QString& group)
{
    ZRP_Procotol_Device_Cell cell;
    const QStringList parts = group.split(QLatin1Char(';'));
    if (parts.size() == 2) {
        cell.uuid = parts.at(0);
        cell.address = parts.at(1);
    }
    return cell;
}

QString text(const QJsonObject& object, const char* key)
{
    // A missing key and a value that is no JSON string both read as an empty text.
    return object.value(QLatin1String(key)).toString();
}

} // namespace

QString ZRP_CellCfg::make(const ZRP_Procotol_Struct& cfg)
{
    QString out = cfg.machine_id.isEmpty() ? QStringLiteral("();") : QLatin1Char('(') + cfg.machine_id + QStringLiteral(");");
    out += pairGroup(cfg.io);
    out += pairGroup(cfg.main_camera);
    QStringList items;
    for (const ZRP_Procotol_Device_Cell& cell : cfg.subcameras) {
        // With no main camera address the last test drops nothing, since an empty cell address has
        // already failed the test before it.
        if (!cell.uuid.isEmpty() && !cell.address.isEmpty() && cell.address != cfg.main_camera.address)
            items << cell.uuid + QLatin1Char(';') + cell.address;
    }
    return out + QLatin1Char('(') + items.join(QLatin1Char(';')) + QLatin1Char(')');
}

bool ZRP_CellCfg::parse(const QString& text, ZRP_Procotol_Struct& out)
{
    // The pattern is not anchored, so text before the first bracket or after the last one is
    // ignored. Example: "(M);(b;x);();(u;y)" gives machine M, box b at x, no main camera and one
    // sub camera u at y.
    static const QRegularExpression pattern(QStringLiteral("\\((.*)\\);\\((.*)\\);\\((.*)\\);\\((.*)\\)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // Filling a separate record keeps out whole until the text has matched, and clears whatever
    // out held before.
    ZRP_Procotol_Struct fresh;
    fresh.machine_id = match.captured(1);
    fresh.io = pairOf(match.captured(2));
    fresh.main_camera = pairOf(match.captured(3));
    const QStringList parts = match.captured(4).split(QLatin1Char(';'));
    // An odd number of parts drops the whole list, since uuids and addresses could no longer be
    // paired reliably. "u;x;v;y" gives two cameras; an empty group splits into one empty part and
    // gives none.
    if (parts.size() >= 2 && parts.size() % 2 == 0) {
        for (int i = 0; i < parts.size(); i += 2) {
            ZRP_Procotol_Device_Cell cell;
            cell.uuid = parts.at(i);
            cell.address = parts.at(i + 1);
            fresh.subcameras << cell;
        }
    }
    out = fresh;
    return true;
}

void ZRP_CellCfg::load(const QString& path, ZRP_Procotol_Struct& cfg)
{
    QJsonObject object;
    if (ZRP_Text::readJsonObject(path, object)) {
        cfg.machine_id = text(object, "ps_machineid");
        cfg.io.uuid = text(object, "ps_io_uuid");
        cfg.io.address = text(object, "ps_io_address");
        cfg.main_camera.uuid = text(object, "ps_main_camera_uuid");
        cfg.main_camera.address = text(object, "ps_main_camera_address");
        cfg.main_camera.index = 0;
        const QJsonValue list = object.value(QLatin1String("ps_sub_camera"));
        if (list.isArray()) {
            const QJsonArray array = list.toArray();
            for (int i = 0; i < array.size(); ++i) {
                const QJsonObject entry = array.at(i).toObject();
                ZRP_Procotol_Device_Cell cell;
                cell.uuid = text(entry, "ps_sub_camera_uuid");
                cell.address = text(entry, "ps_sub_camera_address");
                // An element that is no object still takes up its position with empty texts, so
                // the indexes follow the file's order without gaps.
                cell.index = i + 1;
                cfg.subcameras << cell;
            }
        }
    }
    // Built after the branch, so a record whose file could not be opened also gets a text matching
    // its present fields.
    cfg.camcfg_str = make(cfg);
}

bool ZRP_CellCfg::save(const QString& path, const ZRP_Procotol_Struct& cfg)
{
    QJsonObject object;
    object.insert(QStringLiteral("ps_machineid"), cfg.machine_id);
    object.insert(QStringLiteral("ps_io_uuid"), cfg.io.uuid);
    object.insert(QStringLiteral("ps_io_address"), cfg.io.address);
    object.insert(QStringLiteral("ps_main_camera_uuid"), cfg.main_camera.uuid);
    object.insert(QStringLiteral("ps_main_camera_address"), cfg.main_camera.address);
    QJsonArray list;
    // Unlike make, this writes incomplete entries and the one on the main camera's address too.
    // The index is not stored; load numbers the entries again by position.
    for (const ZRP_Procotol_Device_Cell& cell : cfg.subcameras) {
        QJsonObject entry;
        entry.insert(QStringLiteral("ps_sub_camera_uuid"), cell.uuid);
        entry.insert(QStringLiteral("ps_sub_camera_address"), cell.address);
        list.append(entry);
    }
    object.insert(QStringLiteral("ps_sub_camera"), list);
    return ZRP_Text::writeJsonObject(path, object);
}
