#ifndef OPENINGSCRIPT_H
#define OPENINGSCRIPT_H

// What the random openings play: a machine with its settings, and the steps of the mould, the
// cameras and the operator, in a compact text that a failing sequence prints and a test row
// pastes back. And the seeded draw of both: std::mt19937 with distributions written here, so a
// seed gives the same sequence with every standard library.
//
// Settings, as words: the machine (standard, two-colour-left, two-colour-right, two-colour-all,
// turntable-left, turntable-right, turntable-both) and "semi-auto"; "separate" (the standard
// machine's "separate Detection signal": input 2 starts a cycle of its own); "input" or "external"
// (the external trigger); "level" or "pulse" ("OK and NG output pulses"); precut=T (Pre-Cut,
// tenths), cut-on-alarm ("Cut clamp signal when mold detect alarm"), mould-ng-pulse (the mould NG
// pulse), clamp-p=T (the clamp-lock time "Clamp P"), timed-cut ("Cut the clamping at fixed time
// after mold ok"), remold=N (Re-Mold), delay=P,M (the product's and the mould's delay, tenths),
// debounce=T, door-trigger (the mould checked when the safety door closes), skip-after-door (the
// door's skip after a product NG), door-lifts ("Open the safety door to lift the alarm"),
// clearing=T (the automatic clearing: "Output 4 pulses" with its time), itime=S (the I-Time
// watch, seconds), product-off; cameras=N (1 to 3, 2 unless given); stats ("Use statistics"),
// ok-limit=N ("OK number of mold"); the ejector's: no-ejector ("No ejector signal control in
// prod"), ejector-pulse ("Ejector pulse when NG in prod, don't' alarm"), cut-ejector-on-alarm
// ("Cut ejector signal when pro detect alarm"), timed-ejector ("Cut the ejector at fixed time
// after Prod ok"), ejector-on-clamp ("Cut ejector when clamping"), ejector-p=T ("Ejector P");
// stop-clamps ("Stop clamping when stopping detection"), lost-box ("camera disconnect": the
// lost-camera box), invert=M (the inputs of bit mask M inverted).
//
// Steps, separated by commas:
//   open [I]        a mould-open input I (the machine's by default) comes on
//   off [I]         that input (every one on, by default) goes off, nothing else waited for
//   close [I]       it (every one on, by default) goes off and stays off as long as a closing takes
//   blip MS [I]     it (every one on) goes off for MS ms, shorter than a closing, and comes back
//   stage [I]       the stage's input I (the machine's by default) comes on (off first if it was on)
//   door [MS]       the safety door (closed at the start) opens, input 1 off, and closes MS ms later
//                   (300 unless given)
//   pic C [defect [prod|mould]]
//                   external trigger: camera C (1 to 3, or all) takes a picture, good or with a
//                   defect that every point (or the product's, or the mould's) sees; with the mould
//                   closed, the mould has opened (its start input still off)
//   defect C [prod|mould], good C [prod|mould]
//                   started by input: camera C sees a defect (for every point, or the product's or
//                   the mould's), or none, from now on
//   mute C, unmute C  started by input: camera C, alive, stops or resumes delivering pictures
//   lose C, back C  camera C is lost; it can be reconnected again (the channel's next attempt)
//   stop [MS]       Stop Detection; its question is up MS ms (the cycle runs meanwhile: an alarm, or the
//                   editor of a region check, may come up and go), answered yes
//   start yes|no [MS]  Start Detection, its question (the open mould may close unchecked) up MS ms,
//                   answered
//   redetect [MS]   the alarm's "Re-detected", as the ROI editor calls it, acting MS ms after the
//                   press (its boxes up meanwhile); on the alarm standing at the press
//   dontdetect C [MS]  the alarm's "Don't Detect" for camera C, then its re-detection
//   dontdetectall [MS] the alarm's "Don't Detect" for every camera
//   addtemp C [MS]  the alarm's "Add As Temp" on camera C, then its re-detection
//   resample [editor]  "Resample" for every camera: the templates learnt at the next detection, then
//                   the region check (its login refused: the step judged as it was; with editor
//                   the login accepted: the ROI editor opens on the learnt templates)
//   endset          the ROI editor's "End Set" while it is open on the learnt templates
//   manual prod|mould  the side bar's manual check of the product or the mould point
//   confirm         the production box's confirmation
//   tick N          N x 100 ms pass, every timer of the program firing at its moment
//   wait MS         MS milliseconds pass

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace openings {

inline int bitOf(int input)
{
    return input < 0 ? 0 : 1 << input;
}

struct Settings
{
    int type = 0;        // 0 standard, 1 two-colour, 2 turntable
    int moldSelect = 0;  // 0 left, 1 right, 2 all (both)
    bool semiAuto = false;
    bool separate = false; // standard: "separate Detection signal"
    bool external = false;
    bool pulse = false;  // "OK and NG output pulses"
    int preCut = 0;      // tenths, 0 off
    bool cutOnAlarm = false;
    bool mouldNgPulse = false;
    int clampPulse = 0;  // tenths
    bool timedCut = false;
    int reMold = 0;
    int delay[2] = {0, 0}; // tenths: the product's and the mould's slot
    int debounce = 0;    // tenths
    bool doorTrigger = false;
    bool skipAfterDoor = false;
    bool doorLifts = false;
    int clearing = 0;    // tenths of the automatic clearing, 0 off
    int inputTimeout = 0; // seconds, 0 off
    bool productOff = false;
    int cameras = 2;
    bool statistics = false;
    int okLimit = 0;
    bool noEjector = false;
    bool ejectorPulse = false;
    bool cutEjectorOnAlarm = false;
    bool timedEjector = false;
    bool ejectorOnClamp = false;
    int ejectorP = 0;    // tenths
    bool stopClamps = false;
    bool lostBox = false;
    int invert = 0;      // inputs inverted, bit per input

    // The inputs whose edge opens a mould (and starts a cycle): input 0; the turntable's right mould
    // input 3, both moulds inputs 0 and 3; the standard machine with "separate Detection signal"
    // inputs 0 and 2.
    int startInputs() const
    {
        if (type == 2)
            return moldSelect == 0 ? bitOf(0) : moldSelect == 1 ? bitOf(3) : bitOf(0) | bitOf(3);
        if (type == 0 && separate)
            return bitOf(0) | bitOf(2);
        return bitOf(0);
    }
    // The input whose edge opens the mould in use (turntable with both moulds: input 0).
    int startInput() const { return type == 2 && moldSelect == 1 ? 3 : 0; }
    // The input of the mould stage, -1 without one (two-colour with all moulds: input 2; the standard
    // machine's input 2 starts a cycle of its own with "separate Detection signal").
    int stageInput() const
    {
        if (type == 1)
            return moldSelect == 1 ? 3 : 2;
        if (type == 0 && separate)
            return -1;
        return semiAuto ? 2 : -1;
    }
    // Plain level style: the cycle holds the clamp from its start until its mould verdict.
    bool holdsFromTheStart() const { return !pulse && preCut == 0 && !cutOnAlarm && !mouldNgPulse; }
    // The turntable with both moulds (inputs 0 and 3).
    bool bothMoulds() const { return type == 2 && moldSelect == 2; }
    // A closing takes at least this long.
    int closingMs() const { return debounce * 100 > 100 ? debounce * 100 : 100; }
    int allCameras() const { return (1 << cameras) - 1; }

    QString text() const
    {
        static const char* const names[3][3] = {{"standard", "standard", "standard"},
                                                {"two-colour-left", "two-colour-right", "two-colour-all"},
                                                {"turntable-left", "turntable-right", "turntable-both"}};
        QStringList w;
        w << names[type][moldSelect];
        if (semiAuto)
            w << "semi-auto";
        if (separate)
            w << "separate";
        w << (external ? "external" : "input") << (pulse ? "pulse" : "level");
        if (cameras != 2)
            w << QString("cameras=%1").arg(cameras);
        if (preCut)
            w << QString("precut=%1").arg(preCut);
        if (cutOnAlarm)
            w << "cut-on-alarm";
        if (mouldNgPulse)
            w << "mould-ng-pulse";
        if (clampPulse)
            w << QString("clamp-p=%1").arg(clampPulse);
        if (timedCut)
            w << "timed-cut";
        if (reMold)
            w << QString("remold=%1").arg(reMold);
        w << QString("delay=%1,%2").arg(delay[0]).arg(delay[1]);
        if (debounce)
            w << QString("debounce=%1").arg(debounce);
        if (doorTrigger)
            w << "door-trigger";
        if (skipAfterDoor)
            w << "skip-after-door";
        if (doorLifts)
            w << "door-lifts";
        if (clearing)
            w << QString("clearing=%1").arg(clearing);
        if (inputTimeout)
            w << QString("itime=%1").arg(inputTimeout);
        if (productOff)
            w << "product-off";
        if (statistics)
            w << "stats";
        if (okLimit)
            w << QString("ok-limit=%1").arg(okLimit);
        if (noEjector)
            w << "no-ejector";
        if (ejectorPulse)
            w << "ejector-pulse";
        if (cutEjectorOnAlarm)
            w << "cut-ejector-on-alarm";
        if (timedEjector)
            w << "timed-ejector";
        if (ejectorOnClamp)
            w << "ejector-on-clamp";
        if (ejectorP)
            w << QString("ejector-p=%1").arg(ejectorP);
        if (stopClamps)
            w << "stop-clamps";
        if (lostBox)
            w << "lost-box";
        if (invert)
            w << QString("invert=%1").arg(invert);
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
        struct Flag
        {
            const char* word;
            bool Settings::*field;
        };
        static const Flag flags[] = {
            {"semi-auto", &Settings::semiAuto},
            {"separate", &Settings::separate},
            {"cut-on-alarm", &Settings::cutOnAlarm},
            {"mould-ng-pulse", &Settings::mouldNgPulse},
            {"timed-cut", &Settings::timedCut},
            {"door-trigger", &Settings::doorTrigger},
            {"skip-after-door", &Settings::skipAfterDoor},
            {"door-lifts", &Settings::doorLifts},
            {"product-off", &Settings::productOff},
            {"stats", &Settings::statistics},
            {"no-ejector", &Settings::noEjector},
            {"ejector-pulse", &Settings::ejectorPulse},
            {"cut-ejector-on-alarm", &Settings::cutEjectorOnAlarm},
            {"timed-ejector", &Settings::timedEjector},
            {"ejector-on-clamp", &Settings::ejectorOnClamp},
            {"stop-clamps", &Settings::stopClamps},
            {"lost-box", &Settings::lostBox},
        };
        struct Number
        {
            const char* key;
            int Settings::*field;
        };
        static const Number numbers[] = {
            {"precut", &Settings::preCut},       {"clamp-p", &Settings::clampPulse}, {"remold", &Settings::reMold},
            {"debounce", &Settings::debounce},   {"clearing", &Settings::clearing},  {"itime", &Settings::inputTimeout},
            {"cameras", &Settings::cameras},     {"ok-limit", &Settings::okLimit},   {"ejector-p", &Settings::ejectorP},
            {"invert", &Settings::invert},
        };
        for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
            const QString key = word.section('=', 0, 0);
            const QString value = word.section('=', 1);
            bool ok = true;
            const int n = value.isEmpty() ? 0 : value.section(',', 0, 0).toInt(&ok);
            bool known = true;
            if (const int m = int(machines.indexOf(word)); m >= 0) {
                s.type = types[m];
                s.moldSelect = moulds[m];
            } else if (word == "input" || word == "external") {
                s.external = word == "external";
            } else if (word == "level" || word == "pulse") {
                s.pulse = word == "pulse";
            } else if (key == "delay") {
                s.delay[0] = n;
                s.delay[1] = value.section(',', 1, 1).toInt(&ok);
            } else {
                known = false;
                for (const Flag& f : flags)
                    if (word == QLatin1String(f.word)) {
                        s.*f.field = true;
                        known = true;
                    }
                for (const Number& f : numbers)
                    if (!value.isEmpty() && key == QLatin1String(f.key)) {
                        s.*f.field = n;
                        known = true;
                    }
            }
            if (!known || !ok)
                return false;
        }
        if (s.cameras < 1 || s.cameras > 3)
            return false;
        *out = s;
        return true;
    }
};

struct Step
{
    enum Kind {
        Open, Close, Blip, Stage, Door, Pic, Defect, Good, Mute, Unmute, Lose, Back,
        Stop, Start, ReDetect, DontDetect, DontDetectAll, AddTemp, Tick, Wait,
        Off, Resample, Manual, Confirm, EndSet,
        Kinds
    };
    // The roles a defect is seen for, bit per role: the product's and the mould's points.
    enum Roles { Product = 1, Mould = 2, BothRoles = 3 };
    Kind kind = Tick;
    // input (-1: the machine's, or every one on), camera (1..3; pic: 0 all), ms, tenths, the answer (1
    // yes), the point's role (manual: 0 product, 1 mould)
    int a = -1;
    // pic, defect, good: the roles (Roles); blip: the input (-1 every one on); start: the ms its
    // question is up; the answers with a camera: the ms before they act
    int b = 0;
    int c = 0;  // unused by the steps so far

    static const char* name(Kind k)
    {
        static const char* const names[] = {"open",   "close",  "blip",    "stage",      "door",
                                            "pic",    "defect", "good",    "mute",       "unmute",
                                            "lose",   "back",   "stop",    "start",      "redetect",
                                            "dontdetect", "dontdetectall", "addtemp", "tick", "wait",
                                            "off",    "resample", "manual", "confirm", "endset"};
        static_assert(sizeof(names) / sizeof(names[0]) == size_t(Kinds), "a name for every step");
        return names[k];
    }

    static QString rolesText(int roles)
    {
        return roles == Product ? QStringLiteral(" prod") : roles == Mould ? QStringLiteral(" mould") : QString();
    }
    static QString msText(int ms) { return ms > 0 ? QString(" %1").arg(ms) : QString(); }

    QString text() const
    {
        const QString n = QLatin1String(name(kind));
        switch (kind) {
        case Open:
        case Stage:
        case Off:
        case Close:
            return a < 0 ? n : QString("%1 %2").arg(n).arg(a);
        case Blip:
            return b < 0 ? QString("%1 %2").arg(n).arg(a) : QString("%1 %2 %3").arg(n).arg(a).arg(b);
        case Door:
            return a == 300 ? n : QString("%1 %2").arg(n).arg(a);
        case Pic:
            return QString("%1 %2%3").arg(n, a == 0 ? QString("all") : QString::number(a),
                                           b ? " defect" + rolesText(b) : QString());
        case Defect:
        case Good:
            return QString("%1 %2%3").arg(n).arg(a).arg(b == BothRoles ? QString() : rolesText(b));
        case Mute: case Unmute: case Lose: case Back:
            return QString("%1 %2").arg(n).arg(a);
        case DontDetect:
        case AddTemp:
            return QString("%1 %2%3").arg(n).arg(a).arg(b > 0 ? QString(" %1").arg(b) : QString());
        case ReDetect:
        case DontDetectAll:
            return a > 0 ? QString("%1 %2").arg(n).arg(a) : n;
        case Tick:
        case Wait:
            return QString("%1 %2").arg(n).arg(a);
        case Stop:
            return n + msText(a);
        case Start:
            return QString("%1 %2").arg(n, a ? "yes" : "no") + msText(b);
        case Manual:
            return QString("%1 %2").arg(n, a == 0 ? "prod" : "mould");
        case Resample:
            return a == 1 ? n + " editor" : n;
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
        while (k < Kinds && w[0] != QLatin1String(name(Kind(k))))
            ++k;
        if (k >= Kinds)
            return false;
        s.kind = Kind(k);
        bool ok = true;
        const bool hasArg = w.size() > 1;
        auto number = [&w, &ok](int i, int otherwise) {
            if (w.size() <= i)
                return otherwise;
            bool fine = false;
            const int v = w[i].toInt(&fine);
            ok = ok && fine;
            return v;
        };
        // "defect" [prod|mould] from word i on: the roles.
        auto roles = [&w, &ok](int i) {
            if (w.size() <= i)
                return int(BothRoles);
            ok = ok && (w[i] == "prod" || w[i] == "mould") && w.size() == i + 1;
            return w[i] == "prod" ? int(Product) : int(Mould);
        };
        switch (s.kind) {
        case Open:
        case Stage:
        case Off:
        case Close:
            s.a = number(1, -1);
            break;
        case Blip:
            ok = hasArg;
            s.a = number(1, 0);
            s.b = number(2, -1);
            break;
        case Door:
            s.a = number(1, 300);
            break;
        case Pic:
            if (!hasArg)
                return false;
            s.a = w[1] == "all" ? 0 : number(1, 0);
            if (w.size() > 2) {
                ok = ok && w[2] == "defect";
                s.b = roles(3);
            }
            ok = ok && s.a >= 0 && s.a <= 3;
            break;
        case Defect:
        case Good:
            ok = hasArg;
            s.a = number(1, 0);
            s.b = roles(2);
            break;
        case DontDetect:
        case AddTemp:
            ok = hasArg;
            s.a = number(1, 0);
            s.b = number(2, 0);
            break;
        case ReDetect:
        case DontDetectAll:
            s.a = number(1, 0);
            break;
        case Stop:
            s.a = number(1, 0);
            ok = ok && w.size() <= 2;
            break;
        case Start:
            ok = hasArg && (w[1] == "yes" || w[1] == "no") && w.size() <= 3;
            s.a = hasArg && w[1] == "yes";
            s.b = number(2, 0);
            break;
        case Manual:
            ok = hasArg && (w[1] == "prod" || w[1] == "mould");
            s.a = hasArg && w[1] == "mould" ? 1 : 0;
            break;
        case Resample:
            ok = !hasArg || (w[1] == "editor" && w.size() == 2);
            s.a = hasArg ? 1 : 0;
            break;
        case Confirm:
        case EndSet:
            break;
        default:
            ok = ok && hasArg;
            s.a = number(1, -1);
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
    // The machines with two mould-open inputs (the turntable's both moulds, the standard machine's
    // separate signal) a little more often than the others.
    const int m = d.pick({18, 12, 12, 12, 12, 12, 22});
    s.type = types[m];
    s.moldSelect = moulds[m];
    s.semiAuto = d.chance(s.type == 1 ? 20 : 50);
    s.separate = s.type == 0 && d.chance(40);
    s.external = d.chance(50);
    switch (d.pick({60, 12, 10, 10, 8})) {
    case 1: s.pulse = true; break;
    case 2: s.preCut = d.range(1, 9); break;
    case 3: s.cutOnAlarm = true; break;
    case 4: s.mouldNgPulse = true; break;
    default: break;
    }
    s.cameras = d.pick({20, 55, 25}) + 1;
    if (d.chance(40))
        s.clampPulse = d.range(1, 15);
    s.timedCut = d.chance(15);
    if (s.timedCut && s.clampPulse == 0)
        s.clampPulse = d.range(1, 15);
    s.reMold = d.pick({50, 30, 20});
    for (int& delay : s.delay)
        delay = d.chance(25) ? 0 : d.range(1, 40);
    s.debounce = d.chance(50) ? 0 : d.range(1, 10);
    s.doorTrigger = d.chance(25);
    s.skipAfterDoor = d.chance(20);
    s.doorLifts = d.chance(15);
    s.clearing = d.chance(25) ? d.range(5, 30) : 0;
    s.inputTimeout = d.chance(40) ? d.range(2, 8) : 0;
    s.productOff = d.chance(10);
    s.statistics = d.chance(35);
    s.okLimit = d.chance(20) ? d.range(1, 4) : 0;
    s.noEjector = d.chance(12);
    s.ejectorPulse = d.chance(12);
    s.cutEjectorOnAlarm = d.chance(12);
    s.timedEjector = d.chance(12);
    s.ejectorOnClamp = d.chance(12);
    if (s.ejectorPulse || s.timedEjector || d.chance(15))
        s.ejectorP = d.range(1, 15);
    s.stopClamps = d.chance(15);
    s.lostBox = d.chance(20);
    if (d.chance(12))
        s.invert = d.range(1, 15);
    return s;
}

// The steps a seed draws for the settings: a walk that keeps the mould, the cameras and the run
// roughly in view, so that most steps mean something (the program's own state is not looked at:
// a seed gives the same steps whatever the program does). The times are drawn around the moments
// that matter: a closing's time, the delays, the wait for pictures, the debounce.
inline std::vector<Step> drawSteps(Draw& d, const Settings& s)
{
    std::vector<Step> steps;
    const int starts = s.startInputs();
    int on = 0;             // the start inputs on
    bool early = false;     // external trigger: the mould opened by its pictures, the input still off
    int pictured = 0;       // external trigger: the cameras that took a picture of this opening
    int lost = 0, muted = 0, defects = 0;
    bool stopped = false;
    int ngLikely = 0;       // steps since a defect was seen in an opening
    int sinceAnswer = 100;  // steps since the last answer to an alarm
    const int stage = s.stageInput();
    const int length = d.range(12, 60);
    const int all = s.allCameras();
    const bool twoInputs = (starts & (starts - 1)) != 0;
    auto camera = [&d, &s] { return d.range(1, s.cameras); };
    auto input = [&d, starts] {
        int k;
        do {
            k = d.range(0, 3);
        } while (!(starts & bitOf(k)));
        return k;
    };
    auto roles = [&d] { return d.pick({50, 25, 25}) == 0 ? int(Step::BothRoles) : d.chance(50) ? int(Step::Product) : int(Step::Mould); };
    // A time around one of the moments that matter, in ms.
    auto moment = [&d, &s] {
        int base;
        switch (d.pick({3, 3, 3, 2, 2, 1})) {
        case 0: base = s.closingMs(); break;
        case 1: base = s.delay[0] * 100; break;
        case 2: base = (s.delay[1] + (s.type == 0 && !s.semiAuto && !s.productOff ? s.delay[0] : 0)) * 100; break;
        case 3: base = 500; break;
        case 4: base = s.debounce * 100; break;
        default: base = s.clampPulse * 100; break;
        }
        return std::max(1, base + d.range(-60, 60));
    };
    for (int i = 0; i < length; ++i) {
        const bool physical = on != 0 || early;
        const bool answers = ngLikely > 0;
        const int choice = d.pick({
            on == starts ? 0 : (on ? (twoInputs ? 10 : 0) : 30), // 0 open (another input beside one on)
            on ? 14 : 0,                                 // 1 close
            on ? 4 : 0,                                  // 2 blip
            stage >= 0 ? (physical ? 12 : 2) : 0,        // 3 stage
            physical ? 5 : 0,                            // 4 door: opened to reach into the open mould
            s.external && pictured != all ? (physical ? 24 : 6) : (s.external && physical ? 3 : 0), // 5 pic
            s.external ? 0 : 6,                          // 6 defect / good
            s.external ? 0 : (muted ? 8 : 2),            // 7 mute / unmute
            lost ? 8 : 2,                                // 8 lose / back
            stopped ? 10 : 3,                            // 9 stop / start
            answers ? 12 : 1,                            // 10 an answer to the alarm
            25,                                          // 11 tick
            4,                                           // 12 wait
            on && twoInputs ? 8 : 0,                     // 13 one input off, the other's edge near
            6,                                           // 14 wait around a moment that matters
            2,                                           // 15 resample, manual check, confirm
        });
        Step st;
        ++sinceAnswer;
        switch (choice) {
        case 0:
            st.kind = Step::Open;
            st.a = twoInputs ? input() : -1;
            if (twoInputs && (on & bitOf(st.a)))
                st.a = starts & ~on & 1 ? 0 : (starts & ~on & bitOf(2)) ? 2 : 3;
            if (!on && !early)
                pictured = 0;
            on |= twoInputs ? bitOf(st.a) : starts;
            early = false;
            break;
        case 1:
            st.kind = Step::Close;
            if (twoInputs && d.chance(40) && (on & (on - 1))) {
                st.a = input();
                if (!(on & bitOf(st.a)))
                    st.a = -1;
            }
            on = st.a < 0 ? 0 : on & ~bitOf(st.a);
            if (!on) {
                early = false;
                pictured = 0;
            }
            break;
        case 2:
            st.kind = Step::Blip;
            st.a = d.range(10, s.closingMs() - 10);
            st.b = -1;
            break;
        case 3:
            st.kind = Step::Stage;
            if (s.type == 1 && s.moldSelect == 2)
                st.a = d.chance(50) ? 2 : 3;
            break;
        case 4:
            st.kind = Step::Door;
            st.a = d.pick({3, 2, 2}) == 0 ? 300 : d.chance(50) ? d.range(50, 250) : moment() + d.range(0, 400);
            break;
        case 5: {
            st.kind = Step::Pic;
            const int left = all & ~pictured;
            // Under the external trigger a camera may take several pictures of one opening.
            const int from = left ? left : all;
            if (from == all && d.chance(70)) {
                st.a = 0;
            } else {
                int c;
                do {
                    c = camera();
                } while (!(from & (1 << (c - 1))));
                st.a = c;
            }
            st.b = d.chance(25) ? roles() : 0;
            pictured |= st.a == 0 ? all : 1 << (st.a - 1);
            if (!on)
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
            st.b = roles();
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
            if (stopped) {
                st.a = int(d.chance(60));
                if (d.chance(25))
                    st.b = moment();
            } else {
                st.a = d.chance(30) ? moment() + d.range(0, 800) : 0;
            }
            stopped = !stopped;
            break;
        case 10: {
            // An answer soon after another one often acts a while after its press: the first one's
            // re-detection may end the alarm meanwhile, and the next opening raise another.
            const int wait = !d.chance(sinceAnswer <= 4 ? 70 : 30) ? 0
                                                                   : moment() + (d.chance(30) ? d.range(0, 1500) : 0);
            switch (d.pick({30, 25, 25, 20})) {
            case 0: st.kind = Step::ReDetect; st.a = wait; break;
            case 1: st.kind = Step::DontDetect; st.a = camera(); st.b = wait; break;
            case 2: st.kind = Step::DontDetectAll; st.a = wait; break;
            default: st.kind = Step::AddTemp; st.a = camera(); st.b = wait; break;
            }
            if (d.chance(30))
                ngLikely = 0;
            sinceAnswer = 0;
            break;
        }
        case 11:
            st.kind = Step::Tick;
            st.a = d.pick({30, 40, 30}) == 0 ? d.range(1, 3) : d.range(1, 30);
            break;
        case 13: {
            // One mould-open input off while another stays on, or the other's edge within less than,
            // about or more than a closing's time of this one's off.
            int k = input();
            if (!(on & bitOf(k)))
                k = on & 1 ? 0 : (on & bitOf(2)) ? 2 : 3;
            steps.push_back(Step{Step::Off, k, 0, 0});
            on &= ~bitOf(k);
            const int other = starts & ~bitOf(k);
            if (!(on & other) && d.chance(70)) {
                const int gap = d.pick({1, 1, 1}) == 0 ? d.range(1, s.closingMs() - 1)
                              : d.chance(50)          ? s.closingMs() + d.range(-15, 15)
                                                      : s.closingMs() + d.range(20, 600);
                steps.push_back(Step{Step::Wait, gap, 0, 0});
                const int j = other & 1 ? 0 : (other & bitOf(2)) ? 2 : 3;
                st.kind = Step::Open;
                st.a = j;
                on |= bitOf(j);
            } else {
                st.kind = Step::Wait;
                st.a = d.range(1, 2 * s.closingMs());
            }
            break;
        }
        case 14:
            st.kind = Step::Wait;
            st.a = moment();
            break;
        case 15:
            switch (d.pick({3, 3, 2, 2})) {
            case 0: st.kind = Step::Resample; st.a = d.chance(40) ? 1 : 0; break;
            case 1: st.kind = Step::Manual; st.a = d.chance(50) ? 0 : 1; break;
            case 2: st.kind = Step::EndSet; break;
            default: st.kind = Step::Confirm; break;
            }
            break;
        default:
            st.kind = Step::Wait;
            st.a = d.range(10, 90);
            break;
        }
        steps.push_back(st);
    }
    steps.push_back(Step{Step::Tick, 30, 0, 0});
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
