#pragma once
// The sound-card devices as the audio handler sees them: the device and host-API lists of
// the latest scan, the selected device pair, and the one open duplex stream (48000 Hz,
// 24-bit input, 16-bit output). GUI thread only.

#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/Stream.h"
#include "kivo/audio/StreamSettings.h"

namespace NAudio {

class CAudioDevice {
public:
    static constexpr double kSampleRate = 48000.0;

    // One device pair: an input half and an output half.
    struct SDeviceInfo {
        struct SHalf {
            int m_hostApi = Kivo::Audio::kHostApiNotFound;
            int m_device = Kivo::Audio::kNoDevice;
            int m_channels = 0;     // 1 or 2 in a filled half
            int m_maxChannels = 2;  // the device's own maximum
            wxString m_name = "<no device>";
        };
        SHalf m_input;
        SHalf m_output;

        void Reset() { *this = SDeviceInfo(); }
        void Assign(const SDeviceInfo& other) { *this = other; }
        // 0 input, 1 output.
        SHalf& Half(int direction) { return direction == 1 ? m_output : m_input; }
        const SHalf& Half(int direction) const { return direction == 1 ? m_output : m_input; }
    };

    struct SHostApi {
        int m_index = 0;
        wxString m_name;
    };

    CAudioDevice();
    virtual ~CAudioDevice();
    CAudioDevice(const CAudioDevice&) = delete;
    CAudioDevice& operator=(const CAudioDevice&) = delete;

    // Rebuilds both lists; a first scan selects, per direction, the first qualifying device
    // of the default host API. The selection is otherwise kept.
    virtual void ScanDevices();
    // Builds the stream settings for the pair and opens the stream; the selection follows an open.
    // A failure shows the error box when box is true; GetOpenError holds it either way.
    void Open(const SDeviceInfo& pair, bool box = true);
    // A stream for the current spec, or none (after the error box when box is true).
    std::unique_ptr<Kivo::Audio::CStreamDuplex> OpenStream(bool box = true);
    void SetStream(std::unique_ptr<Kivo::Audio::CStreamDuplex> stream);
    void CloseStream();
    // The pair a loaded configuration names; the selected pair when it names no device.
    SDeviceInfo SelectFromSpecList(const Kivo::Audio::CStreamDuplexSpecList& list) const;
    int FindMaxChannels(int device, int direction) const;

    const std::vector<SDeviceInfo>& GetDevices() const { return m_devices; }
    const std::vector<SHostApi>& GetHostApis() const { return m_hostApis; }
    SDeviceInfo GetSelected() const { return m_selected; }
    SDeviceInfo GetRequested() const { return m_requested; }
    Kivo::Audio::CStreamDuplex* GetStream() const { return m_stream.get(); }
    const Kivo::Audio::CStreamDuplexSpec* GetStreamSpec() const { return m_spec.get(); }
    bool HasStream() const { return m_stream != nullptr; }
    // Why the last open failed, in the user's words; empty after an open that succeeded.
    const wxString& GetOpenError() const { return m_openError; }
    // The devices of the last scan left out only because they cannot run at kSampleRate.
    const std::vector<wxString>& GetRateRefused() const { return m_rateRefused; }
    // Says that those devices do not support kSampleRate; empty when the scan refused none.
    wxString RateNote() const;

private:
    bool TestDevice(const Kivo::Audio::SDeviceRef& ref, int direction, int defaultHostApi,
                    SDeviceInfo& entry);

    std::unique_ptr<Kivo::Audio::CStreamDuplex> m_stream;
    std::unique_ptr<Kivo::Audio::CStreamDuplexSpec> m_spec;
    std::vector<SDeviceInfo> m_devices;
    std::vector<SHostApi> m_hostApis;
    std::vector<wxString> m_rateRefused;
    wxString m_openError;
    SDeviceInfo m_selected;
    SDeviceInfo m_requested;
};

}  // namespace NAudio
