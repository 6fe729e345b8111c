#pragma once
// The audio settings of the "/Global" settings group: the recording trigger and the audio
// level. The program installs settings over its configuration store; tests keep them in
// memory. GUI thread only.

#include <wx/string.h>

namespace Kivo {

class IAudioSettings {
public:
    virtual ~IAudioSettings() = default;
    // "RecordThreshold", dB (default -40.0).
    virtual float GetRecordThreshold() const = 0;
    // "RecordTrig": 1 when a recording waits for the level threshold.
    virtual int GetRecordTrig() const = 0;
    // Always 0.8.
    float GetDefaultAudioLevel() const { return 0.8f; }
    // Sets "AudioLevel" to the default level.
    virtual void ResetAudioLevel() = 0;
};

// Settings held in memory; the stand-in while none is installed.
class CMemoryAudioSettings : public IAudioSettings {
public:
    float GetRecordThreshold() const override { return m_recordThreshold; }
    int GetRecordTrig() const override { return m_recordTrig; }
    void ResetAudioLevel() override { m_audioLevel = GetDefaultAudioLevel(); }

    float m_recordThreshold = -40.0f;
    int m_recordTrig = 0;
    float m_audioLevel = 0.8f;
};

// The installed settings, or a shared CMemoryAudioSettings.
IAudioSettings& GetAudioSettings();

}  // namespace Kivo
