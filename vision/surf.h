#ifndef SURF_H
#define SURF_H

#include <opencv2/core.hpp>

#include <vector>

// Feature-score compare of one ROI ("Similarity" function).
//
// The score (0..100) is the normalised cross-correlation of the crop with the most similar
// template over the usable pixels, times 100 and clipped at 0: 100 for the same picture (also
// under a change of brightness or contrast), 0 for an unrelated or inverted one. Two flat
// pictures score 100 less their difference in mean grey; a flat against a structured one scores 0.
// Match also marks the usable pixels whose normalised grey differs from the best template by more
// than three standard deviations.
class SURF
{
public:
    SURF();

    // New model of width x height; mask 8-bit of that size, non-zero usable (empty: all usable).
    bool Create(int width, int height, const cv::Mat& mask);
    // Adds a template crop (8-bit, created size). The two middle arguments are unused; minScore
    // is kept for the caller's judgement (MinScore()).
    bool AddTemp(const cv::Mat& temp, int reserved1, int reserved2, int minScore);
    // Arguments unused. False when no template was added or no pixel is usable.
    bool Train(int reserved1 = 0, int reserved2 = 0, int reserved3 = 0, int reserved4 = 0);
    // Returns the similarity 0..100 of image to the templates and marks differing pixels in out
    // (8-bit, created size; allocated and zeroed otherwise). 0 when the model is not valid or the
    // image has another size or type.
    float Match(cv::Mat& image, cv::Mat& out);
    bool IsValid() const { return valid; }
    void Clear();
    int MinScore() const { return minScore; }

private:
    struct Normalised
    {
        cv::Mat z;      // (pixel - mean) / deviation over the usable pixels, 0 elsewhere (float)
        double mean = 0;
        double deviation = 0;
    };
    bool Normalise(const cv::Mat& image, Normalised& n) const;

    int width = 0;
    int height = 0;
    int minScore = 0;
    int usable = 0;
    bool valid = false;
    cv::Mat mask;
    std::vector<Normalised> templates;
};

#endif // SURF_H
