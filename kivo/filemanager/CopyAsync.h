#pragma once
// One file copy on a worker thread for the file cache: the thread receives two paths and
// copies; its result comes back to the owner on the GUI thread. The owner can stop the copy
// at any time, and its destruction waits until the worker has left the copy.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include <wx/string.h>

#include "kivo/thread/ThreadBase.h"
#include "kivo/thread/ThreadHandler.h"

namespace Kivo::FileManager {

// The owner of an asynchronous copy (the cache).
class ICopyAsync {
public:
    virtual ~ICopyAsync() = default;
    virtual void OnCopyDone() = 0;
};

// Shared by a copy's worker and its owner, so neither touches the other's memory.
struct SCopyControl {
    std::mutex mutex;
    std::condition_variable leftRun;
    bool stop = false;  // once set, the destination is never written
    bool left = false;  // the worker has returned from Run
};

// Copies source over destination through a temporary file beside it: 0 done, 2 failed
// or stopped.
class CCopyThread : public Kivo::Thread::CThreadBase {
public:
    // Called on the worker before it copies (tests; null: nothing).
    using THook = std::function<void(const CCopyThread&)>;

    CCopyThread(const wxString& source, const wxString& destination, std::shared_ptr<SCopyControl> control,
                THook beforeCopy = nullptr)
        : m_source(source.Clone()), m_destination(destination.Clone()), m_control(std::move(control)),
          m_beforeCopy(std::move(beforeCopy))
    {
    }
    int32_t Run() override;
    bool IsStopping() const;

private:
    int32_t Copy();

    const wxString m_source;
    const wxString m_destination;
    const std::shared_ptr<SCopyControl> m_control;
    const THook m_beforeCopy;
};

class CCopyAsync : public Kivo::Thread::CThreadHandler, private Kivo::Thread::IThreadHandler {
public:
    explicit CCopyAsync(ICopyAsync& owner, CCopyThread::THook beforeCopy = nullptr)
        : CThreadHandler(1, this), m_owner(owner), m_beforeCopy(std::move(beforeCopy))
    {
    }
    // Stops the copy and waits until its worker has left it; the owner hears nothing.
    ~CCopyAsync() override;
    CCopyAsync(const CCopyAsync&) = delete;
    CCopyAsync& operator=(const CCopyAsync&) = delete;

    // 0 started; 2 when the thread could not be created. One copy per object.
    int Start(const wxString& source, const wxString& destination);
    // Any thread. Once this returns the destination is not written any more; a copy that
    // was already in place stays. The owner still hears the (failed) outcome.
    void Stop();
    bool GetSuccess() const { return m_success; }

private:
    void OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* job) override;
    void OnAllStopped() override {}

    ICopyAsync& m_owner;
    const CCopyThread::THook m_beforeCopy;
    bool m_success = false;
    std::shared_ptr<SCopyControl> m_control;  // null until a worker runs
};

// Copies over destination (replacing it) through a hidden temporary file in the same
// folder and a rename, so destination is never left half written. Any thread. With a
// control, a stop set before the rename leaves destination alone.
bool CopyFileAtomically(const wxString& source, const wxString& destination, SCopyControl* control = nullptr);

}  // namespace Kivo::FileManager
