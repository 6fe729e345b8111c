#pragma once
// Plans a download before anything is sent: where each local file goes, which instrument
// files it replaces, and whether the partition has room (erasing deleted blocks first
// where the partition frees space only that way). A refusal leaves the model and any
// running queue as they were. GUI thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/manager/ManagerState.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/protocolmanager/FileManagerSeam.h"

namespace Kivo::FileManager {

class CQueueExecutor;
class CFreeLocationSearch;

class CDownloadPlanner {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    CDownloadPlanner(SManagerState& state, CQueueExecutor& executor) : m_state(state), m_executor(executor) {}

    // 0 or a result code with the error text set.
    int32_t Download(const SDownloadDestination& destination, const CLocalFileCollection& files, int32_t replaceMode);
    // Replaces bank k of partition p (-2: every bank, each file to the bank its header
    // names) with the files. 1 while a run or an update batch is open.
    int32_t DownloadBank(const CLocalFileCollection& files, int32_t p, int32_t k);
    // 0 when the partition takes the files as a whole; else a code with the reason in text.
    static int32_t CheckFileTypes(const Util::CCommandRef& command, const CLocalFileCollection& files,
                                  const SFileLocation& location, wxString& text);
    // 0 when the file fits at location; 6, 15 (shortage filled) or the file's read code.
    int32_t CheckSpaceForFile(const CLocalFileRef& file, const SFileLocation& location, int32_t replace,
                              Kivo::ProtocolManager::SSpaceShortage& shortage);
    // Blocks a local file of size bytes takes in the partition.
    static int32_t GetBlocks(const CPartition& partition, int64_t size);

private:

    int32_t Refuse(int32_t result, const wxString& text);
    // More files than the bank (or the whole partition) holds: 14 (13).
    int32_t CheckBankCount(const CLocalFileCollection& files, int32_t p, int32_t k);
    // Files whose name is already used in another bank than k (partitions with a name
    // index only): on Yes the other bank's file is deleted first (replaced) and the file
    // kept; a file identical to the other bank's is left out; No answers 2, Cancel 3.
    using TReplaced = std::vector<std::pair<SFileLocation, CLocalFileRef>>;
    int32_t AskSameNamed(const CLocalFileCollection& files, int32_t p, int32_t k, CLocalFileCollection& kept,
                         TReplaced& replaced);
    // Sorts the files into their banks; checks they read back whole and fit.
    int32_t AssignBanks(const CLocalFileCollection& files, int32_t p, int32_t k,
                        std::vector<std::vector<CLocalFileRef>>& banks, uint64_t& needed);
    // Download steps for one bank: header locations inside the bank are kept when unclaimed,
    // the other files take the lowest free numbers from the partition's first location.
    void PlanBank(int32_t p, int32_t bank, const std::vector<CLocalFileRef>& files, Queue::CQueue& steps);
    // Files naming bank and location first, then those naming one, then the rest.
    int32_t Order(const CLocalFileCollection& files, std::vector<CLocalFileRef>& ordered);
    int32_t Build(const SDownloadDestination& destination, const std::vector<CLocalFileRef>& files,
                  int32_t replaceMode, Queue::CQueue& steps);
    int32_t PlanLocation(const SDownloadDestination& destination, const Kivo::FileStream::CMetaData& meta,
                         const CFreeLocationSearch& search, SFileLocation& found);
    // The model file a download of this name would replace, or null.
    const CPartition::CFile* FindExisting(const CPartition& partition, const SFileLocation& destination,
                                          const wxString& name) const;

    SManagerState& m_state;
    CQueueExecutor& m_executor;
};

}  // namespace Kivo::FileManager
