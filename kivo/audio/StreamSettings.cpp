/*
 * Keeps stream settings in a wxConfig: one sample rate and buffer size for all, and numbered
 * entries for each direction. A device is stored by name and host API, and Load looks up its
 * current index among the backend's devices. The list stores inputs and outputs as two separate
 * runs with a count each, and rebuilds its specs from the counts alone. SetPath stays in effect
 * after a call, so each step sets the path it needs before it touches a key.
 */
#include "kivo/audio/StreamSettings.h"

#include <wx/confbase.h>

#include "kivo/audio/AudioSystem.h"

namespace Kivo::Audio {

namespace {

// Load's default when no name is stored; it goes through the same lookup as a real name.
const char kNoAudio[] = "<no audio>";
const char kNoDeviceName[] = "<no device>";
const char kNoHostApi[] = "---";

// DirectSound's host API goes by two names; both compare as one.
wxString CanonicalApi(const wxString& api)
{
    return api == "Windows DirectSound" ? wxString("DSound") : api;
}

// A direction takes part in a stream, and is stored, when it has a device and channels.
bool IsStored(const SDirectionSpec& d)
{
    return d.GetDevice() != kNoDevice && d.GetChannels() > 0;
}

}  // namespace

wxString FormatIndexedKey(const wxString& key, int index)
{
    // Two digits are a minimum, not a limit: index 3 of "Name" gives "Name_03" and index 100 gives
    // "Name_100".
    return wxString::Format("%s_%02d", key, index);
}

void SDirectionSpec::Load(wxConfigBase& config, int index)
{
    config.SetPath(Group());
    const wxString name = config.Read(FormatIndexedKey("Name", index), kNoAudio);
    const wxString api = config.Read(FormatIndexedKey("API", index), wxString());
    // The lookup depends on the direction member, which has to be set before Load is called.
    FindDevice(name, api);
    params.channelCount = int(config.ReadLong(FormatIndexedKey("Channels", index), 1));
    params.sampleFormat = SampleFormat(config.ReadLong(FormatIndexedKey("Format", index), kFormatInt16));
    params.suggestedLatency = config.ReadDouble(FormatIndexedKey("LatencyTime", index), 0.1);
}

void SDirectionSpec::Save(wxConfigBase& config, int index) const
{
    config.SetPath(Group());
    const SDeviceRef ref(params.device);
    // The host API name is asked for only when the device is valid and the backend knows its API;
    // otherwise the placeholder is stored.
    const wxString api = ref.IsValid() && ref.GetHostApi() >= 0 &&
                                 CAudioSystem::Get().GetBackend().GetHostApiInfo(ref.GetHostApi())
                             ? ref.GetHostApiName()
                             : wxString(kNoHostApi);
    config.Write(FormatIndexedKey("Name", index), GetDeviceName());
    config.Write(FormatIndexedKey("API", index), api);
    config.Write(FormatIndexedKey("Channels", index), long(params.channelCount));
    config.Write(FormatIndexedKey("Format", index), long(params.sampleFormat));
    config.Write(FormatIndexedKey("LatencyTime", index), params.suggestedLatency);
}

void SDirectionSpec::FindDevice(const wxString& name, const wxString& hostApi)
{
    // Cleared first, so a device that is no longer present leaves the direction without one
    // instead of with an old index.
    params.device = kNoDevice;
    const IAudioBackend& backend = CAudioSystem::Get().GetBackend();
    for (int i = 0, n = backend.GetDeviceCount(); i < n; ++i) {
        const SDeviceRef ref(i);
        // The name must match exactly, and the device must have a channel in this direction, so an
        // output of the same name is not taken for an input.
        if (!ref.HasChannels(direction, 1) || ref.GetName() != name)
            continue;
        // A stored "Windows DirectSound" also matches a device that reports "DSound". The first
        // match wins.
        if (CanonicalApi(ref.GetHostApiName()) == CanonicalApi(hostApi)) {
            params.device = i;
            return;
        }
    }
}

void SDirectionSpec::UseDeviceLatency(bool high)
{
    const SDeviceRef ref(params.device);
    // Without a valid device the latency keeps its earlier value.
    if (ref.IsValid())
        params.suggestedLatency = ref.GetDefaultLatency(direction, high);
}

wxString SDirectionSpec::GetDeviceName() const
{
    const SDeviceRef ref(params.device);
    return params.device != kNoDevice && ref.IsValid() ? ref.GetName() : wxString(kNoDeviceName);
}

int SDirectionSpec::GetHostApi() const
{
    return SDeviceRef(params.device).GetHostApi();
}

void CStreamSpecBase::Load(wxConfigBase& config)
{
    config.SetPath("/Audio/Common/");
    m_rate = config.ReadDouble("Rate", 44100.0);
    m_framesPerBuffer = int(config.ReadLong("Buffer", 0));
}

void CStreamSpecBase::Save(wxConfigBase& config) const
{
    config.SetPath("/Audio/Common/");
    config.Write("Rate", m_rate);
    config.Write("Buffer", long(m_framesPerBuffer));
}

CStreamDuplexSpec::CStreamDuplexSpec(const SDirectionSpec& input, const SDirectionSpec& output,
                                     double rate, int framesPerBuffer)
    : CStreamSpecBase(rate, framesPerBuffer), m_input(input), m_output(output)
{
    // Set here whatever the caller's copies carried, because lookup and latency go by this member.
    m_input.direction = 0;
    m_output.direction = 1;
}

void CStreamDuplexSpec::Load(wxConfigBase& config)
{
    CStreamSpecBase::Load(config);
    // Both directions use index 0, the same entries the list reads for its first input and first
    // output. The counts belong to the list and are not touched by this class.
    m_input.Load(config, 0);
    m_output.Load(config, 0);
}

void CStreamDuplexSpec::Save(wxConfigBase& config) const
{
    CStreamSpecBase::Save(config);
    m_input.Save(config, 0);
    m_output.Save(config, 0);
}

void CStreamDuplexSpecList::Load(wxConfigBase& config)
{
    Clear();
    CStreamSpecBase::Load(config);
    config.SetPath("/Audio/In/");
    const long inCount = config.ReadLong("InCnt", 0);
    config.SetPath("/Audio/Out/");
    const long outCount = config.ReadLong("OutCnt", 0);
    // One input and one output come back as a single duplex spec. Any other mix is split into
    // one-way specs: a duplex spec saved with an extra input gives counts 2 and 1, and reloads as
    // three specs.
    if (inCount == 1 && outCount == 1) {
        CStreamDuplexSpec spec;
        spec.SetSampleRate(m_rate);
        spec.GetDirection(0).Load(config, 0);
        spec.GetDirection(1).Load(config, 0);
        Add(spec);
        return;
    }
    for (long i = 0; i < inCount; ++i) {
        CStreamDuplexSpec spec;
        spec.SetSampleRate(m_rate);
        spec.GetDirection(0).Load(config, int(i));
        // With no device and no channels, this side is passed over by the next Save, and a stream
        // opened from the spec gets null for it.
        spec.GetDirection(1).SetDevice(kNoDevice);
        spec.GetDirection(1).SetChannels(0);
        Add(spec);
    }
    for (long i = 0; i < outCount; ++i) {
        CStreamDuplexSpec spec;
        spec.SetSampleRate(m_rate);
        spec.GetDirection(1).Load(config, int(i));
        spec.GetDirection(0).SetDevice(kNoDevice);
        spec.GetDirection(0).SetChannels(0);
        Add(spec);
    }
}

// The counts and the entries follow one rule (device set and channels above 0), so a
// reload reads back exactly the entries written.
void CStreamDuplexSpecList::Save(wxConfigBase& config) const
{
    // Only one rate is stored, that of the first spec, and Load gives it to every spec. An empty
    // list keeps its own.
    CStreamSpecBase base(m_specs.empty() ? m_rate : m_specs.front()->GetSampleRate(), m_framesPerBuffer);
    base.Save(config);
    int counts[2] = {0, 0};
    // Each direction has its own running index, which advances only when an entry is written, so
    // the numbers have no gaps. A duplex, an output-only and an input-only spec give inputs 0 and
    // 1, outputs 0 and 1, and counts of 2 and 2.
    for (const auto& spec : m_specs)
        for (int d = 0; d < 2; ++d)
            if (IsStored(spec->GetDirection(d)))
                spec->GetDirection(d).Save(config, counts[d]++);
    // The path is set again because saving the entries moved it. Entries of an earlier, longer
    // list are not deleted; the smaller count keeps Load from reading them.
    config.SetPath("/Audio/In/");
    config.Write("InCnt", long(counts[0]));
    config.SetPath("/Audio/Out/");
    config.Write("OutCnt", long(counts[1]));
}

}  // namespace Kivo::Audio
