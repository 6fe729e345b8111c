#pragma once
// The batch commands on files already on the instrument: each checks its arguments,
// builds its steps and hands them to a command batch. GUI thread only.

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/manager/QueueExecutor.h"

namespace Kivo::FileManager {

class CFileCommands {
public:
    CFileCommands(SManagerState& state, CQueueExecutor& executor) : m_state(state), m_executor(executor) {}

    int32_t Delete(const TLocations& locations);
    int32_t Swap(const TLocations& first, const TLocations& second);
    int32_t Move(const TLocations& sources, const TLocations& destinations);
    int32_t Convert(const TLocations& locations);
    // A destination with an unset bank or location gets a free one.
    int32_t Copy(const TLocations& sources, const TLocations& destinations);
    int32_t GetDependency(const TLocations& locations);
    int32_t SetDependency(const Kivo::Protocol::FileTransfer::SFileLocation& location, const TDepSpecs& dependencies);
    // Flag 1 renames, flag 2 sets the category; the category goes first.
    int32_t SetFileProps(int32_t flags, const TLocations& locations, const wxArrayString& names,
                         const std::vector<int32_t>& categories);

private:
    // True when a queued download at the location was taken back instead of deleted.
    bool DropQueuedDownload(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    int32_t Refuse(int32_t result);
    int32_t Refuse(int32_t result, const wxString& text);
    // 0, or the first refusal of a location's partition.
    int32_t CheckPartitions(class CCommandBatch& batch, const TLocations& locations);
    // True when the model's file at the location is part of a download run.
    bool IsInTransfer(const Kivo::Protocol::FileTransfer::SFileLocation& location);
    bool HasFile(const Kivo::Protocol::FileTransfer::SFileLocation& location);

    SManagerState& m_state;
    CQueueExecutor& m_executor;
};

}  // namespace Kivo::FileManager
