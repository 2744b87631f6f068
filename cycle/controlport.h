#ifndef CONTROLPORT_H
#define CONTROLPORT_H

#include "cycle/boardsetup.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IOThread;

// Front end of the serial I/O board, used in the GUI thread. It keeps the wanted output word (with the
// per-output contact inversion and the output-3 mirror applied), publishes it to the polling thread,
// reads the input word with per-input polarity, the input-3 merge and edge detection, and stamps the
// heartbeat that the polling thread watches. Until the system parameters are loaded (gpWPara) its
// port and output contact types are the board setup it started on (the default parameters' unless
// it is given another), its inputs follow the default parameters as a load leaves them.
//
// Output bits: 0 clamping prohibited, 1 ejector prohibited, 2 alarm, 3 reserve, 4..7 extra NG outputs,
// 8 spare. Input bits: 0 mould open, 1 safety door, 2 ejector back, 3 reserve, 4..9 further inputs.
class ControlPort : public QObject
{
    Q_OBJECT
public:
    // Marks the board present, opens its port and publishes all outputs inactive, on the default
    // parameters' board setup or on startSetup until the parameters are loaded.
    explicit ControlPort(QObject* parent = nullptr);
    explicit ControlPort(const BoardSetup& startSetup, QObject* parent = nullptr);
    ~ControlPort() override;

    // The board at the start, before anything may wait: gpControlIO made on the board setup the
    // start finds (BoardSetup::forStart on PARAM.db and BoardSetup::kFile of the working
    // directory), clamping prohibited and published, the board polled; and the start's waits for
    // a database keep the polling thread's heartbeat fresh (keepPolled). A gpControlIO that exists
    // already is kept as it is.
    static ControlPort* openForStart();
    // Stamps the heartbeat of gpControlIO's polling thread, when there is one; the start calls it
    // while it waits.
    static void keepPolled();

    // Starts the polling thread, unconnected, when it does not run yet: the board gets the published
    // word while the start still prepares what the cycle needs.
    void startPolling();
    // Starts the polling thread (or stamps the heartbeat of the one running) and connects its
    // input-change signal, once, to cyclePass in the context of cycleOwner (the machine's cycle
    // pass): the connection, and the input changes already on their way, end when cycleOwner goes;
    // a later call connects the next one.
    void InitIOThread();
    // Follows the parameters loaded since the port was opened: opens the port they name when it is
    // another one (the polling thread waits meanwhile) and sets all outputs inactive by their
    // contact types; the board sees them after IOFlashOut. With rememberFile, their board setup is
    // kept in that file (BoardSetup::remember), now and whenever it changes later.
    void applyParameters(const QString& rememberFile = QString());
    // Keeps the port and contact types the port started on while gpWPara holds start values that
    // no parameter database gave.
    void keepStartSetup();

    // The cycle pass that an input change runs and the object that lives as long as it; the
    // machine sets both while its cycle exists. Without them the polling thread runs unconnected.
    static std::function<void()> cyclePass;
    static QObject* cycleOwner;

    // Sets output index (0..8) active (flag non-zero) or inactive in the wanted word; the board sees
    // it after IOFlashOut.
    void IOSetOut(int index, int flag);
    // All nine outputs inactive (an inverted output then has its bit set).
    void IOResetAllOut();
    // The outputs as last set, written again by the contact types and output mirror in force now,
    // and published: a change of the wiring keeps what the outputs mean.
    void IOReapply();
    // Publishes the wanted word to the polling thread; emits sigIOChange when it differs from the word
    // published before.
    void IOFlashOut();
    // Output: the bit as written to the board. Input: 1 when input index is active by its polarity
    // (from the word taken by the last IOInTrigger).
    int IOState(int isOutput, int index);
    // True once per change of input pos from inactive to active, counted between calls for that input.
    // On the standard machine it also notes the safety door's opening (input 1 going inactive).
    bool IOInTrigger(int pos);
    // The safety door opened since the last call (the alarm output is to go off), once.
    bool takeDoorOpened();
    // The next IOInTrigger of input pos takes it as a change when it is active then: a start counts
    // an input that is on already as its edge.
    void IOReArm(int pos);
    // Stamps the GUI thread's heartbeat for the polling thread.
    void updateThreadProtectTiming();

    bool previousLevel[16] = {};  // raw level of each input at its last IOInTrigger call
    int outputWord = 0;           // wanted output word, bits as the board must show them
    int inputSnapshot = 0;        // input word of the last IOInTrigger call, input-3 merge applied
    IOThread* pollThread = nullptr;

signals:
    // The published output word changed.
    void sigIOChange();

private:
    bool followsParameters() const;
    int contactType(int output) const;
    int mirroredOutput() const;
    void rememberSetup();

    BoardSetup m_start;         // port and contact types until the parameters are followed
    bool m_keepStart = false;   // keepStartSetup: the loaded start values are not followed
    QString m_rememberFile;     // where the board setup in force is kept, empty for nowhere
    std::optional<BoardSetup> m_remembered;  // what the file holds
    int m_published = 0;  // word published by the last IOFlashOut that changed it
    int m_active = 0;     // outputs set active, bit per output, before contact types and mirror
    bool m_doorOpened = false;  // the safety door's opening noted by IOInTrigger, not yet taken
    QMetaObject::Connection m_cycleConnection;  // the polling thread's input changes to cyclePass
};

extern ControlPort* gpControlIO;

#endif // CONTROLPORT_H
