#ifndef CAMERASPARE_H
#define CAMERASPARE_H

// Two helpers kept ready for camera data: a search for the 4-byte frame marker and a temporal
// filter over five frames. Nothing in the program calls them yet.

#include <QList>
#include <opencv2/core.hpp>

// Position of the first marker 0x73 0x77 0x82 0x70 in the first `length` bytes of buffer, or
// -1 (null buffer, negative length, no marker).
int FindMagicNo(char* buffer, int length);

// out := 0.065 f0 + 0.135 f1 + 0.6 f2 + 0.135 f3 + 0.065 f4, each partial sum stored in the
// frames' element type (rounded, saturated) before the next term is added. Frames after the
// fifth are ignored; with fewer than five frames, or frames of different size or type, out is
// a zero matrix of frames[2]'s size and type (empty when there is none).
void TimeFilter(QList<cv::Mat> frames, cv::Mat& out);

#endif // CAMERASPARE_H
