#pragma once
// The process-wide audio system: the backend chosen once at start-up, its initialisation,
// the device list and stream creation. GUI thread only.

#include <iterator>
#include <memory>

#include <wx/string.h>

#include "kivo/app/Services.h"
#include "kivo/audio/AudioBackend.h"

class wxEvtHandler;

namespace Kivo::Audio {

class CStreamDuplex;
class CStreamDuplexSpec;

// A reference to one device of the current backend; invalid for an index it does not list.
class SDeviceRef {
public:
    explicit SDeviceRef(int index);

    int GetIndex() const { return m_index; }
    bool IsValid() const { return m_info != nullptr; }
    const SDeviceInfo* GetInfo() const { return m_info; }
    wxString GetName() const;
    int GetHostApi() const;
    wxString GetHostApiName() const;
    int GetMaxChannels(int direction) const;
    bool HasChannels(int direction, int n) const { return GetMaxChannels(direction) >= n; }
    double GetDefaultSampleRate() const { return m_info ? m_info->defaultSampleRate : 0.0; }
    double GetDefaultLatency(int direction, bool high) const;
    // Probes at the device's maximum channel count for the direction.
    bool SupportsFormat(int direction, SampleFormat format) const;
    bool SupportsRate(int direction, double rate) const;

private:
    bool Probe(int direction, SampleFormat format, double rate) const;

    int m_index;
    const SDeviceInfo* m_info;
};

// Device indices from 0; advancing past the last gives the end (-1). With no device at all
// the range still yields index 0 once (an invalid reference).
class CDeviceIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = SDeviceRef;
    using difference_type = int;
    using pointer = void;
    using reference = SDeviceRef;

    explicit CDeviceIterator(int index) : m_index(index) {}
    SDeviceRef operator*() const { return SDeviceRef(m_index); }
    CDeviceIterator& operator++();
    bool operator==(const CDeviceIterator& o) const { return m_index == o.m_index; }

private:
    int m_index;
};

struct SDeviceRange {
    CDeviceIterator begin() const { return CDeviceIterator(0); }
    CDeviceIterator end() const { return CDeviceIterator(-1); }
};

// The backend is a service of the registry (Kivo::TService<IAudioBackend>), installed once
// at start-up by its owner; without one the audio system uses the sound card (PortAudio).
class CAudioSystem {
public:
    // The single instance over the installed backend; made, and the backend initialised, on
    // first use.
    static CAudioSystem& Get();
    // Destroys the instance (terminating its backend); the next Get makes a new one.
    static void Drop();
    // "portaudio" or "null"; none for another name.
    static std::unique_ptr<IAudioBackend> MakeBackend(const wxString& name);

    explicit CAudioSystem(IAudioBackend& backend);
    ~CAudioSystem();
    CAudioSystem(const CAudioSystem&) = delete;
    CAudioSystem& operator=(const CAudioSystem&) = delete;

    IAudioBackend& GetBackend() const { return m_backend; }
    // The initialisation result, or the error of the latest failed stream creation.
    int GetLastError() const { return m_lastError; }
    wxString GetLastErrorText() const;
    bool IsInitialized() const { return m_initialized; }
    // Terminates (when initialised) and initialises again, for a rescan of the devices.
    void Reinitialize();
    SDeviceRange Devices() const { return {}; }

    // Opens a stream (stopped); none when it cannot be opened, with the error in
    // GetLastError. `handler` receives the input buffers (none: no input is copied).
    std::unique_ptr<CStreamDuplex> CreateStream(const CStreamDuplexSpec& spec,
                                                wxEvtHandler* handler, int eventId);

private:
    IAudioBackend& m_backend;
    // Kept apart from the last error, so that a failed stream creation never unbalances
    // initialise and terminate.
    bool m_initialized = false;
    int m_lastError = 0;
};

// Installs a backend for the life of the object (tests, the diagnostic tool); the audio
// system over it is dropped at both ends, while the backend still lives.
class CScopedAudioBackend {
public:
    explicit CScopedAudioBackend(IAudioBackend& backend) : m_install(backend) { CAudioSystem::Drop(); }
    ~CScopedAudioBackend() { CAudioSystem::Drop(); }
    CScopedAudioBackend(const CScopedAudioBackend&) = delete;
    CScopedAudioBackend& operator=(const CScopedAudioBackend&) = delete;

private:
    Kivo::TScopedService<IAudioBackend> m_install;
};

}  // namespace Kivo::Audio
