/*
 * Gathers a message's body bytes in arrival order and hands out copies of body and header.
 */
#include "NetCore/sci_execobj_recv_base.h"

SCI_ExecObj_Recv_Base::~SCI_ExecObj_Recv_Base() = default;

void SCI_ExecObj_Recv_Base::addBody(QByteArray data)
{
    body.append(data);
}

QByteArray SCI_ExecObj_Recv_Base::showBody()
{
    return body;
}

QString SCI_ExecObj_Recv_Base::showHead()
{
    return head;
}
