#ifndef ZRP_CELLCFG_H
#define ZRP_CELLCFG_H

#include <QString>

#include "NetCore/zrp_text.h"

// A camera's cell configuration: which machine the cell belongs to, its I/O box, its main camera
// and its cameras. It travels as one line of text in the camera discover and modify-cells
// messages,
//
//     (machine);(box uuid;box address);(main uuid;main address);(uuid;address;uuid;address...)
//
// a group being "()" when it is not complete, and a camera keeps it as a JSON file ("camcfg.json"
// in its working directory; keys "ps_machineid", "ps_io_uuid", "ps_io_address",
// "ps_main_camera_uuid", "ps_main_camera_address", "ps_sub_camera" with objects of
// "ps_sub_camera_uuid" and "ps_sub_camera_address").
class ZRP_CellCfg
{
public:
    // The text of a configuration. Sub-camera entries without uuid or address, and the entry on
    // the main camera's address, are not written.
    static QString make(const ZRP_Procotol_Struct& cfg);
    // A fresh record from a text (message fields at their defaults); false, out untouched, when
    // the text does not hold four groups. A group with the wrong number of parts stays empty.
    static bool parse(const QString& text, ZRP_Procotol_Struct& out);

    // Reads the file into cfg: every text replaced (empty when missing), sub cameras appended
    // with indexes 1, 2, ...; a missing or unreadable file leaves cfg alone. camcfg_str is set
    // to the configuration's text in every case.
    static void load(const QString& path, ZRP_Procotol_Struct& cfg);
    // Writes the file in one piece: false, and the old file as it was, when it cannot be written.
    static bool save(const QString& path, const ZRP_Procotol_Struct& cfg);
};

#endif // ZRP_CELLCFG_H
