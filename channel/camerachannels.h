#ifndef CAMERACHANNELS_H
#define CAMERACHANNELS_H

// The channels of the cameras in use, by camera index; null where there is none.

class CameraChannel;

struct CameraChannels
{
    CameraChannel* at[8] = {};

    CameraChannel* operator[](int camera) const { return camera >= 0 && camera < 8 ? at[camera] : nullptr; }
};

#endif // CAMERACHANNELS_H
