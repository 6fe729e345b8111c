#pragma once
// What the file manager's collaborators share: the request state, the partition models,
// the client, the current queue run and the listener. The file manager owns it; the
// collaborators hold a reference. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/Queue.h"
#include "kivo/filemanager/QueueProgress.h"
#include "kivo/filemanager/manager/FileTransferClient.h"
#include "kivo/filemanager/manager/PartitionSet.h"
#include "kivo/filemanager/manager/RequestState.h"

namespace Kivo::FileManager {

struct SManagerState {
    int32_t m_requestState = kStateLinkDown;
    CPartitionSet m_partitions;
    bool m_updating = false;
    bool m_stopRequested = false;
    std::unique_ptr<IFileTransferClient> m_client;
    std::unique_ptr<Queue::CQueue> m_queue;
    std::unique_ptr<Queue::CEntry> m_current;
    Hack_IFileManager* m_backChannel = nullptr;
    wxString m_errorText;
    std::unique_ptr<Queue::CProgress> m_progress = std::make_unique<Queue::CProgress>();
    ICallback* m_listener = nullptr;
    CFileCache* m_cache = nullptr;  // not owned; null without a file cache
    bool m_cacheEnabled = false;

    // Drops the queue run without executing the rest.
    void EndRun()
    {
        m_current.reset();
        m_queue.reset();
        m_stopRequested = false;
    }
    void StateText(int32_t state, const wxString& text)
    {
        if (m_listener)
            m_listener->OnStateText(ICallback::kAllPartitions, state, text);
    }
    int32_t GetVersion() const { return m_client ? m_client->GetVersion() : 0; }
    // Uploads from and downloads into the partition go through the file cache.
    bool UsesCache(int32_t partition)
    {
        if (!m_cacheEnabled || !m_cache)
            return false;
        const CPartition& model = m_partitions.Get(partition);
        return model.HasNameIndex() && model.GetDescriptor().IsCacheable();
    }
};

}  // namespace Kivo::FileManager
