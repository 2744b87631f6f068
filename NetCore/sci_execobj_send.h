#ifndef SCI_EXECOBJ_SEND_H
#define SCI_EXECOBJ_SEND_H

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include "NetCore/ctask_formdata.h"

class QTcpSocket;

// Writer of one record: turns a CTask_FormData into the bytes of the message
// format and writes them to a connected socket, in the socket's thread.
class SCI_ExecObj_Send
{
public:
    SCI_ExecObj_Send();
    explicit SCI_ExecObj_Send(const CTask_FormData& record, const QString& fileBaseDir = QString());

    void SerializeWrite(QTcpSocket* socket);
    void Integrality_RequestJson(const CTask_FormData& record);
    void Integrality_ResponseJson(const CTask_FormData& record, int code, const QString& message);
    void Integrality_ResponseBinaryStream(const CTask_FormData& record);
    void Integrality_ResponseFile(const CTask_FormData& record);
    void Integrality_Mat(const CTask_FormData& record);
    void SendFixLand(const QByteArray& bytes);

    // The bytes the writers put on the wire (used by the writers and by tests).
    static QByteArray headerBytes(const CTask_FormData& record, const QString& contentType, qint64 length);
    static QByteArray requestJsonBytes(const CTask_FormData& record);
    static QByteArray responseJsonBytes(const CTask_FormData& record, int code, const QString& message);
    static QList<QByteArray> multipartBlocks(const CTask_FormData& record, qint64* total);
    static const QByteArray& boundary();
    // False when the method, url, task id or device id holds a control
    // character: such a record is never written (it would break the header).
    static bool headerValuesSafe(const CTask_FormData& record);

    // A file named in a record is sent only when it lies inside this folder
    // (symbolic links and ".." resolved); with no folder set no file is sent.
    // A relative name is taken relative to the folder. Returns the file's
    // canonical path, or an empty text when the file is missing or outside.
    static QString resolveFile(const QString& name, const QString& baseDir);

    qint64 create_ms = 0;
    CTask_FormData task;
    QTcpSocket* socket = nullptr;
    QString file_base_dir;

private:
    bool connected() const;
};

Q_DECLARE_METATYPE(SCI_ExecObj_Send)

#endif // SCI_EXECOBJ_SEND_H
