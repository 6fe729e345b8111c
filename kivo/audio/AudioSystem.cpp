/*
 * Keeps one CAudioSystem over the currently installed backend and answers device questions through
 * it. CAudioSystem::Get is the way in: it makes the instance on demand and rebuilds it when the
 * installed backend has changed. Device references and the iterator reach the backend through the
 * same call, so using one may itself initialise the backend. A reference fetches its info pointer
 * once and never refreshes it, so take new references after Reinitialize or Drop.
 */
#include "kivo/audio/AudioSystem.h"

#include "kivo/audio/NullBackend.h"
#include "kivo/audio/Stream.h"

namespace Kivo::Audio {

namespace {

std::unique_ptr<CAudioSystem>& Instance()
{
    static std::unique_ptr<CAudioSystem> instance;
    return instance;
}

// The sound card, while no backend is installed.
IAudioBackend& StandIn()
{
    static const auto backend = MakePortAudioBackend();
    return *backend;
}

IAudioBackend& Backend()
{
    return CAudioSystem::Get().GetBackend();
}

}  // namespace

SDeviceRef::SDeviceRef(int index) : m_index(index), m_info(Backend().GetDeviceInfo(index)) {}

wxString SDeviceRef::GetName() const
{
    return m_info ? wxString::FromUTF8(m_info->name) : wxString();
}

int SDeviceRef::GetHostApi() const
{
    // The error code is negative, so it cannot be mistaken for a host API index.
    return m_info ? m_info->hostApi : kHostApiNotFound;
}

wxString SDeviceRef::GetHostApiName() const
{
    const SHostApiInfo* api = m_info ? Backend().GetHostApiInfo(m_info->hostApi) : nullptr;
    return api ? wxString::FromUTF8(api->name) : wxString();
}

int SDeviceRef::GetMaxChannels(int direction) const
{
    if (!m_info)
        return 0;
    // Direction 1 means output; any other value is treated as input, here and in the methods
    // below.
    return direction == 1 ? m_info->maxOutputChannels : m_info->maxInputChannels;
}

double SDeviceRef::GetDefaultLatency(int direction, bool high) const
{
    if (!m_info)
        return 0.0;
    if (direction == 1)
        return high ? m_info->defaultHighOutputLatency : m_info->defaultLowOutputLatency;
    return high ? m_info->defaultHighInputLatency : m_info->defaultLowInputLatency;
}

bool SDeviceRef::Probe(int direction, SampleFormat format, double rate) const
{
    if (!m_info || GetMaxChannels(direction) <= 0)
        return false;
    // Only the side being probed is passed and the other stays null, so the answer is about one
    // direction and not a duplex pair.
    const SStreamParameters p{m_index, GetMaxChannels(direction), format, 0.0, nullptr};
    const bool input = direction != 1;
    return Backend().IsFormatSupported(input ? &p : nullptr, input ? nullptr : &p, rate) == kNoError;
}

bool SDeviceRef::SupportsFormat(int direction, SampleFormat format) const
{
    return Probe(direction, format, GetDefaultSampleRate());
}

bool SDeviceRef::SupportsRate(int direction, double rate) const
{
    // The rate is tried with 16-bit samples, while SupportsFormat tries its format at the device's
    // default rate.
    return Probe(direction, kFormatInt16, rate);
}

CDeviceIterator& CDeviceIterator::operator++()
{
    // With three devices the index runs 0, 1, 2, -1. The end stays at -1 when advanced again, and
    // with no devices 0 goes straight to -1.
    if (m_index != -1)
        m_index = m_index + 1 >= Backend().GetDeviceCount() ? -1 : m_index + 1;
    return *this;
}

CAudioSystem& CAudioSystem::Get()
{
    IAudioBackend& backend = Kivo::TService<IAudioBackend>::GetOr(StandIn());
    auto& instance = Instance();
    if (!instance || &instance->GetBackend() != &backend) {
        // Destroyed before the new one is made, so the old backend terminates before the new one
        // initialises; assignment alone would reverse that order.
        instance.reset();
        instance = std::make_unique<CAudioSystem>(backend);
    }
    return *instance;
}

void CAudioSystem::Drop()
{
    Instance().reset();
}

std::unique_ptr<IAudioBackend> CAudioSystem::MakeBackend(const wxString& name)
{
    if (name == "portaudio")
        return MakePortAudioBackend();
    if (name == "null")
        return std::make_unique<CNullBackend>();
    return nullptr;
}

CAudioSystem::CAudioSystem(IAudioBackend& backend) : m_backend(backend)
{
    // Only a successful Initialize sets the flag, and only then does the destructor call
    // Terminate, which keeps the two in pairs.
    m_lastError = m_backend.Initialize();
    m_initialized = m_lastError == kNoError;
}

CAudioSystem::~CAudioSystem()
{
    if (m_initialized)
        m_backend.Terminate();
}

wxString CAudioSystem::GetLastErrorText() const
{
    return wxString::FromUTF8(m_backend.GetErrorText(m_lastError));
}

void CAudioSystem::Reinitialize()
{
    if (m_initialized)
        m_backend.Terminate();
    // If this fails, the flag turns false and the destructor will not terminate a second time.
    m_lastError = m_backend.Initialize();
    m_initialized = m_lastError == kNoError;
}

std::unique_ptr<CStreamDuplex> CAudioSystem::CreateStream(const CStreamDuplexSpec& spec,
                                                          wxEvtHandler* handler, int eventId)
{
    // An int thrown by the stream's constructor is taken as the error code; other exception types
    // pass through. Success does not reset the last error, so callers should test the pointer
    // first.
    try {
        return std::make_unique<CStreamDuplex>(m_backend, spec, handler, eventId);
    } catch (int error) {
        m_lastError = error;
        return nullptr;
    }
}

}  // namespace Kivo::Audio
