#ifndef VEZ_SEMAPHORE_H
#define VEZ_SEMAPHORE_H

#include <atomic>

// One System V semaphore (number 0 of a set) used as the lock of a video-share channel.
// The writer's operations carry SEM_UNDO, so a writer that dies while holding the lock gives it
// back, and its P gives up after a time-out, so a reader that died holding the lock never
// stops the writer for good.
class VEZ_Semaphore
{
public:
    explicit VEZ_Semaphore(int key);
    ~VEZ_Semaphore();
    VEZ_Semaphore(const VEZ_Semaphore&) = delete;
    VEZ_Semaphore& operator=(const VEZ_Semaphore&) = delete;

    // Creates (or finds) the set with `count` semaphores, mode 0666, and sets semaphore 0 to 1.
    // Returns semget's result (an id, or -1).
    int create_sem(int count);
    // Finds an existing set of this key (for a reader). Returns semget's result.
    int get_sem();
    // Takes the lock, waiting at most timeoutMs. False when it was not taken.
    bool P_sem(int timeoutMs = 200);
    // Gives the lock back.
    void V_sem();
    // Gives back the lock when this object still holds it.
    void retInitPV();

    int key;
    int semid = -1;

private:
    std::atomic<bool> m_held{false};
};

#endif // VEZ_SEMAPHORE_H
