#pragma once
// Ordered filter elements of one equaliser, run element by element over frame ranges.

#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "audio/FilterElements.h"

namespace NAudio {

class CElementList {
public:
    explicit CElementList(double sampleRate) : m_sampleRate(sampleRate) {}
    CElementList(const CElementList& other);
    CElementList& operator=(const CElementList&) = delete;

    void Clear()
    {
        m_elements.clear();
        m_next = 0;
    }
    // Makes the list anew at the rate, as a new list: the elements added until EndBuild take
    // the places of the old ones, and an old object of the same kind is kept and set to what
    // a new element holds (its coefficients and a cleared state) instead of being replaced.
    void BeginBuild(double sampleRate);
    void EndBuild();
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
    // The element at the next place: the one there when it is a T, set to T(args), else a new one.
    template <typename T, typename... Args>
    T& Place(Args&&... args)
    {
        if (m_next < m_elements.size()) {
            CElement& old = *m_elements[m_next];
            if (typeid(old) == typeid(T)) {
                ++m_next;
                T& kept = static_cast<T&>(old);
                kept = T(std::forward<Args>(args)...);
                return kept;
            }
        }
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *made;
        if (m_next < m_elements.size())
            m_elements[m_next] = std::move(made);
        else
            m_elements.push_back(std::move(made));
        ++m_next;
        return added;
    }

    double m_sampleRate;
    std::vector<std::unique_ptr<CElement>> m_elements;
    size_t m_next = 0;  // where the next element goes
    int m_processedEnd = 0;
};

}  // namespace NAudio
