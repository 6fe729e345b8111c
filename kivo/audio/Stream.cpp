/*
 * Carries sound between the backend's audio thread and the GUI thread. A buffer enters at
 * OnStreamBuffer, goes through OnPaCallback to the installed callback, and its input is framed
 * into the m_input ring by CopyInput; Poll later unpacks the ring into queued events. The mutex
 * keeps a buffer from running while the callback or handler is swapped or the stream is torn down.
 * UpdatePolling has to follow each change of handler or polling wish, as it alone starts and stops
 * the timer.
 */
#include "kivo/audio/Stream.h"

#include <algorithm>
#include <cstring>

namespace Kivo::Audio {

wxDEFINE_EVENT(EVT_AUDIO_INPUT, CEvent);

namespace {

// The user pointer is the stream that the constructor passed to OpenStream, so the call lands in
// its virtual OnPaCallback.
void OnStreamBuffer(const void* input, void* output, unsigned long frames, void* user)
{
    static_cast<CStreamBase*>(user)->OnPaCallback(input, output, frames);
}

void OnStreamDone(void* user)
{
    static_cast<CStreamBase*>(user)->OnStreamFinished();
}

// Room for about a second of input between two polls.
constexpr uint64_t kInputHeader = sizeof(int32_t);

}  // namespace

// Takes its own copy of the bytes, because Poll reuses its buffer for the next event while this
// one is still queued.
CEvent::CEvent(CStreamBase* stream, int id, int frames, int channels, const void* bytes, size_t size)
    : wxEvent(id, EVT_AUDIO_INPUT), m_stream(stream), m_frames(frames), m_channels(channels),
      m_bytes(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size)
{
}

CStreamBase::CStreamBase(IAudioBackend& backend, const CStreamDuplexSpec& spec,
                         wxEvtHandler* handler, int eventId)
    : m_backend(backend), m_spec(spec), m_handler(handler), m_eventId(eventId)
{
    // These point into the stream's own copy of the spec, not the caller's; a direction without a
    // device is passed as null.
    const SStreamParameters* in = Uses(0) ? &m_spec.GetDirection(0).params : nullptr;
    const SStreamParameters* out = Uses(1) ? &m_spec.GetDirection(1).params : nullptr;
    if (in) {
        const uint64_t bytesPerFrame = uint64_t(std::max(1, GetChannels(0))) *
                                       uint64_t(std::max(1, GetBytesPerSample(0)));
        const uint64_t frames = uint64_t(std::clamp(m_spec.GetSampleRate(), 8000.0, 384000.0));
        // The ring counts single bytes, so headers and samples can share it. At 48000 Hz with 2
        // channels of 2 bytes it holds 48000 * 4 + 256 * 4 = 193024 bytes, the second term leaving
        // room for 256 headers.
        m_input = std::make_unique<CRingBuffer>(1, frames * bytesPerFrame + 256 * kInputHeader);
    }
    // Always a callback stream: a callback installed later must still be called.
    const int r = m_backend.OpenStream(&m_handle, in, out, m_spec.GetSampleRate(),
                                       static_cast<unsigned long>(std::max(0, m_spec.GetFramesPerBuffer())),
                                       &OnStreamBuffer, &OnStreamDone, this);
    // The destructor does not run after a throw from here, so the timer is created only once the
    // stream is open.
    if (r != kNoError) {
        m_handle = nullptr;
        throw r;
    }
    m_pollTimer = Kivo::GetClock().CreateTimer([this] { Poll(); });
    UpdatePolling();
}

CStreamBase::~CStreamBase()
{
    // The order matters. The timer goes first so that no Poll runs during the teardown, and
    // m_destroying is set before the lock is taken so that a Detach that calls SetCallback or
    // SetEventHandler does not lock the same mutex twice. The lock is then held until the stream
    // is closed, and a buffer arriving meanwhile gets silence.
    m_pollTimer.reset();
    m_destroying = true;
    std::unique_lock lock(m_mutex);  // waits for a buffer that is running
    if (ICallback* callback = m_callback.load())
        callback->Detach(*this);
    if (m_handle) {
        m_backend.CloseStream(m_handle);
        m_handle = nullptr;
    }
}

int CStreamBase::Store(int code)
{
    m_lastError = code;
    return code;
}

int CStreamBase::Start()
{
    return Store(m_backend.StartStream(m_handle));
}

int CStreamBase::Stop()
{
    // Only 0 leaves early; any other answer still goes on to the backend, whereas IsActive accepts
    // 1 alone.
    if (m_backend.IsStreamActive(m_handle) == 0)
        return GetLastError();
    return Store(m_backend.StopStream(m_handle));
}

int CStreamBase::Abort()
{
    if (m_backend.IsStreamActive(m_handle) == 0)
        return GetLastError();
    return Store(m_backend.AbortStream(m_handle));
}

int CStreamBase::IsStopped() const
{
    return m_backend.IsStreamStopped(m_handle);
}

bool CStreamBase::IsActive() const
{
    return m_backend.IsStreamActive(m_handle) == 1;
}

ICallback* CStreamBase::SetCallback(ICallback* callback)
{
    if (m_destroying)  // the destructor holds the lock already
        return m_callback.exchange(callback);
    // Waits for a buffer in progress, so once this returns the old callback is no longer inside
    // OnAudio and gets no further buffers.
    std::lock_guard lock(m_mutex);
    return m_callback.exchange(callback);
}

wxEvtHandler* CStreamBase::SetEventHandler(wxEvtHandler* handler, int id)
{
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (!m_destroying)
        lock.lock();
    std::swap(m_handler, handler);
    m_eventId = id;
    // The lock keeps CopyInput out, so the ring ends on a whole buffer and the skip cannot cut one
    // in half. A header already taken by Poll loses its bytes here too, hence the reset of
    // m_pendingFrames; if it were kept, Poll would take the next header for samples.
    if (!m_handler && m_input && !m_destroying) {
        // What was copied for the old handler goes now, as the next poll would have dropped
        // it: with no one to poll for, none comes.
        m_input->Skip(m_input->GetReadAvailable());
        m_pendingFrames = -1;
    }
    if (!m_destroying)
        UpdatePolling();
    return handler;
}

void CStreamBase::SetCallbackPolling(bool on)
{
    m_callbackPolling = on;
    UpdatePolling();
}

bool CStreamBase::IsPolling() const
{
    return m_pollTimer && m_pollTimer->IsRunning();
}

void CStreamBase::UpdatePolling()
{
    // There is no timer once the destructor has dropped it, and a Detach may still call
    // SetCallbackPolling.
    if (!m_pollTimer)
        return;
    const bool wanted = m_callbackPolling || (m_handler && m_input);
    if (wanted && !m_pollTimer->IsRunning())
        m_pollTimer->StartPeriodic(kPollMillis);
    else if (!wanted && m_pollTimer->IsRunning())
        m_pollTimer->Stop();
}

int CStreamBase::GetChannels(int direction) const
{
    return m_spec.GetDirection(direction).GetChannels();
}

SampleFormat CStreamBase::GetSampleFormat(int direction) const
{
    return m_spec.GetDirection(direction).GetSampleFormat();
}

int CStreamBase::GetBytesPerSample(int direction) const
{
    return GetSampleSize(GetSampleFormat(direction));
}

void CStreamBase::Silence(void* output, unsigned long frames) const
{
    if (output)
        std::memset(output, 0, size_t(frames) * size_t(GetChannels(1)) * size_t(GetBytesPerSample(1)));
}

void CStreamBase::CopyInput(const void* input, unsigned long frames)
{
    const uint64_t size = uint64_t(frames) * uint64_t(GetChannels(0)) * uint64_t(GetBytesPerSample(0));
    // A buffer goes in whole or not at all: a partial write would shift every later header. 256
    // frames of 2 channels with 2 bytes need 4 + 1024 = 1028 writable bytes.
    if (!m_input || m_input->GetWriteAvailable() < kInputHeader + size) {
        m_droppedInput.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int32_t n = int32_t(frames);
    m_input->Write(&n, kInputHeader);
    m_input->Write(input, size);
}

void CStreamBase::OnPaCallback(const void* input, void* output, unsigned long frames)
{
    // The audio thread must not wait for the GUI thread. A buffer skipped here reaches neither the
    // callback nor the ring, and m_droppedInput does not count it.
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        Silence(output, frames);
        return;
    }
    if (ICallback* callback = m_callback.load(std::memory_order_relaxed))
        callback->OnAudio(*this, input, output, frames);
    else
        Silence(output, frames);
    if (m_handler && input)
        CopyInput(input, frames);
}

void CStreamBase::OnStreamFinished()
{
    // Taking the mutex here could deadlock, since the destructor holds it while it closes the
    // stream.
    if (ICallback* callback = m_callback.load(std::memory_order_acquire))
        callback->OnFinished(*this);
}

// The handler and callback are written only by the GUI thread, which runs this too, so
// they are read here without the lock (taking it would make the audio thread skip).
int CStreamBase::Poll()
{
    int queued = 0;
    while (m_input) {
        // The writer puts the header before the bytes; a buffer whose bytes are not all
        // there yet waits for the next poll with its header kept.
        if (m_pendingFrames < 0) {
            // The 4 header bytes are published by a single store, so they are seen together or not
            // at all.
            if (m_input->GetReadAvailable() < kInputHeader)
                break;
            int32_t frames = 0;
            m_input->Read(&frames, kInputHeader);
            m_pendingFrames = frames;
        }
        const uint64_t size = uint64_t(m_pendingFrames) * uint64_t(GetChannels(0)) *
                              uint64_t(GetBytesPerSample(0));
        // m_pendingFrames keeps its value across this exit, and the next poll goes straight on to
        // the bytes.
        if (m_input->GetReadAvailable() < size)
            break;
        m_pollBuffer.resize(size);
        m_input->Read(m_pollBuffer.data(), size);
        if (m_handler) {
            // QueueEvent takes ownership of the event and delivers it later from the event loop,
            // so the handler's code does not run inside this loop.
            m_handler->QueueEvent(new CEvent(this, m_eventId, m_pendingFrames, GetChannels(0),
                                             m_pollBuffer.data(), size));
            ++queued;
        }
        m_pendingFrames = -1;
    }
    if (ICallback* callback = m_callback.load(std::memory_order_relaxed))
        callback->OnPoll(*this);
    return queued;
}

}  // namespace Kivo::Audio
