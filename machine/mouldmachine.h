#ifndef MOULDMACHINE_H
#define MOULDMACHINE_H

// The machine without a screen: the cycle's state and its timers, one moulding cycle that lives
// as long as the machine and decides every output word, the cameras' channels and the live and
// edit parameter records. The screen reaches it through MachineFace; what the cycle does on the
// screen (boxes, views, records, reports) it asks of the CycleHooks the window attaches. The
// I/O board is the port opened at the start (gpControlIO), used by nothing else.
//
// The main window's start-up runs the machine's steps in its own order: parameters, port,
// channels, cycle.

#include "camera/machineface.h"
#include "cycle/cyclehooks.h"

#include <QObject>
#include <QRgb>
#include <QVector>

#include <memory>
#include <vector>

class ControlPort;
class MouldCycle;

class MouldMachine : public QObject, public MachineFace
{
    Q_OBJECT
public:
    explicit MouldMachine(QObject* parent = nullptr);
    ~MouldMachine() override;

    // ---- start-up steps ----
    // The I/O board, before anything may wait: polled from here on with clamping prohibited, on
    // the port and contact types the start finds until the parameters are loaded (a port opened
    // before is taken as it is). Opened once: a second call keeps the port and who owns it. The
    // machine closes a port it opened itself when it goes. While the start waits,
    // keepBoardPolled keeps it polled.
    void openBoard();
    static void keepBoardPolled();
    // The board on the port and contact types of the loaded parameters, which are kept in the
    // application directory for the next start; start values that no parameter database gave
    // leave it on those it started on. Clamping still prohibited.
    void followBoardParameters(bool parametersRead);
    // From here on the board's input changes run the cycle.
    void connectBoardInputs();
    // No more board traffic: the outputs stay as the cycle last set them.
    void closeBoard();
    // The live parameters and their edit copy from PARAM.db (gpWPara, gpWParaBak); the first point
    // and stage.
    void loadParameters();
    // The screen's side of the cycle; the cycle exists from here on, until detach.
    void attach(CycleHooks& hooks);
    // The screen goes: the cycle ends with it (its timers stop, the board's input changes no
    // longer run a pass).
    void detach();
    // The cameras' channels, from the camera manager's records in their order: a camera that
    // does not open is dropped and the next one takes its number (numCamera: those that opened);
    // simulated cameras when none opens.
    void buildChannels();
    // The cameras' channels the cycle drives (channels of another owner).
    void useChannels(const CameraChannels& channels);
    // Detection on, the pass running every 100 ms and at once on an input change.
    void start();
    // Nothing is judged and clamping stays prohibited for as long as the program runs; why names
    // the file the start could not use (for the log; each call adds its own).
    void runWithoutParameters(const QString& why);

    // The cycle (for the screen's hooks and tests) and its state.
    MouldCycle& cycle();
    CycleState& state();

    // ---- MachineFace ----
    const CycleState& cycleState() const override;
    CameraChannels channels() const override;
    int boardState(int kind, int i) const override;
    void cameraLost() override;
    void startStop() override;
    void startDetection() override;
    void manualCheck(int point) override;
    void areaSetting(bool on) override;
    void resumeDetection() override;
    void resample(int camera) override;
    bool reDetect(int point, int alarm) override;
    bool reDetectionWaits() const override;
    bool dontDetect(int camera, int point, int alarm) override;
    bool dontDetectAll(int point, int alarm) override;
    bool templateAdded(int camera, int point, int alarm) override;
    void resumeAfterEditor() override;
    void alarmPictureLeft() override;
    void productionAlarmConfirmed() override;
    void applySettings(const WizardPara& committed, int stage) override;
    void keepRawFrames(bool on) override;
    void setCameraSpeed() override;
    void showCamera(int camera) override;

signals:
    // A cycle pass ended (the outward services take what it left).
    void passed();
    // The board got another output word (the status panel shows it).
    void outputsPublished();

private:
    void connectTimers();
    // One cycle pass (the cycle timer's, and the board's input changes').
    void runPass();

    CycleState m_state;
    std::unique_ptr<WizardPara> m_live;  // gpWPara
    std::unique_ptr<WizardPara> m_edit;  // gpWParaBak
    QVector<QRgb> m_greyTable;
    CameraChannels m_channels;
    std::vector<std::unique_ptr<CameraChannel>> m_ownChannels;
    std::unique_ptr<MouldCycle> m_cycle;
    // Lives exactly as long as the cycle: what calls into the cycle from elsewhere (the polling
    // thread's input changes) is connected in its context and goes with it.
    std::unique_ptr<QObject> m_cycleScope;
    ControlPort* m_port = nullptr;  // the board, the machine's own when it opened it
    bool m_ownsPort = false;
};

#endif // MOULDMACHINE_H
