#ifndef GRAYMATCH_H
#define GRAYMATCH_H

#include <opencv2/core.hpp>

// Grey-template compare of one ROI ("Defect" function).
//
// The model learns, pixel by pixel, the grey envelope of its templates: the darkest and the
// brightest value any template shows at that pixel or its 8 neighbours (so a template that is
// one pixel off at an edge does not count as a difference). Training widens the envelope by a
// tolerance that falls as the sensitivity rises (0..255) and grows with the amplification (0..4).
// Match marks, inside the usable-pixel mask, every pixel of a crop that leaves the envelope.
//
// Usage: Create, AddTemp once per template, Train, then Match per frame.
class GrayMatch
{
public:
    GrayMatch();

    // Starts a new model of width x height pixels. mask: 8-bit, width x height, non-zero where
    // pixels may be judged; an empty mask makes every pixel usable. The last argument is unused.
    // Returns false (and stays invalid) for a non-positive size or a mask of another size or type.
    bool Create(int width, int height, const cv::Mat& mask, int reserved = 0);
    // Adds one template crop (8-bit single channel, the created size). False when rejected.
    bool AddTemp(const cv::Mat& temp);
    // Fixes the envelope. The last two arguments are unused. False when no template was added.
    bool Train(int sensitivity, int amplify, int reserved1 = 100, int reserved2 = 150);
    // Writes 255 into out where image leaves the envelope (only inside the mask). out must be an
    // 8-bit image of the created size (it is allocated and zeroed otherwise). Returns the number
    // of marked pixels, or -1 when the model is not valid or image has another size or type.
    int Match(const cv::Mat& image, cv::Mat& out);
    bool IsValid() const { return valid; }
    void Clear();

    // Grey tolerance that Train adds on both sides of the envelope.
    static int Tolerance(int sensitivity, int amplify);

private:
    int width = 0;
    int height = 0;
    int templateCount = 0;
    bool valid = false;
    cv::Mat mask;     // 255 usable
    cv::Mat darkest;  // running minimum of the templates
    cv::Mat brightest; // running maximum of the templates
    cv::Mat low;      // trained envelope
    cv::Mat high;
};

#endif // GRAYMATCH_H
