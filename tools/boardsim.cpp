// boardsim: stand-in for the serial I/O board of the mould monitor.
//
// It opens a pseudo-terminal, prints the path of its slave side as the first line of its standard output
// (give that path to the monitor through MOULDMON_TTY) and then answers the host's commands exactly as the
// board does.
//
// Wire format (all multi-byte values little-endian, check = 8-bit sum of the bytes before it, no complement):
//   host to board, 6 bytes:  0x5F, command, value low, value high, check, 0xF5
//   board to host, 8 bytes:  0x5F, type, data 2, data 3, data 4, data 5, check, 0xF5
// Commands and replies:
//   1 set outputs  the board takes the value (10 bits) as its output word and answers with one status reply
//   2 poll         one status reply: type 2, data 2/3 = input word (10 bits), data 4/5 = output word (10 bits)
//   3 read values  eight replies of type 3 carrying values 0..7 as signed 32-bit numbers in data 2..5
//   4 read values  eight replies of type 4 carrying values 8..15
//   other          no reply
// Bytes from the host that do not form a valid command frame are skipped one at a time until one does.
//
// Usage: boardsim [--auto MS] [--open-time MS] [--log FILE]
//   --auto MS         automatic cycle for the demo: every MS milliseconds the mould-open input (input 0)
//                     goes active
//   --open-time MS    how long the mould-open input stays active in the automatic cycle (default 1500 ms)
//   --log FILE        append the log lines below to FILE instead of the standard output (which then
//                     carries only the path line, so a caller may read that line and leave the pipe)
//
// Lines on the standard input (numbers are decimal, or hexadecimal with 0x):
//   in WORD           set the whole input word (10 bits; bit i = raw level of input i)
//   set I LEVEL       set input I (0..9) to LEVEL (0 or 1)
//   state             print the input and output words: "<t> state in <in> out <out>"
//   value I V         set value I (0..15) returned by commands 3 and 4
//   raw HEX...        write these bytes to the host as they stand (noise, partial or broken frames),
//                     e.g. "raw 00 13 5f 02 01 00 00 00 62 f5"
//   mute ON           1: the board still takes every command (set outputs included) but answers none,
//                     as a busy board or a stalled link; 0: it answers again
//   quit              end the program
// End of the standard input is not an end: the board keeps answering until it is killed or told "quit".
//
// Log lines (standard output or --log FILE), each led by a time stamp <t> = seconds of the system's
// monotonic clock with microseconds (CLOCK_MONOTONIC, comparable between processes of this machine):
//   <t> rx CMD VALUE      a command frame received (every one, polls included)
//   <t> skip BYTE         a byte from the host skipped while looking for a valid frame (hexadecimal)
//   <t> tx in IN out OUT  a status reply sent whose words differ from those of the status reply before it
//   <t> outputs OUT       the board's output word changed by command 1
//   <t> inputs IN         the input word changed (by a line or by the automatic cycle)
//   <t> state in IN out OUT, <t> error TEXT   answers to the lines above

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/select.h>
#include <string>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

FILE* gLog = stdout;

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

void logLine(const char* fmt, ...)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(gLog, "%ld.%06ld ", static_cast<long>(ts.tv_sec), ts.tv_nsec / 1000);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(gLog, fmt, ap);
    va_end(ap);
    std::fputc('\n', gLog);
    std::fflush(gLog);
}

bool parseNumber(const std::string& text, long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

std::vector<std::string> splitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

class Board : public QObject
{
public:
    bool open()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            std::fprintf(stderr, "boardsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
            return false;
        }
        const char* name = ptsname(master_);
        if (!name) {
            std::fprintf(stderr, "boardsim: no slave name: %s\n", std::strerror(errno));
            return false;
        }
        slavePath_ = name;
        // Keep one slave descriptor open: the line is raw from the start (no echo, no newline translation)
        // whoever opens it, and the master does not see a hang-up while the host closes and reopens the port.
        slave_ = ::open(name, O_RDWR | O_NOCTTY);
        if (slave_ >= 0) {
            termios tio;
            if (tcgetattr(slave_, &tio) == 0) {
                cfmakeraw(&tio);
                cfsetispeed(&tio, B115200);
                cfsetospeed(&tio, B115200);
                tcsetattr(slave_, TCSANOW, &tio);
            }
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        portNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
        connect(portNotifier_, &QSocketNotifier::activated, this, [this] { readPort(); });

        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        stdinNotifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(stdinNotifier_, &QSocketNotifier::activated, this, [this] { readControl(); });
        for (int i = 0; i < 16; ++i)
            values_[i] = 0;
        return true;
    }

    const std::string& slavePath() const { return slavePath_; }

    void startAutoCycle(int periodMs, int openMs)
    {
        auto* period = new QTimer(this);
        connect(period, &QTimer::timeout, this, [this, openMs] {
            setInputs(inputs_ | 1);
            QTimer::singleShot(openMs, Qt::PreciseTimer, this, [this] { setInputs(inputs_ & ~1); });
        });
        period->setTimerType(Qt::PreciseTimer);
        period->start(periodMs);
    }

private:
    void readPort()
    {
        unsigned char chunk[1024];
        for (;;) {
            ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n > 0) {
                rx_.insert(rx_.end(), chunk, chunk + n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break;  // EAGAIN, or EIO while no host holds the line
        }
        size_t pos = 0;
        while (rx_.size() - pos >= 6) {
            const unsigned char* f = rx_.data() + pos;
            const unsigned char check = static_cast<unsigned char>(f[0] + f[1] + f[2] + f[3]);
            if (f[0] == 0x5F && f[4] == check && f[5] == 0xF5) {
                handleCommand(f[1], f[2] | (f[3] << 8));
                pos += 6;
            } else {
                logLine("skip %02x", f[0]);
                ++pos;
            }
        }
        rx_.erase(rx_.begin(), rx_.begin() + static_cast<long>(pos));
    }

    void handleCommand(int cmd, int value)
    {
        logLine("rx %d %d", cmd, value);
        switch (cmd) {
        case 1:
            if ((value & 0x3FF) != outputs_) {
                outputs_ = value & 0x3FF;
                logLine("outputs %d", outputs_);
            }
            sendStatus();
            break;
        case 2:
            sendStatus();
            break;
        case 3:
        case 4:
            for (int i = 0; i < 8; ++i) {
                const uint32_t v = static_cast<uint32_t>(values_[(cmd - 3) * 8 + i]);
                sendFrame(cmd, v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, (v >> 24) & 0xFF);
            }
            break;
        default:
            break;
        }
    }

    void sendStatus()
    {
        if (mute_)
            return;
        sendFrame(2, inputs_ & 0xFF, (inputs_ >> 8) & 3, outputs_ & 0xFF, (outputs_ >> 8) & 3);
        if (inputs_ != lastSentIn_ || outputs_ != lastSentOut_) {
            lastSentIn_ = inputs_;
            lastSentOut_ = outputs_;
            logLine("tx in %d out %d", inputs_, outputs_);
        }
    }

    void sendFrame(int type, unsigned d2, unsigned d3, unsigned d4, unsigned d5)
    {
        if (mute_)
            return;
        unsigned char f[8] = {0x5F, static_cast<unsigned char>(type), static_cast<unsigned char>(d2),
                              static_cast<unsigned char>(d3), static_cast<unsigned char>(d4),
                              static_cast<unsigned char>(d5), 0, 0xF5};
        f[6] = static_cast<unsigned char>(f[0] + f[1] + f[2] + f[3] + f[4] + f[5]);
        writeAll(f, sizeof f);
    }

    void writeAll(const unsigned char* data, size_t len)
    {
        while (len > 0) {
            ssize_t n = ::write(master_, data, len);
            if (n > 0) {
                data += n;
                len -= static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno == EAGAIN) {
                // The host does not read fast enough; wait until the line takes bytes again.
                fd_set w;
                FD_ZERO(&w);
                FD_SET(master_, &w);
                timeval tv{0, 100000};
                if (select(master_ + 1, nullptr, &w, nullptr, &tv) <= 0)
                    return;
            } else {
                return;
            }
        }
    }

    void setInputs(int word)
    {
        word &= 0x3FF;
        if (word != inputs_) {
            inputs_ = word;
            logLine("inputs %d", inputs_);
        }
    }

    void readControl()
    {
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n > 0) {
                control_.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) {
                // End of the control input: keep answering the host (the demo runs without one).
                stdinNotifier_->setEnabled(false);
            }
            break;
        }
        size_t nl;
        while ((nl = control_.find('\n')) != std::string::npos) {
            const std::string line = control_.substr(0, nl);
            control_.erase(0, nl + 1);
            runLine(line);
        }
    }

    void runLine(const std::string& line)
    {
        const std::vector<std::string> w = splitWords(line);
        if (w.empty())
            return;
        long a = 0, b = 0;
        if (w[0] == "in" && w.size() == 2 && parseNumber(w[1], a)) {
            setInputs(static_cast<int>(a));
        } else if (w[0] == "set" && w.size() == 3 && parseNumber(w[1], a) && parseNumber(w[2], b) && a >= 0
                   && a < 10) {
            setInputs(b ? (inputs_ | (1 << a)) : (inputs_ & ~(1 << a)));
        } else if (w[0] == "state" && w.size() == 1) {
            logLine("state in %d out %d", inputs_, outputs_);
        } else if (w[0] == "value" && w.size() == 3 && parseNumber(w[1], a) && parseNumber(w[2], b) && a >= 0
                   && a < 16) {
            values_[a] = static_cast<int32_t>(b);
        } else if (w[0] == "raw" && w.size() >= 2) {
            std::vector<unsigned char> bytes;
            for (size_t i = 1; i < w.size(); ++i) {
                char* end = nullptr;
                const unsigned long v = std::strtoul(w[i].c_str(), &end, 16);
                if (!end || *end != '\0' || v > 0xFF) {
                    logLine("error bad byte %s", w[i].c_str());
                    return;
                }
                bytes.push_back(static_cast<unsigned char>(v));
            }
            writeAll(bytes.data(), bytes.size());
        } else if (w[0] == "mute" && w.size() == 2 && parseNumber(w[1], a)) {
            mute_ = a != 0;
        } else if (w[0] == "quit" && w.size() == 1) {
            QCoreApplication::quit();
        } else {
            logLine("error unknown line: %s", line.c_str());
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    QSocketNotifier* portNotifier_ = nullptr;
    QSocketNotifier* stdinNotifier_ = nullptr;
    std::vector<unsigned char> rx_;
    std::string control_;
    int inputs_ = 0;
    int outputs_ = 0;
    int lastSentIn_ = -1;
    int lastSentOut_ = -1;
    bool mute_ = false;  // commands taken, no reply sent
    int32_t values_[16];
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Serial I/O board simulator on a pseudo-terminal");
    parser.addHelpOption();
    QCommandLineOption autoOpt("auto", "Automatic cycle: mould-open input active every <ms> milliseconds.", "ms");
    QCommandLineOption openOpt("open-time", "Mould-open time of the automatic cycle in ms (default 1500).", "ms",
                               "1500");
    parser.addOption(autoOpt);
    QCommandLineOption logOpt("log", "Append the log to <file> instead of the standard output.", "file");
    parser.addOption(openOpt);
    parser.addOption(logOpt);
    parser.process(app);

    int periodMs = 0, openMs = 0;
    if (parser.isSet(autoOpt)) {
        bool ok1 = false, ok2 = false;
        periodMs = parser.value(autoOpt).toInt(&ok1);
        openMs = parser.value(openOpt).toInt(&ok2);
        if (!ok1 || !ok2 || periodMs <= 0 || openMs <= 0 || openMs >= periodMs) {
            std::fprintf(stderr, "boardsim: --auto needs a period in ms and --open-time shorter than it\n");
            return 2;
        }
    }
    if (parser.isSet(logOpt)) {
        gLog = std::fopen(QFile::encodeName(parser.value(logOpt)).constData(), "a");
        if (!gLog) {
            std::fprintf(stderr, "boardsim: cannot open the log file: %s\n", std::strerror(errno));
            return 2;
        }
    }
    // A reader that goes away must not stop the board.
    std::signal(SIGPIPE, SIG_IGN);

    Board board;
    if (!board.open())
        return 1;
    std::printf("%s\n", board.slavePath().c_str());
    std::fflush(stdout);
    if (periodMs > 0)
        board.startAutoCycle(periodMs, openMs);
    return app.exec();
}
