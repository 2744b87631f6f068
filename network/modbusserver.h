#ifndef MODBUSSERVER_H
#define MODBUSSERVER_H

#include <QObject>

class QTcpServer;

// Modbus TCP server of the production data. For now it only holds its port open; the register
// protocol comes with its own change.
class ModbusServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 502;

    // Starts listening on all addresses at port (0: any free port). A port that cannot be bound
    // is logged once and leaves the server idle.
    explicit ModbusServer(quint16 port = kDefaultPort, QObject* parent = nullptr);
    ~ModbusServer() override;

    bool isListening() const;
    // The bound port, 0 while not listening.
    quint16 serverPort() const;

private:
    QTcpServer* m_server = nullptr;
};

#endif // MODBUSSERVER_H
