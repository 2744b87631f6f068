/*
 * Wraps the System V semaphore calls as a lock between processes. create_sem or get_sem has to
 * store an id first, since P_sem refuses without one, and m_held ties a release to an earlier
 * successful P_sem.
 */
#include "network/vez_semaphore.h"

#include <sys/sem.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>

namespace {

union SemArg {
    int val;
    semid_ds* buf;
    unsigned short* array;
};

} // namespace

VEZ_Semaphore::VEZ_Semaphore(int k) : key(k) {}

VEZ_Semaphore::~VEZ_Semaphore()
{
    retInitPV();
}

int VEZ_Semaphore::create_sem(int count)
{
    const int id = semget(key_t(key), count, IPC_CREAT | 0666);
    if (id == -1)
        return -1;
    SemArg arg;
    arg.val = 1;
    if (semctl(id, 0, SETVAL, arg) == -1)
        return id;
    semid = id;
    return id;
}

int VEZ_Semaphore::get_sem()
{
    const int id = semget(key_t(key), 0, 0);
    if (id != -1)
        semid = id;
    return id;
}

bool VEZ_Semaphore::P_sem(int timeoutMs)
{
    if (semid == -1)
        return false;
    sembuf op{0, -1, SEM_UNDO};
    timespec limit{timeoutMs / 1000, long(timeoutMs % 1000) * 1000000L};
    int rc;
    do {
        rc = semtimedop(semid, &op, 1, &limit);
    } while (rc == -1 && errno == EINTR);
    if (rc == -1)
        return false;
    m_held = true;
    return true;
}

void VEZ_Semaphore::V_sem()
{
    // The exchange clears the flag as it tests it, so the destructor's release after a V_sem does
    // nothing and cannot raise the semaphore to 2.
    if (semid == -1 || !m_held.exchange(false))
        return;
    sembuf op{0, 1, SEM_UNDO};
    semop(semid, &op, 1);
}

void VEZ_Semaphore::retInitPV()
{
    V_sem();
}
