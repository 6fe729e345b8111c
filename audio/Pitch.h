#pragma once
// Pitch estimation: a windowed real FFT with peak picking and a harmonic vote, refined by
// an autocorrelation that also gives the confidence. Every estimator answers {0, 0} when it
// finds nothing to analyse; a returned frequency is always finite.
//
// EstimatePitchSpectrum and EstimatePitchOfFile may run on any thread (each transform length
// is planned once, under a lock, and the plan is shared); the stroke estimates use the pitch
// cache and stay on the GUI thread.

#include <cstdint>

#include "import/PitchSeam.h"

class CAudioFile;

namespace NAudio {

class CAStroke;

// FFT length and frames analysed at a sample rate: 2^(floor(log2(fs / 10)) + 2)
// (8192 at 35002 Hz, 16384 at 44.1 and 48 kHz, 32768 at 88.2 and 96 kHz).
int AnalysisFftSize(double sampleRate);

// The spectral estimate of n samples (n is the FFT length); 0 when no frequency stands out.
double EstimatePitchSpectrum(const float* samples, int n, double sampleRate, double& binWidth);
// The autocorrelation refinement of a spectral frequency over the same samples.
PitchEstimate RefinePitchEstimate(const float* samples, int n, double sampleRate, double frequency,
                                  double binWidth);

// Frames [first, last) of the file (first == last: to the end); a non-zero divisor moves the
// start of the search by (last - first) / divisor frames. Reads the first channel only.
PitchEstimate EstimatePitchOfFile(CAudioFile& file, int first, int last, unsigned divisor);
// first and last are frames at `rate`, the output rate of the given stroke.
PitchEstimate EstimatePitchOfStroke(const CAStroke& stroke, double rate, int first, int last);
// The same through the pitch cache.
PitchEstimate EstimateStrokePitchCached(const CAStroke& stroke, double rate, int first, int last);
// The range chosen from the stroke's markers (the loop, or the two seconds before the stop).
PitchEstimate EstimateStrokePitch(const CAStroke& stroke);

// The file estimator behind the importers' pitch seam, installed at start-up in the
// registry slot Kivo::TService<IPitchEstimator>.
class CFftPitchEstimator : public IPitchEstimator {
public:
    PitchEstimate EstimatePitchOfFile(CAudioFile& file, int first, int last, unsigned divisor) override;
};

}  // namespace NAudio
