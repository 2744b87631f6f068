#ifndef ZRP_TEXT_H
#define ZRP_TEXT_H

// The ZRP text protocol of a cell: one networked I/O box, its main smart camera, further smart
// cameras and a configuring application on one IPv4 network. Every message is one UDP datagram
// of one line of text, "<" role ";" number [";" uuid [";" value ...]] ">", sent once from the
// local address in the destination's subnet. Answers go to the requester's address at the
// well-known port of its role, never back to the request's source port.
//
// This file holds what both ends share: the records, the parsing steps, the text form of an I/O
// word and the ports. UDP_IO_T2v (the box) and ZRP_Interaction_Manager (a camera) act on the
// messages.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <netinet/in.h>

class QByteArray;
class QJsonObject;

namespace Zrp {

// Well-known ports by role letter.
constexpr int PortApplication = 10410; // "A"
constexpr int PortBox = 10411;         // "S"
constexpr int PortCamera = 10412;      // "C"

// What a receiver makes of one datagram; only its log sees it.
constexpr const char* FormatError = "format_error";
constexpr const char* Discard = "discard";
constexpr const char* Success = "success";
constexpr const char* Ignore = "ignore";
constexpr const char* UnknownError = "unknow error";

} // namespace Zrp

// A message as the I/O box parsed it.
struct ZRP_Procotol_IO {
    QString sender_ip;      // source address of the datagram
    int sender_port = -1;   // its source port (host order); answers never go there
    QString role = QStringLiteral("E");
    int number = 0;
    QString uuid;           // field 3, when there is one
    QString maincam_uuid;   // main camera of a modify cells or of a repair answer
    QString maincam_ip;
};
Q_DECLARE_METATYPE(ZRP_Procotol_IO)

// One device of a cell.
struct ZRP_Procotol_Device_Cell {
    QString uuid;
    QString address;
    int index = 0; // 1-based position in the camera file's sub-camera list; 0 elsewhere
};

// A message as a camera parsed it, and a camera's cell configuration.
struct ZRP_Procotol_Struct {
    QString sender_ip;
    int sender_port = -1;
    QString role;
    int number = 0;
    QString uuid;
    QString machine_id;
    ZRP_Procotol_Device_Cell io;
    ZRP_Procotol_Device_Cell main_camera;
    QList<ZRP_Procotol_Device_Cell> subcameras;
    QString camcfg_str; // the cell configuration text of this record
};
Q_DECLARE_METATYPE(ZRP_Procotol_Struct)

// The grammar of the protocol.
class ZRP_Text
{
public:
    // Parsing steps shared by every receiver: the text ends at the first NUL byte, spaces are
    // removed, one carriage return at the very end is dropped; the text must then be at least
    // 5 characters between "<" and ">" and hold at least two ";"-separated fields (empty fields
    // kept). body is the text without the brackets. False: a format error.
    static bool parse(const QByteArray& datagram, QString& body, QStringList& fields);
    // parse, then the record's leading fields from the sender and the fields: sender_ip,
    // sender_port, role, number and (with three fields or more) uuid.
    template <class Record>
    static bool parse(const sockaddr_in& sender, const QByteArray& datagram, Record& record, QString& body,
                      QStringList& fields)
    {
        if (!parse(datagram, body, fields))
            return false;
        record.sender_ip = senderIp(sender);
        record.sender_port = senderPort(sender);
        record.role = fields.at(0);
        record.number = number(fields.at(1));
        if (fields.size() >= 3)
            record.uuid = fields.at(2);
        return true;
    }
    static QString senderIp(const sockaddr_in& sender);
    static int senderPort(const sockaddr_in& sender);
    // Field 2 as a decimal number; 0 when it is not one.
    static int number(const QString& field);
    // "<" fields joined with ";" ">".
    static QByteArray build(const QStringList& fields);

    // Bits 0 to 7 of word as eight "0"/"1" characters, bit 0 first.
    static QString wordText(int word);
    // Every digit d at position i adds d << i; other characters only take up a position;
    // positions from 32 on add nothing.
    static int wordValue(const QString& text);
    // Exactly eight characters, each "0" or "1": the only word text a handler takes.
    static bool isWord(const QString& text);

    // Dotted-quad IPv4 text (four decimal parts 0 to 255).
    static bool isIPv4(const QString& text);

    // The cell configuration text of a modify cells ("A;22;...") or of a camera's discover
    // answer ("C;21;..."): everything after the first non-empty third field. False when the
    // body does not start with prefix ("A;22;" or "C;21;") followed by such a field and ";".
    static bool cellTextOf(const QString& body, const QString& prefix, QString& text);

    // The configuration files of both ends (one JSON object each). Read: false when the file
    // cannot be opened; a text that is no JSON object reads as an empty object. Write: indented,
    // in one piece (a temporary file renamed over the old one); false, and the old file as it
    // was, when it cannot be written.
    static bool readJsonObject(const QString& path, QJsonObject& object);
    static bool writeJsonObject(const QString& path, const QJsonObject& object);
};

#endif // ZRP_TEXT_H
