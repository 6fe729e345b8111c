#pragma once
// Strokes at 35002 Hz (the chain copies their frames) for the element and fader tests.

#include <cmath>
#include <memory>
#include <vector>

#include "FakeProject.h"
#include "audio/AudioElement.h"

namespace VaskTest {

inline std::vector<float> MakeSine(int frames, int channels, double hz, double rate, float amp = 0.5f)
{
    std::vector<float> v(size_t(frames) * channels);
    const double w = 2.0 * std::acos(-1.0) * hz / rate;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[size_t(i) * channels + c] = float(amp * std::sin(w * i));
    return v;
}

// Records positions the audio thread reports; needed for the past-the-end state.
class CPositionSink : public NAudio::IRealTimeNotify {
public:
    bool IsPositionShown() const override { return false; }
    void ShowPosition(bool) override {}
    void OnRealTimePosition(int32_t) override {}
};

struct SElementFixture {
    CMemoryMedia media;
    CFakeProject project;
    CPositionSink sink;
    std::vector<std::shared_ptr<NAudio::CAStroke>> strokes;

    // Stroke `id` over the samples, without loop.
    NAudio::CAStroke& Add(uint32_t id, std::vector<float> samples, int channels)
    {
        const wxString path = wxString::Format("/media/s%u.wav", id);
        const int frames = int(samples.size()) / channels;
        media.Add(path, std::move(samples), channels, 35002.0);
        project.AddStroke(id, frames).path = path;
        strokes.push_back(std::make_shared<NAudio::CAStroke>(project, id));
        return *strokes.back();
    }
    std::unique_ptr<NAudio::CAudioElement> Element(size_t stroke, double rate, NAudio::IRealTimeNotify* t = nullptr)
    {
        return NAudio::CAudioElement::FromCached(*strokes[stroke], t ? t : &sink, rate);
    }
};

// Frequency from the zero crossings upwards, with linear interpolation between samples.
inline double MeasureFrequency(const std::vector<float>& v, int stride, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = stride; i < v.size(); i += stride) {
        const float a = v[i - stride], b = v[i];
        if (a < 0.0f && b >= 0.0f) {
            const double t = double(i / stride - 1) + double(a) / double(a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    }
    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

}  // namespace VaskTest
