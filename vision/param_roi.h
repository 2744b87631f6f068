#ifndef PARAM_ROI_H
#define PARAM_ROI_H

#include <QMetaType>

// Result of one evaluated ROI as reported to the monitoring link and the HTTP API: signed 32-bit
// integers in this order (the network code reads them by position; roiOk came last).
struct param_roi
{
    int camera = 0;  // camera number 0..7
    int detect = 0;  // detection point 0..7
    int roi = -1;    // ROI index within the point
    int func = -1;   // ROI function number
    int value = -1;  // summed area in pixels of the NG blobs found in the ROI
    int low = -1;    // first limit shown with the result, else -1
    int high = -1;   // second limit shown with the result, else -1
    int extra = -1;  // param3 for functions 0, 9 and above 10, else -1
    int ok = 0;      // 1 while every ROI of the camera so far in this run is OK and none failed
    int roiOk = 0;   // 1 when this ROI itself is OK, whatever the ROIs before it found: what the
                     // reports give as the ROI's result
};

Q_DECLARE_METATYPE(param_roi)

#endif // PARAM_ROI_H
