#ifndef CAMMERVIEWDATA_H
#define CAMMERVIEWDATA_H

// The frame buffers, templates, masks and detection results of one camera, as plain data, with
// the camera's detection context. The camera channel (channel/camerachannel.h) derives from it,
// so the detection engine works on the camera's members by their own names (grabBuffer,
// workImage, roiOk, ...) and runs without any widget in tests and tools.

#include <opencv2/core.hpp>

#include <vector>

#include "vision/detectcontext.h"

class CammerSingleton;

class CammerViewData
{
public:
    static const int kPoints = 8;
    static const int kRois = 100;
    static const int kRects = 100; // ngRects entries per ROI: [0][0] = count, then up to 99

    CammerViewData();
    virtual ~CammerViewData();
    CammerViewData(const CammerViewData&) = delete;
    CammerViewData& operator=(const CammerViewData&) = delete;

    // Allocates the frame buffers for a camera of width x height (colour: 4 bytes a pixel) with
    // tempNum template buffers for each of the first `points` detection points (the others get
    // none). Frames and templates start zeroed, every ignore mask empty (no ignored pixel).
    // Sets colour.
    void AllocateFrames(int width, int height, bool colour, int points, int tempNum);

    // W x H 8-bit header over a grey buffer (no copy).
    cv::Mat GreyMat(unsigned char* buffer) const;

    // When point has template buffers but no template 0 was loaded: the stand-in picture becomes
    // template 0, valid and counted, so the editor shows and counts it like a template, and
    // templateStandIn marks it. Detection never compares with it.
    void StandInTemplate(int point);

    int cameraNo = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int pixelCount = 0;
    int frameBytes = 0;
    bool colour = false; // 32-bit colour frames (red, green, blue, unused), else 8-bit grey

    // What the detection reads besides the members here; filled by the owner before the engine
    // is built.
    DetectContext context;

    unsigned char* grabBuffer = nullptr;   // frame as grabbed
    unsigned char* alignedImage = nullptr; // after homography alignment
    unsigned char* workImage = nullptr;    // after positioning: the frame that is evaluated
    unsigned char* grayBuffer = nullptr;   // grey or hue plane of a colour frame (colour only)
    unsigned char* alarmMap = nullptr;     // non-zero where detection found NG pixels

    std::vector<unsigned char*> templates[kPoints]; // per point, the template buffers of frameBytes
    std::vector<int> templateValid[kPoints];        // 1 = template loaded
    int templateCount[kPoints] = {};
    bool templateStandIn[kPoints] = {};             // template 0 is the stand-in, not learned
    int templateShown = 0;
    unsigned char* ignoreMask[kPoints] = {};        // pixelCount bytes, non-zero = ignored

    CammerSingleton* activeModel = nullptr;
    CammerSingleton* editModel = nullptr;
    cv::Mat activeMasks[kPoints * kRois];
    cv::Mat editMasks[kPoints * kRois];

    // Results of the last detection.
    bool cameraOk = true;
    bool roiOk[kPoints][kRois];
    int roiValue[kPoints][kRois] = {};
    int ngRects[kPoints][kRois][kRects][4] = {}; // left, top, right and bottom exclusive
    bool testPreview = false; // RunTest drew its result into alarmMap

private:
    std::vector<unsigned char> frameStore;
    std::vector<unsigned char> templateStore;
    std::vector<unsigned char> ignoreStore;
};

#endif // CAMMERVIEWDATA_H
