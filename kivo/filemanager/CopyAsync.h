#pragma once
// One file copy on a worker thread for the file cache: the thread receives two paths and
// copies; its result comes back to the owner on the GUI thread.

#include <cstdint>
#include <functional>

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

// Copies source over destination through a temporary file beside it: 0 done, 2 failed.
class CCopyThread : public Kivo::Thread::CThreadBase {
public:
    CCopyThread(const wxString& source, const wxString& destination)
        : m_source(source.Clone()), m_destination(destination.Clone())
    {
    }
    int32_t Run() override;

    // Tests: called on the worker before it copies (null: nothing).
    static void SetTestHook(std::function<void()> hook);

private:
    const wxString m_source;
    const wxString m_destination;
};

class CCopyAsync : public Kivo::Thread::CThreadHandler, private Kivo::Thread::IThreadHandler {
public:
    explicit CCopyAsync(ICopyAsync& owner) : CThreadHandler(1, this), m_owner(owner) {}

    // 0 started; 2 when the thread could not be created.
    int Start(const wxString& source, const wxString& destination);
    bool GetSuccess() const { return m_success; }

private:
    void OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* job) override;
    void OnAllStopped() override {}

    ICopyAsync& m_owner;
    bool m_success = false;
};

// Copies over destination (replacing it) through a hidden temporary file in the same
// folder and a rename, so destination is never left half written. Any thread.
bool CopyFileAtomically(const wxString& source, const wxString& destination);

}  // namespace Kivo::FileManager
