#pragma once
// Bringing a freshly connected instrument into the model: the protocol reset (faked for
// file-transfer versions below 5), the partition list, and the content-version query
// (faked below 8). Failures go through the file manager's own OnError. GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/protocol/filetransfer/IFileTransfer.h"

namespace Kivo::FileManager {

class CSynchronisation {
public:
    // self: the file manager, which receives the faked replies and the error reports.
    CSynchronisation(SManagerState& state, Kivo::Protocol::FileTransfer::IFileTransfer& self)
        : m_state(state), m_self(self)
    {
    }

    // 0, or 4 when the reset cannot be sent.
    int32_t Start(bool uniqueNames);
    void OnResetSent(int32_t status);
    void OnPartitionListCompleted(int32_t status, const TPartitionTable& table, uint32_t count);
    // 1 while busy; 20 when settled at once; 4 when the query cannot be sent.
    int32_t QueryContentVersion();
    void OnContentVersion(uint32_t version);

private:
    void Fail(const wxString& text) { m_self.OnError(text, text); }

    SManagerState& m_state;
    Kivo::Protocol::FileTransfer::IFileTransfer& m_self;
};

}  // namespace Kivo::FileManager
