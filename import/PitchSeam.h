#pragma once
// The pitch estimate of an audio file as the importers see it. The audio engine, which
// links this library, installs the real estimator at start-up; until then every estimate
// is {0, 0}. Tests install a scripted one. GUI thread only (the engine's FFT planner is
// not thread-safe).

class CAudioFile;

// Frequency in Hz and confidence in 0..1 (it may exceed 1 slightly); a frequency of 0 or
// less means no estimate; a confidence of at least 0.85 marks a usable one.
struct PitchEstimate {
    double m_frequency = 0.0;
    float m_confidence = 0.0f;

    double GetFrequency() const { return m_frequency; }
    float GetConfidence() const { return m_confidence; }
};

class IPitchEstimator {
public:
    virtual ~IPitchEstimator() = default;
    // Frames [first, last) of the file; first == last runs to the end of the file; a
    // non-zero divisor moves the start of the search to first + (last - first) / divisor.
    virtual PitchEstimate EstimatePitchOfFile(CAudioFile& file, int first, int last, unsigned divisor) = 0;
};

// The installed estimator (registry slot Kivo::TService<IPitchEstimator>), or one that
// answers {0, 0}.
IPitchEstimator& GetPitchEstimator();
