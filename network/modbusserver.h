#ifndef MODBUSSERVER_H
#define MODBUSSERVER_H

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QSemaphore;

// Modbus TCP server of the run status and the production counts, on port 502 of every address.
// Its sockets live in a worker thread of its own. Holding registers 0..3 (run status, detect
// status, the largest per-camera detection count, the NG count) are read from a snapshot that the
// GUI thread publishes every cycle pass (getData), so a read never waits for the GUI thread; the
// value 1 written to holding register 4 resets the per-camera detection and NG counts in the GUI
// thread, and the reply follows the reset. Requests are framed by the MBAP length field; a
// function other than 3 and 16, an address range past the register space or a bad quantity or
// byte count is answered with the Modbus exception.
class ModbusServer : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 502;
    // Connections kept at once; a new one beyond them closes the one quiet the longest.
    static constexpr int kMaxConnections = 64;

    // Starts listening on all addresses at port (0: any free port) and returns when the worker
    // listens or has failed to. A port that cannot be bound is logged once and leaves the server
    // idle.
    // saveCounters stores the production counters after a reset (the main window's CountWrite);
    // empty, the reset only zeroes them.
    explicit ModbusServer(quint16 port = kDefaultPort, std::function<void()> saveCounters = {},
                          QObject* parent = nullptr);
    ~ModbusServer() override;

    // Stops the worker, then listens on address and port; false when that fails.
    bool reAction(const QHostAddress& address, quint16 port);
    bool initialize();
    void deinitialize();
    bool isRunning() const;
    bool isListening() const { return isRunning(); }
    // The bound port, 0 while not listening.
    quint16 serverPort() const;
    // Connections open now.
    int connectionCount() const;

    // GUI thread: publishes holding registers 0..3 from the cycle's state and the counters.
    void getData();
    // Publishes the holding registers 0..3 that reads answer from now on (any thread).
    void setRegisters(const std::array<quint16, 4>& values);
    std::array<quint16, 4> registers() const;

    // The reset of a write of 1 to holding register 4, run in the GUI thread; by default it zeroes
    // gAllNum and gFailNum of the eight cameras and saves the counters (saveCounters).
    std::function<void()> counterReset;

    // What one request frame gets: the reply (empty: none) and whether the counters are to be
    // reset before the reply goes out.
    struct Outcome
    {
        QByteArray reply;
        bool reset = false;
    };
    // Size of the frame at the front of buffer by its MBAP header: 0 while incomplete, -1 when the
    // length field cannot be Modbus (the stream is lost).
    static int frameLength(const QByteArray& buffer);
    // Handles one whole frame against the holding registers 0..3.
    static Outcome analysis(const QByteArray& frame, const std::array<quint16, 4>& registers);
    static Outcome funcRead(const QByteArray& frame, const std::array<quint16, 4>& registers);
    static Outcome funcWrite(const QByteArray& frame);
    // Appends quantity big-endian register values from start (0 from register 4 on).
    static void appendData(QByteArray& reply, int start, int quantity, const std::array<quint16, 4>& registers);
    // The exception reply to frame with code.
    static QByteArray exceptionReply(const QByteArray& frame, quint8 code);

signals:
    // Worker thread: a write asks for the counter reset.
    void modifyData();
    void readyToClose();

private:
    struct Private;
    void runWorker(QSemaphore* started, bool* ok);
    bool onStart();
    void onFinish();
    void resetCounters();

    std::unique_ptr<Private> d;
    QHostAddress address_;
    quint16 port_ = 0;
    std::atomic<quint64> registers_{0};
};

#endif // MODBUSSERVER_H
