#ifndef DRAWROIWIDGET_H
#define DRAWROIWIDGET_H

// The ROI editor: a 240 px column of touch buttons and three combo boxes that the main window
// lays over the camera views while regions are edited, templates are managed, stored pictures
// are looked at or an NG alarm is handled. It decides what the camera views show (gSource),
// which camera and detection point are edited and which commands are offered; the ROI models,
// templates, masks and pictures belong to the camera views; the editor owns the editing state
// that the views share (RoiEditState: drawTool, copyPending, editedDetect, freehandDraw). It
// reaches the main window through SettingsHost.
//
// The work is spread over four sources: drawroiwidget.cpp (panel, image sources, pages,
// opening and leaving, stored pictures), drawroiwidget_commands.cpp (drawing tools, copy and
// delete, ignore points, re-detection and not detecting the mould), drawroiwidget_templates.cpp
// (adding, browsing and deleting templates) and drawroiwidget_commit.cpp (committing the edits).
// Everything runs in the GUI thread.

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "camera/roieditstate.h"

class CammerWidget;
class ColorButton;
class ComboBox;
class SettingsHost;

class DrawROIWidget : public QWidget, public RoiEditState
{
    Q_OBJECT
public:
    DrawROIWidget(SettingsHost* host, QWidget* parent);
    ~DrawROIWidget() override;

    // Text of a template file that cannot be written.
    static constexpr int kTemplateNotSaved = 710;
    // Text of regions the parameter database refused (nothing was changed).
    static constexpr int kRegionsNotSaved = 720;
    static constexpr int kWidth = 240;
    static constexpr int kControlHeight = 81;
    // The drop-downs' font size, before each is fitted to its entries.
    static constexpr int kComboPixelSize = 33;
    // What a caption of the column keeps clear of its button's left and right edges, and an entry
    // of a drop-down clear of the end of its field (before the arrow), in every language: as much
    // as the widest caption keeps that fits the column at the buttons' own size ("Previous
    // Picture"). A caption that would come nearer is shown smaller.
    static constexpr int kCaptionMargin = 10;

    // Opens the editor: editing copies of the active models (unless its save question is up: the
    // answer settles the edits), the detection point and the image source (live during an NG
    // alarm, else the template). That move is the editor's own: it leaves an alarm's output on.
    // alarm: the NG alarm (CycleState::alarmId) the opening is for, 0 for the other openings. The
    // alarm's opening goes on past each box of its move (the notice of "Two same parameters", the
    // login) only while that alarm stands; otherwise it leaves the screen as the alarm's end left
    // it (Restart), or to the opening of the alarm standing now.
    void Reset(bool viewTemplates, int alarm = 0);
    // Closes the editor view.
    void Restart();
    // Selects entry index of the source box (a change runs SlotChangeSource).
    void setSource(int index);
    // Lists the stored pictures of sources 3 and 4 and loads the one at pictureIndex.
    void LoadPic();
    // Fills the detection-point box with n ordinal entries (no caller in the program).
    void ChangeDetectNum(int n);

    // ---- drawing (drawroiwidget_commands.cpp) ----
    // The first point of a polygon was placed in continuation mode.
    void startDrawPloygn();
    // The four drawing buttons' checkable, checked and enabled states for drawTool.
    void setCheckable();
    // "Don't Detect" for every camera without asking (the cycle's safety-door skip).
    void notCheckcur();

    // ---- templates (drawroiwidget_templates.cpp) ----
    // gTempTime := modification time of a template file ("" when it is missing).
    void GetTempTIme(int camera, int detect, int index);
    // Stores the image shown for one camera as a new template of detect; during the NG alarm
    // numbered alarm (CycleState::alarmId) the camera then skips the point in this cycle.
    void AddTemp(int camera, int detect, int alarm);

    // ---- committing (drawroiwidget_commit.cpp) ----
    // The pending edits settled for the cycle (its automatic clearing): committed now, with the
    // commit's question, and true. While the editor's own save question is up nothing is asked
    // again: false, and then runs once the operator's answer to it is carried out, with the whole
    // command the question belongs to.
    bool settleEdits(std::function<void()> then);

    // The one-shot notice of "Two same parameters" (texts 119 and 371): armed at program start,
    // disarmed by the first notice shown.
    static bool sameParamNoticePending;

public slots:
    void SlotChangeSource(int source);
    void SlotChangeCamera(int index);
    void SlotChangeDetect(int index);
    void SlotChangePage();
    void SlotChangeOp();
    void SlotShowHide();
    void SlotReturn();
    void SlotHelp();
    void SlotAutoChange();
    void SlotTimerAutoC();
    void SlotTempLast();
    void SlotTempNext();

    void SlotDrawRect();
    void SlotDrawCircle();
    void SlotDrawPloygn();
    void SlotDrawHand();
    void SlotCopyArea();
    void SlotDeleteROI();
    void SlotDeleteAllROI();
    void SlotShowHideAlarmPoint();
    void SlotIgnoreAlarmPoint();
    void SlotDeleteIgnorePoint();
    // The cycle's "Re-detected" (the safety door's re-detection).
    void SlotReCheck();
    // The operator's press of "Re-detected": while a re-detection waits for its pictures it asks
    // nothing more and says so (text 782).
    void SlotReCheckPressed();
    void SlotNoCheckCur();

    void SlotAddTemp();
    void SlotTempDeleteCur();
    void SlotTempDeleteAll();

    void SlotSaveData();

public:
    ComboBox* sourceBox = nullptr;
    ComboBox* cameraBox = nullptr;
    ComboBox* detectBox = nullptr;
    ColorButton* showHideButton = nullptr;     // 1 "Disp Switching"
    ColorButton* endSetButton = nullptr;       // 5 "End Set"
    ColorButton* changeOpButton = nullptr;     // 6 "View Template" / "Change Area"
    ColorButton* drawRectButton = nullptr;     // 7
    ColorButton* drawCircleButton = nullptr;   // 8
    ColorButton* drawPolygonButton = nullptr;  // 9
    ColorButton* drawHandButton = nullptr;     // 10
    ColorButton* copyButton = nullptr;         // 11
    ColorButton* deleteRoiButton = nullptr;    // 12
    ColorButton* deleteAllRoiButton = nullptr; // 13
    ColorButton* noCheckButton = nullptr;      // 14 "Don't Detect"
    ColorButton* reCheckButton = nullptr;      // 15 "Re-detected"
    ColorButton* helpButton = nullptr;         // 16
    ColorButton* autoChangeButton = nullptr;   // 17 "Live<->Temp"
    ColorButton* tempLastButton = nullptr;     // 18
    ColorButton* tempNextButton = nullptr;     // 19
    ColorButton* tempDeleteButton = nullptr;   // 20 "Delete Temp"
    ColorButton* showIgnoreButton = nullptr;   // 21 "Display Ignored P" (never shown)
    ColorButton* ignoreAlarmButton = nullptr;  // 22 "Ignore Alarm P" (never shown)
    ColorButton* deleteIgnoreButton = nullptr; // 23 "Del Ignored P" (never shown)
    ColorButton* addTempButton = nullptr;      // 24 "Add As Temp"

    int templatePage = 0;           // 1 while the template-browse page is shown
    bool panelLeft = false;         // the panel sits at the left screen edge
    bool refreshEditCopies = false; // the next switch to the template source copies the models again
    bool retrainPending[8] = {};    // per camera: templates changed, retrain at the next commit

    // Stored pictures of sources 3 and 4.
    QString pictureName;
    QImage picture;
    int pictureCamera = 0;
    int picturePoint = 0;
    int pictureCount = 0;
    int pictureOk = 0;
    int pictureIndex = 0;

private:
    CammerWidget* view(int camera) const;
    CammerWidget* currentView() const;
    bool currentIsCamera() const;
    void showTemplate(CammerWidget* v, int detect, int slot);
    void copyEditModels();
    // The answers to the NG alarm numbered alarm, the one standing when they were asked: nothing
    // is committed or done when another alarm, or none, stands once their last box is answered
    // (text 759).
    void allCamerasNoCheck(int alarm);
    // The edits committed (the save question asked), then the point judged again; pressed: the
    // operator's press, which says so when a re-detection waits already.
    void reCheck(int alarm, bool pressed);
    // The point judged again for the answer to alarm; the view moves on to the next NG camera while
    // the alarm goes on.
    void judgeAgain(int alarm);
    // The login of an answer to alarm: false when it is refused, and, the operator told once, when
    // that alarm no longer stands once the operator logged in.
    bool loggedInFor(int alarm);
    // The pending edits settled for an answer to alarm: false, and the operator told once, when
    // that alarm ended while the save question, or the answer's own question asked before it, was
    // up (nothing committed). asked: that question of the answer's, as the log names it.
    bool editsSettledFor(int alarm, const QString& asked = QString());
    void armTool(DrawTool tool);
    void drawShape(DrawTool tool, ColorButton* own, int ownText, const QString& endText, ColorButton* other, int otherText);
    bool continuation() const;
    bool ask(const QString& question) const;
    void warn(const QString& text) const;
    void repaintCurrent();
    // What a commit came to: settled (saved, nothing to save, or answered no), refused by the
    // parameter database (nothing changed, the edits kept), or not made because the alarm it
    // answers ended while its question was up (nothing changed, the edits kept).
    enum class Commit { Settled, Refused, AlarmEnded };
    // SlotSaveData; alarm: the NG alarm the commit answers (0 none), asked: the question of that
    // answer that was up before the commit's own, as the log names it (the log says which question
    // was up when the alarm ended). What waited for its question (settleEdits) runs once the commit
    // is over, or, inside an operator's command, once the command is.
    Commit commitEdits(int alarm = 0, const QString& asked = QString());
    // Runs what waited for the save question, unless a question or a command is still under way.
    void runAfterSaveQuestion();
    // An operator's command of the editor from its press to its end (End Set, "Re-detected",
    // "Don't Detect", "Add As Temp"): what waited for its save question runs once it is carried
    // out whole.
    class Command
    {
    public:
        explicit Command(DrawROIWidget& editor);
        ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

    private:
        DrawROIWidget& editor;
    };
    // The move goes on after a box: it is no alarm's opening (Reset), or that alarm still stands.
    bool openingGoesOn() const;
    // Previous or next picture of the current source.
    void browse(bool forward);

    SettingsHost* window;
    // The editor moves itself (its opening's choice of point and source), not the operator.
    bool programMove = false;
    // The NG alarm whose opening moves the editor (Reset), 0 for any other move.
    int openingAlarm = 0;
    // The save question of a commit is up, and what waits for its answer; the commands under way.
    bool saveQuestionUp = false;
    std::vector<std::function<void()>> afterSaveQuestion;
    int commandsUnderWay = 0;
};

#endif // DRAWROIWIDGET_H
