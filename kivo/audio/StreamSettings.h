#pragma once
// Stream specifications: which devices a stream uses and how, and their storage in the
// configuration ("/Audio/Common/", "/Audio/In/", "/Audio/Out/"). GUI thread only; device
// lookups go through the audio system's backend.

#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/audio/AudioBackend.h"

class wxConfigBase;

namespace Kivo::Audio {

// "%s_%02d": Name_00, LatencyTime_01, ...
wxString FormatIndexedKey(const wxString& key, int index);

struct SDirectionSpec {
    int direction = 0;  // 0 input, 1 output
    SStreamParameters params;

    SDirectionSpec() = default;
    explicit SDirectionSpec(int dir) : direction(dir) {}

    void Load(wxConfigBase& config, int index);
    void Save(wxConfigBase& config, int index) const;
    // Device index of the device with this name and host API, -1 when none matches.
    void FindDevice(const wxString& name, const wxString& hostApi);

    int GetDevice() const { return params.device; }
    void SetDevice(int device) { params.device = device; }
    int GetChannels() const { return params.channelCount; }
    void SetChannels(int channels) { params.channelCount = channels; }
    SampleFormat GetSampleFormat() const { return params.sampleFormat; }
    void SetSampleFormat(SampleFormat format) { params.sampleFormat = format; }
    double GetLatency() const { return params.suggestedLatency; }
    void SetLatency(double seconds) { params.suggestedLatency = seconds; }
    // The device's default low or high latency (unchanged for an invalid device).
    void UseDeviceLatency(bool high);
    wxString GetDeviceName() const;
    int GetHostApi() const;

private:
    const char* Group() const { return direction == 1 ? "/Audio/Out/" : "/Audio/In/"; }
};

class CStreamSpecBase {
public:
    CStreamSpecBase() = default;
    CStreamSpecBase(double rate, int framesPerBuffer) : m_rate(rate), m_framesPerBuffer(framesPerBuffer) {}
    virtual ~CStreamSpecBase() = default;
    virtual void Load(wxConfigBase& config);
    virtual void Save(wxConfigBase& config) const;

    double GetSampleRate() const { return m_rate; }
    void SetSampleRate(double rate) { m_rate = rate; }
    int GetFramesPerBuffer() const { return m_framesPerBuffer; }
    void SetFramesPerBuffer(int frames) { m_framesPerBuffer = frames; }

protected:
    double m_rate = 44100.0;
    int m_framesPerBuffer = 0;  // 0: the backend chooses
};

class CStreamDuplexSpec : public CStreamSpecBase {
public:
    CStreamDuplexSpec() = default;
    CStreamDuplexSpec(const SDirectionSpec& input, const SDirectionSpec& output, double rate,
                      int framesPerBuffer);
    void Load(wxConfigBase& config) override;
    void Save(wxConfigBase& config) const override;

    // 0 input, 1 output.
    const SDirectionSpec& GetDirection(int direction) const { return direction == 1 ? m_output : m_input; }
    SDirectionSpec& GetDirection(int direction) { return direction == 1 ? m_output : m_input; }

private:
    SDirectionSpec m_input{0};
    SDirectionSpec m_output{1};
};

class CStreamDuplexSpecList : public CStreamSpecBase {
public:
    void Load(wxConfigBase& config) override;
    void Save(wxConfigBase& config) const override;

    void Add(const CStreamDuplexSpec& spec) { m_specs.push_back(std::make_unique<CStreamDuplexSpec>(spec)); }
    void Clear() { m_specs.clear(); }
    int GetCount() const { return int(m_specs.size()); }
    const CStreamDuplexSpec& Get(int index) const { return *m_specs[size_t(index)]; }
    CStreamDuplexSpec& Get(int index) { return *m_specs[size_t(index)]; }

private:
    std::vector<std::unique_ptr<CStreamDuplexSpec>> m_specs;
};

}  // namespace Kivo::Audio
