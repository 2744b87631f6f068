#ifndef SCI_EXECOBJ_RECV_H
#define SCI_EXECOBJ_RECV_H

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include "NetCore/ctask_formdata.h"
#include "NetCore/sci_execobj_recv_base.h"

// Parser of one received message: built from the header block (start line to
// the last header line), fed the body bytes, then asked whether the message is
// complete and well formed. Unusable messages and parts are dropped silently.
class SCI_ExecObj_Recv : public SCI_ExecObj_Recv_Base
{
public:
    // What the header says about the connection: a Content-Length that is
    // negative or does not fit, or a body above the limit, leaves the stream
    // unusable and the caller has to close the connection.
    enum HeadStatus { HeadOk = 0, HeadBadLength = 1, HeadTooLarge = 2 };

    SCI_ExecObj_Recv(const QByteArray& header, int session_index, qint64 maxBodyBytes = defaultMaxBodyBytes());

    void addBody(QByteArray data) override;
    void setDuplex_Info(const QHostAddress& address, quint16 port);
    int getNeedLength() override;
    bool analysisIntegrality() override;
    CTask_FormData getFormData() override;

    HeadStatus headStatus() const { return head_status; }
    bool shouldClose() const { return head_status != HeadOk; }
    // The task id or the user id holds a control character (after the blanks
    // were removed): the message is refused.
    bool hasBadHeaderValue() const { return bad_header_value; }

    static bool analysisIntegrality_json(const QByteArray& body, CTask_FormData& task);
    static bool analysisIntegrality_multipart(const QByteArray& boundary, const QByteArray& body, CTask_FormData& task);
    static bool analysisIntegrality_file(const QByteArray& body, CTask_FormData& task);

    // Largest body a header may announce (default 64 MiB).
    static qint64 defaultMaxBodyBytes();
    // Largest image width or height a multipart description may give (default 16384).
    static void setMaxImageSide(int side);
    static int maxImageSide();

    QString method;
    QString url;
    QString uuid;
    QString user_id;
    QString content_type;
    int content_length = 0;
    CTask_FormData task;

private:
    HeadStatus head_status = HeadOk;
    bool bad_header_value = false;
};

#endif // SCI_EXECOBJ_RECV_H
