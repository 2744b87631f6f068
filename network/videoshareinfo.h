#ifndef VIDEOSHAREINFO_H
#define VIDEOSHAREINFO_H

#include <memory>

#include "network/vez_semaphore.h"

// One channel of the screen video share: a System V segment holding one I420 frame and the
// semaphore that guards it. Copies share the semaphore object.
struct VideoShareInfo
{
    int cameraid = 0;  // channel number (0 = main window)
    int width = 0;     // frame width in pixels
    int height = 0;    // frame height in pixels
    int size = 0;      // segment size in bytes: width * height * 3 / 2
    int shmid = -1;    // shared-memory id, -1 when creation failed
    int semid = -1;    // semaphore-set id, -1 when creation failed
    void* shmaddr = nullptr; // where this process attached the segment, null when not attached
    std::shared_ptr<VEZ_Semaphore> semaphore;
    int fps = 20;      // frame rate offered to the relay
};

#endif // VIDEOSHAREINFO_H
