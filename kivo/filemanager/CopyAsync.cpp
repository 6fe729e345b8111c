/*
 * Copies one file on a worker thread in a way that lets the owner stop it at any moment. Start
 * hands the paths and a shared SCopyControl to a CCopyThread; Run copies, marks the control as
 * left and returns a result, which OnJobFinished stores before it tells the owner. The control's
 * mutex guards both flags, and the shared pointer keeps the control alive for whichever side
 * finishes last.
 */
#include "kivo/filemanager/CopyAsync.h"

#include <cerrno>
#include <mutex>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager {

bool CopyFileAtomically(const wxString& source, const wxString& destination, SCopyControl* control)
{
    IFileOps& ops = GetFileOps();
    const wxString temp = MakeTempPath(destination);
    if (!ops.CopyFile(source, temp)) {
        // Remove may change errno, and CFileCache::Add reads errno after a failure to build its
        // error text.
        const int error = errno;
        ops.Remove(temp);
        errno = error;
        return false;
    }
    bool renamed = false;
    {
        // The stop and the rename exclude each other: after Stop the destination is final.
        std::unique_lock<std::mutex> lock;
        if (control)
            lock = std::unique_lock<std::mutex>(control->mutex);
        if (!control || !control->stop)
            renamed = ops.Rename(temp, destination);
    }
    if (!renamed) {
        const int error = errno;
        ops.Remove(temp);
        errno = error;
        return false;
    }
    const wxString folder = wxFileName(destination).GetPath();
    Kivo::FileSystem::SyncFolder(folder.empty() ? wxString(".") : folder);
    return true;
}

bool CCopyThread::IsStopping() const
{
    std::lock_guard<std::mutex> lock(m_control->mutex);
    return m_control->stop;
}

int32_t CCopyThread::Run()
{
    const int32_t result = Copy();
    {
        std::lock_guard<std::mutex> lock(m_control->mutex);
        m_control->left = true;
    }
    // The owner may be gone as soon as left is set, so only the control, which this thread holds
    // itself, is touched here.
    m_control->leftRun.notify_all();
    return result;
}

int32_t CCopyThread::Copy()
{
    if (m_beforeCopy)
        m_beforeCopy(*this);
    if (IsStopping())
        return 2;
    return CopyFileAtomically(m_source, m_destination, m_control.get()) ? 0 : 2;
}

CCopyAsync::~CCopyAsync()
{
    if (!m_control)
        return;
    Stop();
    std::unique_lock<std::mutex> lock(m_control->mutex);
    m_control->leftRun.wait(lock, [this] { return m_control->left; });
}

int CCopyAsync::Start(const wxString& source, const wxString& destination)
{
    m_success = false;
    auto control = std::make_shared<SCopyControl>();
    if (CThreadHandler::Start(new CCopyThread(source, destination, control, m_beforeCopy)) != 0)
        return 2;
    // Kept only once the thread has started; otherwise the destructor would wait for a worker that
    // never sets left.
    m_control = std::move(control);
    return 0;
}

void CCopyAsync::Stop()
{
    if (!m_control)
        return;
    std::lock_guard<std::mutex> lock(m_control->mutex);
    m_control->stop = true;
}

void CCopyAsync::OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* /*job*/)
{
    m_success = result == 0;
    m_owner.OnCopyDone();
}

}  // namespace Kivo::FileManager
