/*
 * Searches a byte buffer for a four-byte marker and blends five images into one with fixed
 * weights.
 */
#include "camera/cameraspare.h"

#include <cstdio>

int FindMagicNo(char* buffer, int length)
{
    if (!buffer) {
        std::printf("FindMagicNo input buf is NULL\n");
        return -1;
    }
    if (length < 0)
        return -1;
    static const unsigned char marker[4] = {0x73, 0x77, 0x82, 0x70};
    int matched = 0;
    for (int i = 0; i < length; ++i) {
        // Where char is signed, the byte 0x82 would be negative and never equal the marker without
        // this cast.
        const unsigned char b = static_cast<unsigned char>(buffer[i]);
        if (b == marker[matched]) {
            // Here i is at the marker's last byte: in 00 73 77 82 70 the match ends at 4 and gives
            // position 1.
            if (++matched == 4)
                return i - 3;
        } else {
            // The byte that broke a partial match may itself start the marker.
            matched = (b == marker[0]) ? 1 : 0;
        }
    }
    return -1;
}

void TimeFilter(QList<cv::Mat> frames, cv::Mat& out)
{
    out = frames.size() > 2 ? cv::Mat::zeros(frames[2].size(), frames[2].type()) : cv::Mat();
    if (frames.size() < 5)
        return;
    for (int i = 0; i < 5; ++i)
        if (frames[i].size() != frames[2].size() || frames[i].type() != frames[2].type())
            return;
    // The weights add up to 1, so the overall brightness is kept.
    static const double weights[5] = {0.065, 0.135, 0.6, 0.135, 0.065};
    cv::Mat sum = frames[0] * weights[0];
    for (int i = 1; i < 5; ++i) {
        cv::Mat next = sum + frames[i] * weights[i];
        sum = next;
    }
    out = sum;
}
