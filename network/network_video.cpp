// The monitoring link's screen video share: one System V segment and semaphore per channel.

#include "network/network.h"

#include <QDebug>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>

#include "network/videothread.h"

namespace {

// The IPC key of a channel: ftok("/tmp", p) with p written as the prefix followed by the channel.
key_t channelKey(const char* prefix, int channel)
{
    const int p = (QString::fromLatin1(prefix) + QString::number(channel)).toInt();
    return ftok("/tmp", p);
}

} // namespace

void KVN_NETMN::detachShares()
{
    for (auto it = __VideoShares.begin(); it != __VideoShares.end(); ++it) {
        if (it->shmaddr) {
            shmdt(it->shmaddr);
            it->shmaddr = nullptr;
        }
    }
}

void KVN_NETMN::createVideoShare(int channel, int width, int height)
{
    // The running video thread writes into the current mappings: it stops before they go.
    if (__VideoThread) {
        __VideoThread->idestory();
        __VideoThread.reset();
    }
    detachShares();
    __VideoShares.clear();

    VideoShareInfo info;
    info.cameraid = channel;
    // I420 needs even sides.
    info.width = qMax(0, width) & ~1;
    info.height = qMax(0, height) & ~1;
    info.size = info.width * info.height * 3 / 2;
    const key_t key = channelKey("100", channel);
    info.shmid = (key == -1 || info.size <= 0) ? -1 : shmget(key, size_t(info.size), IPC_CREAT | 0666);
    if (info.shmid != -1) {
        void* addr = shmat(info.shmid, nullptr, 0);
        info.shmaddr = (addr == reinterpret_cast<void*>(-1)) ? nullptr : addr;
    }
    info.semaphore = std::make_shared<VEZ_Semaphore>(int(channelKey("200", channel)));
    info.semid = info.semaphore->key == -1 ? -1 : info.semaphore->create_sem(1);
    info.fps = 20;
    if (info.shmid == -1 || info.semid == -1 || !info.shmaddr)
        qInfo().noquote() << "kvnbug:" << "video share" << channel << "not available: shmid" << info.shmid
                          << "semid" << info.semid;
    __VideoShares.insert(channel, info);
}

void KVN_NETMN::destoryVideoShare()
{
    // Removed by id; the entries stay (a later offer still names them until the channel is
    // made again).
    detachShares();
    for (const VideoShareInfo& v : qAsConst(__VideoShares)) {
        if (v.shmid != -1)
            shmctl(v.shmid, IPC_RMID, nullptr);
        if (v.semid != -1)
            semctl(v.semid, 0, IPC_RMID);
    }
}

void KVN_NETMN::startVideo(bool on)
{
    if (__VideoThread)
        __VideoThread->idestory();
    note(QStringLiteral("__VideoThread whill be clear!"));
    __VideoThread.reset();
    if (on)
        __VideoThread = std::make_shared<VideoThread>(__VideoShares, this);
}
