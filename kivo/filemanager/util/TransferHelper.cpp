/*
 * Each requested URL moves from m_pending to m_done or m_failed, while the items that say where
 * the files go wait separately in m_items. Add starts a download, OnDownloadComplete records its
 * end and tells the owner, and TakeReady picks out the items whose files have arrived. An item and
 * its download are joined only by equal URL text, so Add and EnqueueTransfer need the same
 * spelling.
 */
#include "kivo/filemanager/util/TransferHelper.h"

#include <algorithm>
#include <map>

#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::FileManager::Util {

using Kivo::SoundLibrary::CSoundLibrary;

CTransferHelper::CTransferHelper(ITransferHelper* owner, CSoundLibrary* library)
    : m_owner(owner), m_library(library ? library : CSoundLibrary::GetInstance())
{
}

CTransferHelper::~CTransferHelper()
{
    m_library->WithdrawDownloadListener(this);
}

void CTransferHelper::Add(const wxString& url, int32_t countInTotals)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pending.empty()) {
        m_done.clear();
        m_failed.clear();
    }
    // Inserted before the library learns of the download, under the lock, so even an immediate
    // report from the worker waits and then finds the URL to erase.
    m_pending.insert(url);
    m_library->QueueDownloadToTempFolder(url, this, countInTotals);
}

void CTransferHelper::EnqueueTransfer(const STransferItem& item)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back(item);
}

std::vector<STransferItem> CTransferHelper::TakeReady()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<STransferItem> ready;
    // URL to whether its file is present, each looked up at most once.
    std::map<wxString, bool> present;
    for (const STransferItem& item : m_items) {
        auto [it, added] = present.try_emplace(item.m_url, false);
        if (added)
            it->second = !m_pending.contains(item.m_url) && m_library->IsDownloaded(item.m_url);
        if (it->second)
            ready.push_back(item);
    }
    // The lock has been held since the loop, so present has an entry for each queued URL and at()
    // cannot throw.
    if (!ready.empty())
        std::erase_if(m_items, [&present](const STransferItem& item) { return present.at(item.m_url); });
    return ready;
}

int64_t CTransferHelper::GetQueuedSize(const wxString& partitionName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int64_t total = 0;
    for (const STransferItem& item : m_items) {
        if (item.m_partitionName == partitionName)
            total += item.m_size;
    }
    return total;
}

size_t CTransferHelper::GetQueueCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

void CTransferHelper::ClearQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.clear();
}

bool CTransferHelper::IsFailed(const wxString& url) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_failed.begin(), m_failed.end(), url) != m_failed.end();
}

bool CTransferHelper::IsDownloadDone(const wxString& url) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_done.begin(), m_done.end(), url) != m_done.end();
}

void CTransferHelper::OnDownloadComplete(const wxString& url, bool failed)
{
    if (url.empty())
        return;  // the start notice
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.erase(url);
        if (failed) {
            m_failed.push_back(url);
            // Items of a failed download would never become ready, so they leave the queue here.
            std::erase_if(m_items, [&url](const STransferItem& item) { return item.m_url == url; });
        } else {
            m_done.push_back(url);
        }
    }
    // Called with the lock released: an owner that answers with TakeReady or IsFailed would
    // otherwise lock the same non-recursive mutex twice.
    m_owner->OnFileDownloaded(url, failed);
}

}  // namespace Kivo::FileManager::Util
