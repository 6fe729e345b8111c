#pragma once
// One open sound-card stream. For every buffer the audio thread calls at most one
// ICallback and copies the input into a preallocated FIFO; the GUI thread's Poll turns each
// copied buffer into one CEvent for the event handler. The audio thread never blocks,
// allocates or calls wx: it only try-locks the stream's mutex and skips the buffer (writing
// silence) when the GUI thread holds it.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/event.h>

#include "kivo/app/Clock.h"
#include "kivo/audio/AudioBackend.h"
#include "kivo/audio/RingBuffer.h"
#include "kivo/audio/StreamSettings.h"

namespace Kivo::Audio {

class CStreamBase;

// The audio-thread client of a stream.
class ICallback {
public:
    virtual ~ICallback() = default;
    // Audio thread, once per buffer; must fill the output. The result is ignored.
    virtual int OnAudio(CStreamBase& stream, const void* input, void* output, unsigned long frames) = 0;
    // The stream has stopped (any thread).
    virtual void OnFinished(CStreamBase& stream) = 0;
    // The stream is being destroyed and drops this callback (GUI thread).
    virtual void Detach(CStreamBase& stream) = 0;
    // GUI thread, from the stream's Poll: hand-offs from the audio thread are delivered here.
    virtual void OnPoll(CStreamBase& stream) {}
};

// A copy of one input buffer, interleaved in the stream's input format.
class CEvent : public wxEvent {
public:
    CEvent(CStreamBase* stream, int id, int frames, int channels, const void* bytes, size_t size);
    wxEvent* Clone() const override { return new CEvent(*this); }

    CStreamBase* GetStream() const { return m_stream; }
    int GetFrameCount() const { return m_frames; }
    const void* GetBuffer() const { return m_bytes.data(); }
    size_t GetBufferSize() const { return m_bytes.size(); }
    int GetChannels() const { return m_channels; }

private:
    CStreamBase* m_stream;
    int m_frames;
    int m_channels;
    std::vector<uint8_t> m_bytes;
};

wxDECLARE_EVENT(EVT_AUDIO_INPUT, CEvent);

class CStreamBase {
public:
    // Every this many milliseconds while someone waits for a hand-off (an event handler takes
    // the input, or the callback has asked for polls), the GUI thread polls the stream. An
    // idle open stream wakes nothing.
    static constexpr int kPollMillis = 20;

    // Opens the stream (stopped) in callback mode with its poll timer (from the clock seam),
    // running when the handler is given; throws the backend's error code (an int) when the
    // backend refuses.
    CStreamBase(IAudioBackend& backend, const CStreamDuplexSpec& spec, wxEvtHandler* handler,
                int eventId);
    virtual ~CStreamBase();
    CStreamBase(const CStreamBase&) = delete;
    CStreamBase& operator=(const CStreamBase&) = delete;

    int Start();
    // Stop lets queued output play; Abort drops it. On a stream that is not active both
    // answer the stored last error and change nothing.
    int Stop();
    int Abort();
    int IsStopped() const;
    bool IsActive() const;

    ICallback* SetCallback(ICallback* callback);
    // A handler makes the poll timer run: the input it receives is polled.
    wxEvtHandler* SetEventHandler(wxEvtHandler* handler, int id);
    // GUI thread: the callback asks for polls (while it plays) or lets them stop.
    void SetCallbackPolling(bool on);
    bool IsPolling() const;

    // GUI thread (the poll timer): queues one CEvent per copied input buffer to the event
    // handler, then lets the callback collect its own hand-offs. Answers the number of
    // events queued.
    int Poll();
    // Input buffers dropped because the FIFO was full.
    uint64_t GetDroppedInputBuffers() const { return m_droppedInput.load(std::memory_order_relaxed); }

    const CStreamDuplexSpec& GetSpec() const { return m_spec; }
    double GetSampleRate() const { return m_spec.GetSampleRate(); }
    int GetChannels(int direction) const;
    SampleFormat GetSampleFormat(int direction) const;
    int GetBytesPerSample(int direction) const;

    // The error of this stream's latest start, stop or abort (GUI thread).
    int GetLastError() const { return m_lastError; }

    // Audio thread.
    virtual void OnPaCallback(const void* input, void* output, unsigned long frames);
    virtual void OnStreamFinished();

protected:
    // The lock the GUI thread takes to swap the callback or handler.
    std::mutex& GetMutex() { return m_mutex; }

private:
    bool Uses(int direction) const { return m_spec.GetDirection(direction).GetDevice() != kNoDevice; }
    void CopyInput(const void* input, unsigned long frames);
    void Silence(void* output, unsigned long frames) const;
    // Starts or stops the poll timer as the handler and the callback's wish say.
    void UpdatePolling();
    int Store(int code);

    IAudioBackend& m_backend;
    StreamHandle m_handle = nullptr;
    std::unique_ptr<Kivo::ITimer> m_pollTimer;
    bool m_callbackPolling = false;
    CStreamDuplexSpec m_spec;
    std::mutex m_mutex;  // guards the handler, its id and the callback
    bool m_destroying = false;
    wxEvtHandler* m_handler = nullptr;
    int m_eventId = -1;
    // Atomic as well, for the finished notice, which arrives without the lock.
    std::atomic<ICallback*> m_callback{nullptr};
    // Input copies: [int32 frame count][bytes] per buffer; audio thread writes, GUI reads.
    std::unique_ptr<CRingBuffer> m_input;
    std::vector<uint8_t> m_pollBuffer;
    int32_t m_pendingFrames = -1;  // header read, bytes not yet
    std::atomic<uint64_t> m_droppedInput{0};
    int m_lastError = 0;
};

// The stream the audio system creates.
class CStreamDuplex : public CStreamBase {
public:
    using CStreamBase::CStreamBase;
};

}  // namespace Kivo::Audio
