#pragma once
// Uploads of instrument files into local folders: each file goes to a temporary file in
// its target folder, which gets its final name when the transfer completed. GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/manager/QueueExecutor.h"

namespace Kivo::FileManager {

class CUploadCommands {
public:
    static constexpr int32_t kEveryBank = -2;

    CUploadCommands(SManagerState& state, CQueueExecutor& executor) : m_state(state), m_executor(executor) {}

    // folderMode 0: into folder; 1 and 2: into "<partition>/<bank name or label>" below it.
    // folder must be given (the file manager puts its upload folder in for an empty one).
    int32_t Upload(const TLocations& locations, int32_t folderMode, const wxString& folder);
    // Every file of the bank (of every bank for -2), in location order.
    int32_t UploadBank(int32_t partition, int32_t bank, const wxString& folder, int32_t folderMode);
    // "<partition>/<bank>" with both parts made safe file names; mode 1 takes the bank's
    // name, any other its label. kSubFolderError for an index outside the models.
    wxString GetSubFolderName(int32_t mode, int32_t partition, int32_t bank);

    static const wxString kSubFolderError;

private:
    int32_t Refuse(int32_t result);

    SManagerState& m_state;
    CQueueExecutor& m_executor;
};

}  // namespace Kivo::FileManager
