#ifndef OPENINGSCRIPT_H
#define OPENINGSCRIPT_H

// What the random openings play: a machine with its settings, and the steps of the mould, the
// cameras and the operator, in a compact text that a failing sequence prints and a test row
// pastes back. And the seeded draw of both: std::mt19937 with distributions written here, so a
// seed gives the same sequence with every standard library.
//
// Settings, as words: the machine (standard, two-colour-left, two-colour-right, two-colour-all,
// turntable-left, turntable-right, turntable-both) and "semi-auto"; "input" or "external" (the
// external trigger); "level" or "pulse" ("OK and NG output pulses"); precut=T (Pre-Cut, tenths),
// cut-on-alarm ("Cut clamp signal when mold detect alarm"), mould-ng-pulse (the mould NG pulse),
// clamp-p=T (the clamp-lock time "Clamp P"), remold=N (Re-Mold), delay=P,M (the product's and the
// mould's delay, tenths), debounce=T, door-trigger (the mould checked when the safety door
// closes), skip-after-door (the door's skip after a product NG), clearing=T (the automatic
// clearing: "Output 4 pulses" with its time), itime=S (the I-Time watch, seconds), product-off.
//
// Steps, separated by commas:
//   open [I]        the mould opens: its start input I (the machine's by default) comes on
//   close           the start inputs go off and stay off as long as a closing takes
//   blip MS         the start input goes off for MS ms, shorter than a closing, and comes back
//   stage [I]       the stage's input I (the machine's by default) comes on (off first if it was on)
//   door            the safety door (open at the start) opens, input 1 off, and closes 0.3 s later
//   pic C [defect]  external trigger: camera C (1, 2 or all) takes a picture, good or with a defect;
//                   with the mould closed, the mould has opened (its start input still off)
//   defect C, good C  started by input: camera C sees a defect, or none, from now on
//   mute C, unmute C  started by input: camera C, alive, stops or resumes delivering pictures
//   lose C, back C  camera C is lost; it can be reconnected again (the channel's next attempt)
//   stop            Stop Detection, answered yes
//   start yes|no    Start Detection, its question (the open mould may close unchecked) answered
//   redetect        the alarm's "Re-detected", as the ROI editor calls it
//   dontdetect C    the alarm's "Don't Detect" for camera C, then its re-detection
//   dontdetectall   the alarm's "Don't Detect" for every camera
//   addtemp C       the alarm's "Add As Temp" on camera C, then its re-detection
//   tick N          N x 100 ms pass, every timer of the program firing at its moment
//   wait MS         MS milliseconds pass

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace openings {

struct Settings
{
    int type = 0;        // 0 standard, 1 two-colour, 2 turntable
    int moldSelect = 0;  // 0 left, 1 right, 2 all (both)
    bool semiAuto = false;
    bool external = false;
    bool pulse = false;  // "OK and NG output pulses"
    int preCut = 0;      // tenths, 0 off
    bool cutOnAlarm = false;
    bool mouldNgPulse = false;
    int clampPulse = 0;  // tenths
    int reMold = 0;
    int delay[2] = {0, 0}; // tenths: the product's and the mould's slot
    int debounce = 0;    // tenths
    bool doorTrigger = false;
    bool skipAfterDoor = false;
    int clearing = 0;    // tenths of the automatic clearing, 0 off
    int inputTimeout = 0; // seconds, 0 off
    bool productOff = false;

    // The input whose edge opens the mould in use (turntable with both moulds: input 0).
    int startInput() const { return type == 2 && moldSelect == 1 ? 3 : 0; }
    // The input of the mould stage, -1 without one (two-colour with all moulds: input 2).
    int stageInput() const
    {
        if (type == 1)
            return moldSelect == 1 ? 3 : 2;
        return semiAuto ? 2 : -1;
    }
    // Plain level style: the cycle holds the clamp from its start until its mould verdict.
    bool holdsFromTheStart() const { return !pulse && preCut == 0 && !cutOnAlarm && !mouldNgPulse; }
    // A closing takes at least this long.
    int closingMs() const { return debounce * 100 > 100 ? debounce * 100 : 100; }

    QString text() const
    {
        static const char* const names[3][3] = {{"standard", "standard", "standard"},
                                                {"two-colour-left", "two-colour-right", "two-colour-all"},
                                                {"turntable-left", "turntable-right", "turntable-both"}};
        QStringList w;
        w << names[type][moldSelect];
        if (semiAuto)
            w << "semi-auto";
        w << (external ? "external" : "input") << (pulse ? "pulse" : "level");
        if (preCut)
            w << QString("precut=%1").arg(preCut);
        if (cutOnAlarm)
            w << "cut-on-alarm";
        if (mouldNgPulse)
            w << "mould-ng-pulse";
        if (clampPulse)
            w << QString("clamp-p=%1").arg(clampPulse);
        if (reMold)
            w << QString("remold=%1").arg(reMold);
        w << QString("delay=%1,%2").arg(delay[0]).arg(delay[1]);
        if (debounce)
            w << QString("debounce=%1").arg(debounce);
        if (doorTrigger)
            w << "door-trigger";
        if (skipAfterDoor)
            w << "skip-after-door";
        if (clearing)
            w << QString("clearing=%1").arg(clearing);
        if (inputTimeout)
            w << QString("itime=%1").arg(inputTimeout);
        if (productOff)
            w << "product-off";
        return w.join(' ');
    }

    // The settings a text names; false on a word it does not know.
    static bool parse(const QString& text, Settings* out)
    {
        Settings s;
        static const QStringList machines = {"standard",       "two-colour-left", "two-colour-right", "two-colour-all",
                                             "turntable-left", "turntable-right", "turntable-both"};
        static const int types[] = {0, 1, 1, 1, 2, 2, 2};
        static const int moulds[] = {0, 0, 1, 2, 0, 1, 2};
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
            const QString key = word.section('=', 0, 0);
            const QString value = word.section('=', 1);
            bool ok = true;
            const int n = value.isEmpty() ? 0 : value.section(',', 0, 0).toInt(&ok);
            if (const int m = int(machines.indexOf(word)); m >= 0) {
                s.type = types[m];
                s.moldSelect = moulds[m];
            } else if (word == "semi-auto") {
                s.semiAuto = true;
            } else if (word == "input" || word == "external") {
                s.external = word == "external";
            } else if (word == "level" || word == "pulse") {
                s.pulse = word == "pulse";
            } else if (word == "cut-on-alarm") {
                s.cutOnAlarm = true;
            } else if (word == "mould-ng-pulse") {
                s.mouldNgPulse = true;
            } else if (word == "door-trigger") {
                s.doorTrigger = true;
            } else if (word == "skip-after-door") {
                s.skipAfterDoor = true;
            } else if (word == "product-off") {
                s.productOff = true;
            } else if (key == "precut") {
                s.preCut = n;
            } else if (key == "clamp-p") {
                s.clampPulse = n;
            } else if (key == "remold") {
                s.reMold = n;
            } else if (key == "delay") {
                s.delay[0] = n;
                s.delay[1] = value.section(',', 1, 1).toInt(&ok);
            } else if (key == "debounce") {
                s.debounce = n;
            } else if (key == "clearing") {
                s.clearing = n;
            } else if (key == "itime") {
                s.inputTimeout = n;
            } else {
                return false;
            }
            if (!ok)
                return false;
        }
        *out = s;
        return true;
    }
};

struct Step
{
    enum Kind {
        Open, Close, Blip, Stage, Door, Pic, Defect, Good, Mute, Unmute, Lose, Back,
        Stop, Start, ReDetect, DontDetect, DontDetectAll, AddTemp, Tick, Wait,
    };
    Kind kind = Tick;
    int a = -1;  // input, camera (1, 2; 3: all), ms, tenths or the answer (1 yes)
    int b = 0;   // pic: the cameras whose picture shows a defect (bit per camera)

    static const char* name(Kind k)
    {
        static const char* const names[] = {"open",   "close",  "blip",    "stage",      "door",
                                            "pic",    "defect", "good",    "mute",       "unmute",
                                            "lose",   "back",   "stop",    "start",      "redetect",
                                            "dontdetect", "dontdetectall", "addtemp", "tick", "wait"};
        return names[k];
    }

    QString text() const
    {
        const QString n = QLatin1String(name(kind));
        switch (kind) {
        case Open:
        case Stage:
            return a < 0 ? n : QString("%1 %2").arg(n).arg(a);
        case Pic:
            return QString("%1 %2%3").arg(n, a == 3 ? QString("all") : QString::number(a), b ? " defect" : "");
        case Defect: case Good: case Mute: case Unmute: case Lose: case Back: case DontDetect: case AddTemp:
            return QString("%1 %2").arg(n).arg(a);
        case Blip:
        case Tick:
        case Wait:
            return QString("%1 %2").arg(n).arg(a);
        case Start:
            return QString("%1 %2").arg(n, a ? "yes" : "no");
        default:
            return n;
        }
    }

    // The step a text names; false when it names none.
    static bool parse(const QString& text, Step* out)
    {
        const QStringList w = text.split(' ', Qt::SkipEmptyParts);
        if (w.isEmpty())
            return false;
        Step s;
        int k = 0;
        while (k <= Wait && w[0] != QLatin1String(name(Kind(k))))
            ++k;
        if (k > Wait)
            return false;
        s.kind = Kind(k);
        bool ok = true;
        const bool hasArg = w.size() > 1;
        switch (s.kind) {
        case Open:
        case Stage:
            s.a = hasArg ? w[1].toInt(&ok) : -1;
            break;
        case Pic:
            if (!hasArg)
                return false;
            s.a = w[1] == "all" ? 3 : w[1].toInt(&ok);
            s.b = w.size() > 2 && w[2] == "defect" ? s.a : 0;
            ok = ok && s.a >= 1 && s.a <= 3;
            break;
        case Start:
            ok = hasArg && (w[1] == "yes" || w[1] == "no");
            s.a = hasArg && w[1] == "yes";
            break;
        case Close: case Door: case Stop: case ReDetect: case DontDetectAll:
            break;
        default:
            s.a = hasArg ? w[1].toInt(&ok) : -1;
            ok = ok && hasArg;
        }
        if (!ok)
            return false;
        *out = s;
        return true;
    }
};

struct Script
{
    Settings settings;
    std::vector<Step> steps;

    QString stepsText() const
    {
        QStringList parts;
        for (const Step& s : steps)
            parts << s.text();
        return parts.join(", ");
    }
    // A row: the settings, " | ", the steps.
    QString text() const { return settings.text() + " | " + stepsText(); }

    static bool parse(const QString& row, Script* out)
    {
        Script s;
        if (!Settings::parse(row.section('|', 0, 0), &s.settings))
            return false;
        for (const QString& part : row.section('|', 1).split(',', Qt::SkipEmptyParts)) {
            Step step;
            if (!Step::parse(part, &step))
                return false;
            s.steps.push_back(step);
        }
        *out = s;
        return true;
    }
};

// Whole numbers from the seed, the same with every standard library: the generator's 32-bit
// words, mapped by rejection so that each value is equally likely.
class Draw
{
public:
    explicit Draw(std::uint32_t seed) : m_gen(seed) {}

    int range(int lo, int hi)
    {
        const std::uint64_t span = std::uint64_t(hi - lo) + 1;
        const std::uint64_t bound = ((std::uint64_t(1) << 32) / span) * span;
        std::uint64_t x;
        do {
            x = std::uint64_t(m_gen()) & 0xFFFFFFFFu;
        } while (x >= bound);
        return lo + int(x % span);
    }
    bool chance(int percent) { return range(0, 99) < percent; }
    // An index into weights, each as likely as its weight.
    int pick(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int x = range(0, total - 1);
        int i = 0;
        for (int w : weights) {
            if (x < w)
                return i;
            x -= w;
            ++i;
        }
        return i - 1;
    }

private:
    std::mt19937 m_gen;
};

// A machine and its settings as a seed draws them.
inline Settings drawSettings(Draw& d)
{
    Settings s;
    static const int types[] = {0, 1, 1, 1, 2, 2, 2};
    static const int moulds[] = {0, 0, 1, 2, 0, 1, 2};
    const int m = d.range(0, 6);
    s.type = types[m];
    s.moldSelect = moulds[m];
    s.semiAuto = d.chance(s.type == 1 ? 20 : 50);
    s.external = d.chance(50);
    switch (d.pick({60, 12, 10, 10, 8})) {
    case 1: s.pulse = true; break;
    case 2: s.preCut = d.range(1, 9); break;
    case 3: s.cutOnAlarm = true; break;
    case 4: s.mouldNgPulse = true; break;
    default: break;
    }
    if (d.chance(40))
        s.clampPulse = d.range(1, 15);
    s.reMold = d.pick({50, 30, 20});
    for (int& delay : s.delay)
        delay = d.chance(25) ? 0 : d.range(1, 40);
    s.debounce = d.chance(30) ? 5 : 0;
    s.doorTrigger = d.chance(20);
    s.skipAfterDoor = d.chance(20);
    s.clearing = d.chance(25) ? d.range(5, 30) : 0;
    s.inputTimeout = d.chance(40) ? d.range(2, 8) : 0;
    s.productOff = d.chance(10);
    return s;
}

// The steps a seed draws for the settings: a walk that keeps the mould, the cameras and the run
// roughly in view, so that most steps mean something (the program's own state is not looked at:
// a seed gives the same steps whatever the program does).
inline std::vector<Step> drawSteps(Draw& d, const Settings& s)
{
    std::vector<Step> steps;
    bool open = false;      // the start input on
    bool early = false;     // external trigger: the mould opened by its pictures, the input still off
    int pictured = 0;       // external trigger: the cameras that took a picture of this opening
    int lost = 0, muted = 0, defects = 0;
    bool stopped = false;
    int ngLikely = 0;       // steps since a defect was seen in an opening
    const int stage = s.stageInput();
    const int length = d.range(12, 60);
    auto camera = [&d] { return d.range(1, 2); };
    for (int i = 0; i < length; ++i) {
        const bool physical = open || early;
        const bool answers = ngLikely > 0;
        const int choice = d.pick({
            open ? 0 : 30,                               // 0 open
            open ? 14 : 0,                               // 1 close
            open ? 4 : 0,                                // 2 blip
            stage >= 0 ? (physical ? 12 : 2) : 0,        // 3 stage
            physical ? 5 : 0,                            // 4 door: opened to reach into the open mould
            s.external && pictured != 3 ? (physical ? 24 : 6) : 0, // 5 pic
            s.external ? 0 : 6,                          // 6 defect / good
            s.external ? 0 : (muted ? 8 : 2),            // 7 mute / unmute
            lost ? 10 : 2,                               // 8 lose / back
            stopped ? 10 : 3,                            // 9 stop / start
            answers ? 12 : 1,                            // 10 an answer to the alarm
            25,                                          // 11 tick
            4,                                           // 12 wait
        });
        Step st;
        switch (choice) {
        case 0:
            st.kind = Step::Open;
            if (s.type == 2 && s.moldSelect == 2)
                st.a = d.chance(50) ? 0 : 3;
            if (!early)
                pictured = 0;
            open = true;
            early = false;
            break;
        case 1:
            st.kind = Step::Close;
            open = early = false;
            pictured = 0;
            break;
        case 2:
            st.kind = Step::Blip;
            st.a = d.range(10, s.closingMs() - 10);
            break;
        case 3:
            st.kind = Step::Stage;
            if (s.type == 1 && s.moldSelect == 2)
                st.a = d.chance(50) ? 2 : 3;
            break;
        case 4:
            st.kind = Step::Door;
            break;
        case 5: {
            st.kind = Step::Pic;
            const int left = 3 & ~pictured;
            st.a = left == 3 ? (d.chance(70) ? 3 : camera()) : left;
            st.b = d.chance(25) ? st.a : 0;
            pictured |= st.a;
            if (!open)
                early = true;
            if (st.b)
                ngLikely = 1;
            break;
        }
        case 6: {
            const int c = camera();
            const bool defect = !(defects & (1 << (c - 1))) && d.chance(60);
            st.kind = defect ? Step::Defect : Step::Good;
            st.a = c;
            defects = defect ? defects | (1 << (c - 1)) : defects & ~(1 << (c - 1));
            if (defect)
                ngLikely = 1;
            break;
        }
        case 7: {
            const int c = camera();
            const bool mute = !(muted & (1 << (c - 1)));
            st.kind = mute ? Step::Mute : Step::Unmute;
            st.a = c;
            muted ^= 1 << (c - 1);
            break;
        }
        case 8: {
            const int c = camera();
            const bool lose = !(lost & (1 << (c - 1)));
            st.kind = lose ? Step::Lose : Step::Back;
            st.a = c;
            lost ^= 1 << (c - 1);
            break;
        }
        case 9:
            st.kind = stopped ? Step::Start : Step::Stop;
            st.a = stopped ? int(d.chance(60)) : -1;
            stopped = !stopped;
            break;
        case 10:
            switch (d.pick({30, 25, 25, 20})) {
            case 0: st.kind = Step::ReDetect; break;
            case 1: st.kind = Step::DontDetect; st.a = camera(); break;
            case 2: st.kind = Step::DontDetectAll; break;
            default: st.kind = Step::AddTemp; st.a = camera(); break;
            }
            if (d.chance(30))
                ngLikely = 0;
            break;
        case 11:
            st.kind = Step::Tick;
            st.a = d.pick({30, 40, 30}) == 0 ? d.range(1, 3) : d.range(1, 30);
            break;
        default:
            st.kind = Step::Wait;
            st.a = d.range(10, 90);
            break;
        }
        steps.push_back(st);
    }
    steps.push_back(Step{Step::Tick, 30, 0});
    return steps;
}

inline Script drawScript(std::uint32_t seed)
{
    Draw d(seed);
    Script s;
    s.settings = drawSettings(d);
    s.steps = drawSteps(d, s.settings);
    return s;
}

} // namespace openings

#endif // OPENINGSCRIPT_H
