/*
 * Finds the sound devices that can run at the program's fixed formats and rate, and owns the one
 * duplex stream opened on a chosen pair. A scan fills the device and host-API lists and, where
 * nothing is selected yet, a default for each direction. Opening records the pair as requested,
 * turns it into stream settings, and passes the resulting stream on to be stored. Only a stream
 * that did open makes the requested pair the selected one, so a failed attempt leaves the earlier
 * selection in place.
 */
#include "audio/AudioDevice.h"

#include <algorithm>

#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"

#include "audio/ResampleBank.h"

namespace NAudio {

using namespace Kivo::Audio;

CAudioDevice::CAudioDevice() = default;

CAudioDevice::~CAudioDevice()
{
    CloseStream();
}

// Input: 24-bit at the device's rate, one channel, 16-bit at 48000 Hz. Output: 16-bit, two
// channels, 48000 Hz.
bool CAudioDevice::TestDevice(const SDeviceRef& ref, int direction, int defaultHostApi, SDeviceInfo& entry)
{
    const bool input = direction == 0;
    const bool format = ref.SupportsFormat(direction, input ? kFormatInt24 : kFormatInt16);
    const bool channels = ref.HasChannels(direction, input ? 1 : 2);
    const bool rate = ref.SupportsRate(direction, kSampleRate);
    // A device is noted here only when the rate is its sole obstacle in this direction. The search
    // by name keeps one entry when both directions, or two host APIs, refuse under the same name.
    if (format && channels && !rate) {
        const wxString name = ref.GetName();
        if (std::find(m_rateRefused.begin(), m_rateRefused.end(), name) == m_rateRefused.end())
            m_rateRefused.push_back(name);
    }
    if (!format || !channels || !rate)
        return false;
    // Nothing is written before this point, so a direction that failed keeps its default half,
    // with kNoDevice.
    SDeviceInfo::SHalf& half = entry.Half(direction);
    half.m_hostApi = ref.GetHostApi();
    half.m_device = ref.GetIndex();
    half.m_maxChannels = ref.GetMaxChannels(direction);
    // An 8-channel device gets m_channels 2 and m_maxChannels 8.
    half.m_channels = std::clamp(half.m_maxChannels, 1, 2);
    half.m_name = ref.GetName();
    // The directions are chosen independently, so input and output may come from different
    // devices.
    if (m_selected.Half(direction).m_device == kNoDevice && half.m_hostApi == defaultHostApi)
        m_selected.Half(direction) = half;
    return true;
}

void CAudioDevice::ScanDevices()
{
    m_devices.clear();
    m_hostApis.clear();
    m_rateRefused.clear();
    CAudioSystem& system = CAudioSystem::Get();
    const int defaultHostApi = system.GetBackend().GetDefaultHostApi();
    for (const SDeviceRef ref : system.Devices()) {
        if (!ref.IsValid())
            continue;
        const int api = ref.GetHostApi();
        // A host API is listed once, when its first valid device turns up; one without valid
        // devices does not appear.
        if (std::none_of(m_hostApis.begin(), m_hostApis.end(), [api](const SHostApi& h) { return h.m_index == api; }))
            m_hostApis.push_back({api, ref.GetHostApiName()});
        SDeviceInfo entry;
        TestDevice(ref, 0, defaultHostApi, entry);
        TestDevice(ref, 1, defaultHostApi, entry);
        // The entry is added even if both directions failed, so readers must check each half for
        // kNoDevice.
        m_devices.push_back(entry);
    }
}

CAudioDevice::SDeviceInfo CAudioDevice::SelectFromSpecList(const CStreamDuplexSpecList& list) const
{
    SDeviceInfo pair;
    // There is no early exit: if two specs name an output device, the later one wins, and input
    // and output may come from different specs.
    for (int i = 0; i < list.GetCount(); ++i)
        for (const int direction : {1, 0}) {
            const SDirectionSpec& spec = list.Get(i).GetDirection(direction);
            if (spec.GetDevice() == kNoDevice)
                continue;
            SDeviceInfo::SHalf& half = pair.Half(direction);
            half.m_hostApi = spec.GetHostApi();
            half.m_device = spec.GetDevice();
            half.m_channels = std::clamp(spec.GetChannels(), 1, 2);
            half.m_maxChannels = FindMaxChannels(spec.GetDevice(), direction);
            half.m_name = spec.GetDeviceName();
        }
    // One named device is enough to return the pair; the other half then stays at kNoDevice
    // instead of being filled from the selection.
    if (pair.m_input.m_device == kNoDevice && pair.m_output.m_device == kNoDevice)
        return m_selected;
    return pair;
}

int CAudioDevice::FindMaxChannels(int device, int direction) const
{
    for (const SDeviceInfo& entry : m_devices)
        if (entry.Half(direction).m_device == device)
            return entry.Half(direction).m_maxChannels;
    // A device the latest scan did not list counts as having two channels, the same default an
    // empty half carries.
    return 2;
}

void CAudioDevice::Open(const SDeviceInfo& pair, bool box)
{
    m_requested = pair;
    SDirectionSpec input(0), output(1);
    for (SDirectionSpec* spec : {&input, &output}) {
        const SDeviceInfo::SHalf& half = pair.Half(spec->direction);
        spec->SetDevice(half.m_device);
        spec->SetChannels(std::clamp(half.m_channels, 1, 2));
        spec->SetSampleFormat(spec->direction == 1 ? kFormatInt16 : kFormatInt24);
        spec->UseDeviceLatency(true);
    }
    // The spec stays in the member after a failed open, so OpenStream can be called again and
    // GetStreamSpec still answers.
    m_spec = std::make_unique<CStreamDuplexSpec>(input, output, kSampleRate, 0);
    // The resamplers' tables are built here, never first inside the stream's callback.
    PrepareResampleBanks();
    // OpenStream runs before SetStream closes the previous stream. A caller that needs the old
    // stream gone first closes it itself, as CAudioHandler::OpenDevice does.
    SetStream(OpenStream(box));
}

wxString CAudioDevice::RateNote() const
{
    if (m_rateRefused.empty())
        return {};
    wxString names;
    for (const wxString& name : m_rateRefused)
        names += (names.empty() ? "" : ", ") + name;
    return wxString::Format("The audio device does not support %d Hz (%s). Set the sound card to %d Hz; "
                            "for JACK, start the server at %d Hz.",
                            int(kSampleRate), names, int(kSampleRate), int(kSampleRate));
}

std::unique_ptr<CStreamDuplex> CAudioDevice::OpenStream(bool box)
{
    CAudioSystem& system = CAudioSystem::Get();
    auto stream = system.CreateStream(*m_spec, nullptr, -1);
    if (stream) {
        m_openError.clear();
        return stream;
    }
    const int error = system.GetLastError();
    // With every device refused for its rate, a scan has nothing to select and the pair can be
    // empty. The refusals then explain the failure better than the audio system's own error text.
    const bool noDevice = m_spec->GetDirection(0).GetDevice() == kNoDevice &&
                          m_spec->GetDirection(1).GetDevice() == kNoDevice;
    if (error == kInvalidSampleRate || (noDevice && !m_rateRefused.empty())) {
        // A device exists but not at the one rate the program plays at.
        m_openError = RateNote();
        // The rate can be rejected at opening although the scan refused no device; RateNote is
        // then empty.
        if (m_openError.empty())
            m_openError = wxString::Format("The audio device does not support %d Hz.", int(kSampleRate));
    } else {
        wxString text = system.GetLastErrorText();
        if (error == kBadIODeviceCombination)
            text += "\n\nPlease try again with same Audio API for both input and output (DirectSound/MME/ASIO).";
        m_openError = "Unable to open audio device: " + text;
    }
    if (box)
        Kivo::GetUserPrompt().MessageBox(m_openError, "Audio Device Error", wxOK | wxICON_ERROR);
    return nullptr;
}

void CAudioDevice::SetStream(std::unique_ptr<CStreamDuplex> stream)
{
    // The old stream goes even when the new one is null, so after a failed open there is no stream
    // at all.
    CloseStream();
    m_stream = std::move(stream);
    if (m_stream)
        m_selected = m_requested;
}

void CAudioDevice::CloseStream()
{
    // Every answer other than 1 leads to Stop, before the stream is released.
    if (m_stream && m_stream->IsStopped() != 1)
        m_stream->Stop();
    m_stream.reset();
}

}  // namespace NAudio
