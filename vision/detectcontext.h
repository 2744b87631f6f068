#ifndef DETECTCONTEXT_H
#define DETECTCONTEXT_H

// What the detection of one camera reads besides its frames, templates, masks and ROIs: the live
// system parameters, the screen the ROIs' display coordinates belong to, the plane a colour
// camera is judged on, the language of the texts it makes and the OK/NG picture slots it shares
// with the picture archiver. The camera's owner fills it in (the camera channel from the program's
// state, a tool or a test from its own) before it builds the engine; vision/ reads it and no
// process-wide state, so cameras of different set-ups live side by side in one process.

#include <QSize>

class QMutex;
class WizardPara;

// The OK/NG picture slots: for every camera and detection point an NG picture (slot 0) and an OK
// picture (slot 1), 32-bit RGB of the camera's frame size, and the 1-based number of the first
// NG ROI of the point's last NG picture (0: none). The mutex guards both tables.
struct PictureSlots
{
    QMutex* mutex = nullptr;
    unsigned char* (*images)[8][2] = nullptr; // [camera][point][slot]; a null picture: no slot
    int (*failIndex)[8] = nullptr;            // [camera][point]
};

struct DetectContext
{
    // The live system parameters, read at every use (a change takes effect at the next run or
    // training); null: the record's start values.
    const WizardPara* para = nullptr;
    // Display coordinates of the ROIs are pixels of this screen.
    QSize screen;
    // A colour camera is judged on the grey plane of its frames (non-zero) or on their hue.
    int grayHue = 0;
    // Column of the text table for the texts made for the operator.
    int language = 0;
    PictureSlots pictures;
};

#endif // DETECTCONTEXT_H
