#ifndef TESTSUPPORT_H
#define TESTSUPPORT_H

// Small helpers shared by the tests.

#include <QAtomicInt>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>

#include <unistd.h>

// The names of a table's tests: each case carries its `name` (the name generator of a
// parameterised suite).
struct CaseName
{
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return info.param.name;
    }
};

// A table's case prints as its `name` in a failure message ("where GetParam() = ..."), not as the
// bytes of its struct. Given right after the struct, in its namespace:
//
//     CASE_PRINTS_ITS_NAME(BlipCase);
#define CASE_PRINTS_ITS_NAME(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; } \
    static_assert(true, "")

// Texts in the failure messages of the tests: QString and QStringList print as quoted text (UTF-8,
// control characters escaped), not as the bytes of their characters.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"';
    for (const char c : text.toStdString()) {
        switch (c) {
        case '"':
            *os << "\\\"";
            break;
        case '\\':
            *os << "\\\\";
            break;
        case '\n':
            *os << "\\n";
            break;
        case '\t':
            *os << "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                *os << hex;
            } else {
                *os << c;
            }
        }
    }
    *os << '"';
}

// How long a test waits for a moment of the program it runs (its word on the board, a line of its
// log, a record, a file it writes): room for a heavily loaded machine. Such a wait ends as soon as
// the moment comes, so the room costs time only when the program is wrong.
constexpr int kMomentMs = 60000;

// A condition a test waits for, made of parts, each with its text: when the wait runs out, the
// condition says which part was false when it was last looked at. The parts are looked at in
// order and the first false one ends the look, as with &&, so a part may rely on those before it
// ("a word came", "the last word is 1"). Args are what the wait hands its condition (nothing, a
// screen shot, ...). Copies share what they saw, so a wait may take the condition by value.
//
//     const AllOf<> released{WAIT_PART(cyclesCounted(app) == 1), WAIT_PART(word() == 0)};
//     ASSERT_TRUE(SimBoard::waitFor(released, kMomentMs)) << released;
template <typename... Args>
class AllOf
{
public:
    struct Part
    {
        std::string text;
        std::function<bool(Args...)> holds;
    };

    AllOf(std::initializer_list<Part> parts) : AllOf(std::vector<Part>(parts)) {}
    explicit AllOf(std::vector<Part> parts)
        : m_parts(std::move(parts)), m_falsePart(std::make_shared<int>(kNotLooked))
    {
    }

    bool operator()(Args... args) const
    {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            if (!m_parts[i].holds(args...)) {
                *m_falsePart = int(i);
                return false;
            }
        }
        *m_falsePart = kAllHeld;
        return true;
    }

    // What the last look found: the part that was false (and the parts before it, which held),
    // or that every part held.
    std::string why() const
    {
        const int part = *m_falsePart;
        if (part == kNotLooked)
            return "the condition was not looked at";
        if (part == kAllHeld)
            return "every part held";
        std::string text = "false: " + m_parts[size_t(part)].text;
        for (int i = 0; i < part; ++i)
            text += (i == 0 ? " (held: " : "; ") + m_parts[size_t(i)].text;
        return part > 0 ? text + ")" : text;
    }

    friend std::ostream& operator<<(std::ostream& os, const AllOf& condition) { return os << condition.why(); }

private:
    static constexpr int kNotLooked = -2;
    static constexpr int kAllHeld = -1;
    std::vector<Part> m_parts;
    std::shared_ptr<int> m_falsePart;
};

// A part of an AllOf<> named by its own expression, which it evaluates in the caller's scope.
#define WAIT_PART(...) {#__VA_ARGS__, [&] { return bool(__VA_ARGS__); }}

// A temporary folder that is the current directory while the object lives, for code that works
// relative to the application directory.
class ScratchDir
{
public:
    ScratchDir() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~ScratchDir() { QDir::setCurrent(m_previous); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The operation texts of a RECORD.db, oldest first (empty when the file is missing).
inline QStringList recordTexts(const QString& path)
{
    QStringList rows;
    const QString connection = "test-record-" + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (QFile::exists(path) && db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT remarks FROM RECORD ORDER BY rowid");
            while (q.next())
                rows << q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

// A write-through call for DurableWrite (an fsync) that fails as a disk whose write-back failed
// reports it (EIO) for every open file or folder whose path `fails` picks, and writes the others
// through; the path of each is appended to *synced when given.
inline std::function<int(int)> failingSync(const std::function<bool(const QString& path)>& fails,
                                           QStringList* synced = nullptr)
{
    return [fails, synced](int fd) {
        const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
        if (synced)
            synced->append(path);
        if (fails(path)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
}

// Runs work on a connection of its own to the SQLite file at path; false when the file does not
// open or work returns false. The connection is removed afterwards.
inline bool withDatabase(const QString& path, const std::function<bool(QSqlDatabase&)>& work)
{
    static QAtomicInt serial;
    const QString connection = QString("test-db-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        if (db.open()) {
            ok = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Holds an exclusive lock on a database from a connection of its own (another thread), as
// another program does, until released or, when holdMs is not negative, for holdMs.
class LockHolder
{
public:
    LockHolder(const QString& path, int holdMs)
    {
        std::future<bool> result = locked.get_future();
        thread = std::thread([this, path, holdMs] {
            const QString name = "lockholder-" + QUuid::createUuid().toString();
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
                db.setDatabaseName(path);
                bool ok = db.open();
                QSqlQuery q(db);
                ok = ok && q.exec("BEGIN EXCLUSIVE");
                locked.set_value(ok);
                std::unique_lock<std::mutex> lock(mutex);
                if (holdMs < 0)
                    freed.wait(lock, [this] { return released; });
                else
                    freed.wait_for(lock, std::chrono::milliseconds(holdMs), [this] { return released; });
                lock.unlock();
                q.exec("ROLLBACK");
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        ok = result.get();
    }
    ~LockHolder() { release(); }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        freed.notify_all();
        if (thread.joinable())
            thread.join();
    }
    bool ok = false;

private:
    std::promise<bool> locked;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable freed;
    bool released = false;
};

// Damages an SQLite file as a torn write or a bad sector does: the first 100 bytes (the file
// header) stay, everything after them is overwritten; the size stays.
inline bool damageDatabase(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() <= 100 || !file.seek(100))
        return false;
    const QByteArray junk(int(file.size() - 100), '\x5a');
    return file.write(junk) == junk.size();
}

// SQLite's full integrity check of the file at path: "ok", or what it found. The file is opened
// for writing, so an interrupted transaction is rolled back first, as the program's next open does.
inline QString integrityOf(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return "missing";
    QString answer = "does not open";
    withDatabase(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec("PRAGMA integrity_check")) {
            answer = q.lastError().text();
            return false;
        }
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString();
        answer = lines.join("; ");
        return true;
    });
    return answer;
}

// Every row of every table of the SQLite file at path, as "table|value|value|...", sorted: the
// content, whatever the pages hold (a copy made by SQLite itself is not byte for byte the same).
inline QStringList databaseContent(const QString& path)
{
    QStringList rows;
    withDatabase(path, [&](QSqlDatabase& db) {
        for (const QString& table : db.tables()) {
            QSqlQuery q(db);
            if (!q.exec(QString("SELECT * FROM \"%1\"").arg(table)))
                return false;
            while (q.next()) {
                QStringList cells{table};
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << cells.join('|');
            }
        }
        return true;
    });
    rows.sort();
    return rows;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Collects the program's log messages (qInfo, qWarning, ...) while the object lives; they are
// not printed.
class MessageCapture
{
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::collect)) { current() = this; }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }
    bool contains(const QString& part) const { return !messages().filter(part).isEmpty(); }

private:
    static MessageCapture*& current()
    {
        static MessageCapture* capture = nullptr;
        return capture;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (MessageCapture* c = current()) {
            QMutexLocker lock(&c->m_mutex);
            c->m_messages << text;
        }
    }

    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// Copies the folder tree at from into to (created when missing); links are copied as links.
inline bool copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists() || !QDir().mkpath(to))
        return false;
    const QFileInfoList entries =
        source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = to + "/" + entry.fileName();
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), target))
                return false;
        } else if (entry.isDir()) {
            if (!copyTree(entry.filePath(), target))
                return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// A scratch copy of the installed application directory, as a panel PC has it.
class ScratchAppDir
{
public:
    ScratchAppDir() { m_ok = copyTree(installedAppDir(), m_dir.path()); }
    static QString installedAppDir() { return QStringLiteral(MOULDMON_INSTALLED_APPDIR); }
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Collects the log messages of every thread while it lives (one capture at a time).
class LogCapture
{
public:
    LogCapture()
    {
        QMutexLocker locker(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        QMutexLocker locker(&mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker locker(&mutex());
        return m_lines;
    }
    // Messages that contain text.
    int count(const QString& text) const { return lines().filter(text).size(); }
    void clear()
    {
        QMutexLocker locker(&mutex());
        m_lines.clear();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static LogCapture*& current()
    {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker locker(&mutex());
        if (current())
            current()->m_lines << message;
    }

    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// The values (split at blanks) of row name of a name/value table (sysparam, cammer0, ...) in a
// SQLite file; empty when there is none.
inline QStringList nameValueRow(const QString& path, const QString& table, const QString& name)
{
    QStringList values;
    withDatabase(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QString("SELECT value FROM %1 WHERE name = ?").arg(table));
        q.addBindValue(name);
        if (q.exec() && q.next())
            values = q.value(0).toString().split(' ');
        return true;
    });
    return values;
}

#endif // TESTSUPPORT_H
