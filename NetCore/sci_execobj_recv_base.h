#ifndef SCI_EXECOBJ_RECV_BASE_H
#define SCI_EXECOBJ_RECV_BASE_H

#include <QByteArray>
#include <QString>

#include "NetCore/ctask_formdata.h"

// Base of a received message: the header text, the body bytes received so far,
// and the operations a session needs to finish the message.
class SCI_ExecObj_Recv_Base
{
public:
    virtual ~SCI_ExecObj_Recv_Base();
    virtual void addBody(QByteArray data);
    virtual QByteArray showBody();
    virtual QString showHead();
    virtual int getNeedLength() = 0;
    virtual bool analysisIntegrality() = 0;
    virtual CTask_FormData getFormData() = 0;

    int session_index = -1;
    bool is_response = false;
    QString head;
    QByteArray body;
};

#endif // SCI_EXECOBJ_RECV_BASE_H
