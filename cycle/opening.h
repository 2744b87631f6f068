#ifndef OPENING_H
#define OPENING_H

// The opening under way: everything that belongs to one opening of the mould, in one record, so
// that whatever ends an opening ends all of it. Its pictures (with the external trigger, per
// camera, the picture it delivered of this opening, before or after the edge that started its
// cycle) and its cycle: what started it (an input's edge, or the external trigger's pictures
// standing for it), the stage edges that came for it and are still to be entered, its stages still
// to enter, its points (in their delays, waiting for their pictures, held by a camera or by its NG
// alarm), its Re-Mold re-detection with what is left of the budget, and its mould point's verdict.
//
// Begun afresh by the edge (or the pictures) that starts a cycle (begin). Ended whole (end) by the
// mould's closing (started by its input, its delays already running run on until the next
// opening's edge), the operator's stop, a start of its own and the operator's "close unchecked".
// Its pictures outlast every end but the closing's (Pictures::forget) and "close unchecked"'s,
// which keeps only those of the opening it lets close (Pictures::keepOnly): a start into the open
// mould keeps what the cameras delivered of it. An NG alarm keeps the opening
// whole (its other points held, its stage edges kept), as do a continued start and a camera hold.
// The record decides nothing about cameras, the board or timers: the cycle tells it what happened
// and asks it.

#include <QtGlobal>

class Opening
{
public:
    static constexpr int kSlots = 8;
    // How long a due point (or a re-detection) waits for a camera to deliver a picture of its
    // moment, re-checked at the short period below; the external trigger waits as long for a
    // camera that stays silent while the others delivered.
    static constexpr qint64 kPictureWaitMs = 500;
    static constexpr int kPictureRecheckMs = 20;

    // ---- its pictures (external trigger) ----
    // Every picture is of the opening it was taken in (the numbers of OpenInputs), marked when it
    // is delivered; a camera's newest picture is the one it keeps. They are kept here beside the
    // opening under way: a start into the open mould judges those of its opening, and the next
    // opening's pictures stay that opening's whoever judged them before its cycle.
    struct Pictures
    {
        int of[8] = {};           // the opening each camera's newest picture is of, 0: none kept
        int alsoOf[8] = {};       // ... the other opening it is of (taken with two openings' inputs on), 0: none
        int trigBase[8] = {};     // ... the camera's frame number before its first picture of it
        int taken = 0;            // the newest opening whose pictures started a cycle or were its cycle's
        int cycleOf = 0;          // the newest opening a cycle began for (not a manual check's snapshot)
        int lostWithFrame = 0;    // cameras lost after they delivered it: once back they count as having delivered it
        qint64 extWaitSince = -1; // since when some cameras delivered and not all (ms), -1: no wait
        int letClose = 0;         // the opening the operator let close unchecked: no camera is waited for it
        // The cameras with a picture of opening, bit per camera.
        int delivered(int opening) const;
        // The newest opening a picture is kept of, 0: none.
        int newest() const;
        // Camera c delivered a picture of opening (and of also, the other opening under way as it
        // was taken, 0: none); frame: its frame number.
        void deliver(int c, int opening, int frame, int also = 0);
        // The pictures of opening are forgotten (the mould closed on it).
        void forget(int opening);
        // Every picture is forgotten but those of opening (of another opening too, when taken with
        // both under way) and of other (another opening still under way, 0: none), which start
        // again as none yet judged.
        void keepOnly(int opening, int other = 0);
    };
    Pictures pictures;

    // ---- its cycle ----
    // The cycle starts afresh: input k's edge, or with pictures the external trigger's pictures
    // standing for it; on: the input is on now; base: the cameras' frame numbers its pictures start
    // from; mouldBudget: the Re-Mold re-detections of its mould point. Nothing of the opening before
    // is left but its pictures, the stage inputs a start found on (startStages) and the stage edges
    // that came with it during the alarm of the one before (nextStageEdges, now its stageEdges).
    void begin(int k, bool pictures, bool on, const int (&base)[8], int mouldBudget);
    // Ends whole: its points, stages, edges, re-detection and verdicts go; nothing of it runs on or
    // is judged again. Its pictures stay.
    void end();
    // Ends as end() does, but what an NG alarm standing (alarmStands) is about stays the alarm's
    // until it is answered: its mould point's verdict (the answer's OK is that point's), and the
    // operator's re-detection of it (the editor's, the safety door's) whether or not it stands; and
    // the verdict of a step judged on learnt templates stays the region check's.
    void endBesideItsAlarm(bool alarmStands);
    // Begun, and the mould has not closed on it.
    bool lasts() const { return input >= 0 && !closed; }
    // Pictures taken now are not of it: the mould closed on it, or its input, on in it, is off
    // (inputOff: that input is off now).
    bool gone(bool inputOff) const { return closed || (inputOn && inputOff); }

    int input = -1;           // the input whose edge started it (or its pictures stood for), -1: none begun
    int number = 0;           // the opening its cycle is of (OpenInputs' numbers), 0: none
    bool byPictures = false;  // ... the external trigger's pictures stood for that edge
    bool inputOn = false;     // that input was on in it
    bool closed = false;      // the mould closed on it
    int cycleBase[8] = {};    // the cameras' frame numbers its pictures start from
    int fallBase[8] = {};     // ... and end at, once its input fell (frames delivered before that pass)
    int stageCameraMask[2] = {}; // cameras still to run the product [0] / mould [1] role

    // ---- its edges ----
    // The stage inputs whose edge came for it and was not taken when it came (during its NG alarm or
    // a camera hold, or behind a dispatch that stopped inside), bit per input: each enters its
    // stage once the cycle goes on.
    int stageEdges = 0;
    // The stage inputs on at a start into the open mould: each counts as its edge once, after the
    // start's cycle start.
    int startStages = 0;
    // The stage inputs whose edge came with the next opening before its cycle began (while the NG
    // alarm of this one stood, the mould having closed on it; its start edge in its debounce; under
    // the external trigger, its pictures waiting for their start input): the next opening's, each
    // entering its stage once that opening's cycle begins (begin). Its closing drops them.
    int nextStageEdges = 0;
    // The safety door closed while the input of its opening was off (not yet a closing): its check
    // runs once that input is back on; the closing ends it.
    bool doorEdge = false;

    // ---- its points, by slot (the slots of the delay timers) ----
    int slotBase[kSlots][8] = {}; // [slot][camera]: follows the slot's countdown, tick by tick
    int slotDelay[kSlots] = {};   // tenths the slot was started with
    int slotEdge[kSlots] = {};    // input whose edge started the slot, -1 none
    int slotPoint[kSlots] = {};   // point the slot was started with; it keeps it until it is judged
    void noteSlot(int v, int delay, int edge, int point);
    // Due slots whose cameras have not delivered yet, in the order they fell due; each waits from
    // waitSince (ms) at most a short while.
    int waiting[kSlots] = {};
    int waitingCount = 0;
    qint64 waitSince[kSlots] = {};
    void enqueue(int v, qint64 now);
    bool isWaiting(int v) const;
    int waitingSlots() const;
    // The first waiting slot leaves the queue; those behind it move up. -1: none waits.
    int dequeue();
    int held = 0;             // slots held while a camera is lost or without pictures
    // Slots its NG alarm holds (in their delays, due, or still to be started by the edge that
    // started the alarm's point): each runs its own delay once the alarm is resolved with the mould
    // still open; one a camera holds too, once every camera delivers as well.
    int alarmHeld = 0;
    int doorSlots = 0;        // slots started by the safety door
    int manualSlots = 0;      // slots started by a manual snapshot
    int rejudgeSlots = 0;     // slots judging the mould point again after the cameras came back
    int verdictDue = 0;       // slots judged whose verdict waits for the region check after a learning
    // The slots leave the wait, the camera's hold and their labels (all slots by default); the
    // alarm's hold is left as it is.
    void dropPoints(int slots = ~0);

    // ---- its re-detection ----
    // A re-detection (the Re-Mold budget's, or the operator's during an alarm) judges only
    // pictures its cameras delivered after it was asked. point -1: none waits.
    struct ReDetection
    {
        int point = -1;
        bool editor = false; // the operator's (the editor's, the door's during an alarm), else the budget's
        int cameras = 0;     // cameras that judge it
        int base[8] = {};    // their frame numbers when it was asked
        qint64 since = 0;
    };
    ReDetection reDetect;
    int reCheckBudget[8] = {};  // re-detections left, by role (product, mould)
    int reCheckActive = 0;      // an NG with budget left: the next pass asks its re-detection
    int reMoldPoint = -1;       // the point of the last NG that asked a Re-Mold re-detection ...
    int reMoldNg = 0;           // ... and its cameras NG, bit per camera
    // The point whose Re-Mold re-detection an NG alarm of another point holds (-1 none): asked again
    // once that alarm is resolved with the mould open.
    int reMoldHeld = -1;
    // A Re-Mold re-detection is asked, or to be asked (the operator's in an alarm is not one).
    bool reMoldPending() const { return reCheckActive != 0 || (reDetect.point >= 0 && !reDetect.editor); }

    // ---- its mould point ----
    bool mouldJudged = false; // the mould point of this cycle (or stage) was judged
    bool mouldOk = false;     // ... OK, and that lifted the cycle's holds
    bool rejudge = false;     // a camera went away after that OK: the point is judged again once it is back
    bool judgedAgain = false; // ... or by the safety door, and is being judged so until its final verdict
    int okCounted = 0;        // roles whose verdict was counted OK in this cycle, bit per role
    int mouldSlot = 1;        // the slot that judged it
};

#endif // OPENING_H
