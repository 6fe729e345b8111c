#pragma once
// Ordered filter elements of one equaliser, run element by element over frame ranges.

#include <memory>
#include <vector>

#include "audio/FilterElements.h"

namespace NAudio {

class CElementList {
public:
    explicit CElementList(double sampleRate) : m_sampleRate(sampleRate) {}
    CElementList(const CElementList& other);
    CElementList& operator=(const CElementList&) = delete;

    void Clear() { m_elements.clear(); }
    size_t GetCount() const { return m_elements.size(); }
    CElement* GetElement(size_t i) const { return m_elements[i].get(); }
    double GetSampleRate() const { return m_sampleRate; }
    int GetProcessedEnd() const { return m_processedEnd; }

    void AddStereoImaging(double ll, double rl, double lr, double rr);
    void AddStartDCRemover();
    void AddLowCut(double f);
    void AddLowCut4(double f);
    // A low pass whose corner is at or above the stable limit is not added: such a corner
    // lies beyond what the rate can carry and the section would be unstable.
    void AddLowpass(double f);
    void AddLowpass4(double f);
    void AddBand(double f, double gainDb, double q);
    void AddBandTimeVaryingGain(double f, double gainDb, double q, double attackTime,
                                double decayTime);
    void AddLowpass10Hz() { AddLowpass(10.0); }

    // Resets every element when [first, end) contains frame 0.
    void ResetAtStart(int first, int end);
    void Reset(int frame);
    void Prepare() {}
    // Processes frames [first, end) in place; frame i lies at frames + 2 * (i - bufferFirst).
    int ProcessRange(int first, int end, float* frames, int bufferFirst);

private:
    double m_sampleRate;
    std::vector<std::unique_ptr<CElement>> m_elements;
    int m_processedEnd = 0;
};

}  // namespace NAudio
