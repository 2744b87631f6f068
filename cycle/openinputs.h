#ifndef OPENINPUTS_H
#define OPENINPUTS_H

// The mould-open inputs (the inputs that start a cycle) as levels, each one its own: when it came
// on, when it went off, and whether its off has lasted a closing. An off shorter than a closing is
// no closing: the input back on goes on with its opening. An edge of one input is never the "back
// on" of another: each input's off is timed by itself, and so is its closing.
//
// It numbers the openings too (from 1, 0: none), so that a picture and a cycle can say which
// opening they are of: an input that comes on after its closing (or for the first time) begins a
// new opening. A picture taken while the newest opening's input is on (or off for less than a
// closing) is of that opening; one taken otherwise is of the opening still to come, which pictures
// may begin without any of these inputs (beginByPictures): the first input that comes on then is
// of the opening they began.
//
// Times are the caller's milliseconds of a steady clock; it asks no clock and runs no timer.

#include <QtGlobal>

class OpenInputs
{
public:
    static constexpr int kInputs = 8;

    // What the off that an edge ends was.
    enum class Off {
        None,    // the input was not off (on all along, never on, or its off was a closing already)
        Short,   // back on before a closing: the opening goes on
        Closing, // off as long as a closing takes, no read saw it: a closing, now
    };

    // A pass read the levels: open, bit per input on, at now. Returns the inputs whose off has now
    // lasted closingMs: the closings this read saw (an input on again after such an off that no
    // read saw among them).
    int read(int open, qint64 now, qint64 closingMs);
    // The edge of input k (it is on now) before the pass reads the levels: what its off was, and
    // for how long (offMs).
    Off edge(int k, qint64 now, qint64 closingMs, qint64* offMs = nullptr);

    bool on(int k) const { return valid(k) && m_onSince[k] >= 0; }
    // Off, and that off has not lasted a closing yet.
    bool falling(int k) const { return valid(k) && m_offSince[k] >= 0 && !m_closed[k]; }
    bool closed(int k) const { return valid(k) && m_closed[k]; }
    // Read off by the last read, on before it (and not on again since): what was taken before that
    // read saw it on.
    bool fellAtLastRead(int k) const { return falling(k) && ((m_wentOff >> k) & 1); }
    qint64 onSince(int k) const { return valid(k) ? m_onSince[k] : -1; }
    qint64 offSince(int k) const { return valid(k) ? m_offSince[k] : -1; }
    // The inputs on, bit per input.
    int open() const;
    // The inputs on at the last read, bit per input.
    int lastRead() const { return m_read; }
    // Every input seen on so far, bit per input.
    int seen() const { return m_seen; }
    // A pass has read the levels (read) at least once.
    bool everRead() const { return m_everRead; }

    // The opening input k's level is of (its last on), 0: never on.
    int opening(int k) const { return valid(k) ? m_opening[k] : 0; }
    // The opening whose closing input k's off was last (0: none).
    int closedOpening(int k) const { return valid(k) ? m_closedOpening[k] : 0; }
    // Some input's off closed opening, its last one or an earlier one (with 0: some input never
    // closed).
    bool closedByAny(int opening) const;
    // The newest opening begun.
    int newest() const { return m_newest; }
    // The opening a picture taken at now is of.
    int pictureOpening(qint64 now, qint64 closingMs) const;
    // The newest opening whose input is on, 0: none on.
    int newestOn() const;
    // With two of these inputs on, the opening of the other one (not the newest's): a picture taken
    // now is of it too. 0: none.
    int otherPictureOpening() const;
    // Pictures of the opening still to come (newest() + 1) begin it, with none of these inputs on
    // in it: the pictures taken after them are of it too, until the first of these inputs comes on
    // and takes it as its own (with none ever seen on, or inputTakes false, of the next). Nothing
    // for another opening.
    void beginByPictures(int opening, bool inputTakes = true);
    // A picture of that opening was taken.
    void pictureTaken(int opening);

private:
    static bool valid(int k) { return k >= 0 && k < kInputs; }
    // Input k is on: an off shorter than a closing ends, or a new opening begins.
    Off cameOn(int k, qint64 now, qint64 closingMs, qint64* offMs);
    // Input k's off closed its opening.
    void closes(int k);
    // The newest opening is opening now.
    void newestIs(int opening);

    qint64 m_onSince[kInputs] = {-1, -1, -1, -1, -1, -1, -1, -1};
    qint64 m_offSince[kInputs] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool m_closed[kInputs] = {};
    int m_opening[kInputs] = {};
    int m_closedOpening[kInputs] = {};
    // The openings closed among the newest ones: bit i for opening newest - i. (An input's later
    // opening closing too leaves its earlier one closed.)
    quint64 m_closedRecently = 0;
    int m_seen = 0;
    int m_read = 0;
    int m_wentOff = 0;       // the inputs the last read saw go off
    bool m_everRead = false;
    int m_newest = 0;        // the newest opening begun
    int m_newestInput = -1;  // the input that is its own, -1: begun by pictures, none yet
    int m_pictured = 0;      // the newest opening a picture was taken of
    bool m_inputTakes = false; // the input that comes takes the opening pictures began
};

#endif // OPENINPUTS_H
