/*
 * Carves one camera's frames, templates and ignore masks out of three zero-filled byte stores and
 * hands out raw pointers into them. AllocateFrames must come first: until then the pointers are
 * null and GreyMat returns an empty matrix. A further call refills the stores, so earlier pointers
 * and loaded templates no longer count.
 */
#include "vision/cammerviewdata.h"

#include "vision/cammerframes.h"

#include <algorithm>

CammerViewData::CammerViewData()
{
    std::fill(&roiOk[0][0], &roiOk[0][0] + kPoints * kRois, true);
}

CammerViewData::~CammerViewData() = default;

void CammerViewData::AllocateFrames(int width, int height, bool colour, int points, int tempNum)
{
    imageWidth = std::max(0, width);
    imageHeight = std::max(0, height);
    pixelCount = imageWidth * imageHeight;
    this->colour = colour;
    frameBytes = colour ? 4 * pixelCount : pixelCount;
    points = std::clamp(points, 0, int(kPoints));
    tempNum = std::max(0, tempNum);

    // grab, aligned, work, alarm map, and the grey plane of a colour camera
    const size_t frames = size_t(frameBytes) * 3 + size_t(pixelCount) * (colour ? 2 : 1);
    // A 640 x 480 camera has 307200 pixels: grey needs 4 bytes for each, 1228800 in all, colour
    // 14, 4300800 in all.
    frameStore.assign(frames, 0);
    unsigned char* p = frameStore.data();
    grabBuffer = p;
    alignedImage = p + frameBytes;
    workImage = p + 2 * size_t(frameBytes);
    alarmMap = p + 3 * size_t(frameBytes);
    grayBuffer = colour ? alarmMap + pixelCount : nullptr;

    templateStore.assign(size_t(points) * tempNum * frameBytes, 0);
    ignoreStore.assign(size_t(points) * pixelCount, 0);
    // Visits all kPoints so that points beyond the requested ones drop the pointers of an earlier
    // allocation.
    for (int d = 0; d < kPoints; ++d) {
        templates[d].assign(d < points ? tempNum : 0, nullptr);
        templateValid[d].assign(d < points ? tempNum : 0, 0);
        templateCount[d] = 0;
        templateStandIn[d] = false;
        ignoreMask[d] = d < points ? ignoreStore.data() + size_t(d) * pixelCount : nullptr;
        for (int i = 0; d < points && i < tempNum; ++i)
            templates[d][i] = templateStore.data() + (size_t(d) * tempNum + i) * frameBytes;
    }
}

void CammerViewData::StandInTemplate(int point)
{
    if (point < 0 || point >= kPoints || templates[point].empty() || templateValid[point].empty() ||
        templateValid[point][0] || !templates[point][0])
        return;
    CammerFrames::SyntheticTemplate(templates[point][0], imageWidth, imageHeight, colour);
    templateValid[point][0] = 1;
    // Adds to the count of loaded templates, so templateCount must be set before this call; a
    // repeated call returns early because template 0 is valid by then.
    ++templateCount[point];
    templateStandIn[point] = true;
}

cv::Mat CammerViewData::GreyMat(unsigned char* buffer) const
{
    if (!buffer || pixelCount == 0)
        return cv::Mat();
    return cv::Mat(imageHeight, imageWidth, CV_8UC1, buffer);
}
