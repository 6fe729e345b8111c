#include "kivo/filemanager/CopyAsync.h"

#include <mutex>

#include "kivo/filemanager/FileOps.h"

namespace Kivo::FileManager {

namespace {

std::mutex g_hookMutex;
std::function<void()> g_testHook;

}  // namespace

bool CopyFileAtomically(const wxString& source, const wxString& destination)
{
    IFileOps& ops = GetFileOps();
    const wxString temp = MakeTempPath(destination);
    if (!ops.CopyFile(source, temp)) {
        ops.Remove(temp);
        return false;
    }
    if (!ops.Rename(temp, destination)) {
        ops.Remove(temp);
        return false;
    }
    return true;
}

void CCopyThread::SetTestHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_testHook = std::move(hook);
}

int32_t CCopyThread::Run()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_testHook;
    }
    if (hook)
        hook();
    return CopyFileAtomically(m_source, m_destination) ? 0 : 2;
}

int CCopyAsync::Start(const wxString& source, const wxString& destination)
{
    m_success = false;
    return CThreadHandler::Start(new CCopyThread(source, destination));
}

void CCopyAsync::OnJobFinished(int32_t result, Kivo::Thread::CThreadBase* /*job*/)
{
    m_success = result == 0;
    m_owner.OnCopyDone();
}

}  // namespace Kivo::FileManager
