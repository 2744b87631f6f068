#ifndef VIDEOREADER_H
#define VIDEOREADER_H

// A reader of the screen video share as the relay or a streamer reads it: channel 0's segment
// and semaphore found by their keys, one frame read under the lock.

#include <QByteArray>

#include <csignal>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

struct VideoReader {
    int shmid = -1;
    int semid = -1;

    bool attach()
    {
        shmid = shmget(ftok("/tmp", 1000), 0, 0);
        semid = semget(ftok("/tmp", 2000), 0, 0);
        return shmid != -1 && semid != -1;
    }

    // One frame of `size` bytes read under the lock; empty when the lock or the segment failed.
    QByteArray read(int size) const
    {
        sembuf p{0, -1, 0};
        if (semop(semid, &p, 1) != 0)
            return QByteArray();
        void* addr = shmat(shmid, nullptr, SHM_RDONLY);
        QByteArray out;
        if (addr != reinterpret_cast<void*>(-1)) {
            out = QByteArray(static_cast<const char*>(addr), size);
            shmdt(addr);
        }
        sembuf v{0, 1, 0};
        semop(semid, &v, 1);
        return out;
    }

    int lockValue() const { return semctl(semid, 0, GETVAL); }

    // A reader process that takes the lock (without undo, as a careless reader does) and is killed
    // while it holds it. Returns once it is dead; false when it never took the lock.
    template <typename Wait>
    bool dieHoldingTheLock(Wait waitFor) const
    {
        const pid_t child = fork();
        if (child == 0) {
            sembuf p{0, -1, 0};
            semop(semid, &p, 1);
            for (;;)
                pause();
        }
        if (child < 0)
            return false;
        const bool took = waitFor([this] { return lockValue() == 0; });
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return took;
    }
};

#endif // VIDEOREADER_H
