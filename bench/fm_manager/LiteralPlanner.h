#pragma once
// Download planning done the way the procedure reads, for checking the file manager's
// plans and as its peer at the same sizes: candidate locations are tried one by one in the
// procedure's order, each against a table of the locations taken (one byte per location,
// filled from the partition as the search reaches it and by every planned file). Replace
// mode 0 only; the space check is left out (the benchmark's partitions have room).

#include <cstdint>
#include <map>

#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"

namespace FmBench {

using TPlan = std::map<wxString, Kivo::Protocol::FileTransfer::SFileLocation>;

// Download into partition p at destination (p, bank, location): the planned location of
// every file by name. False, with the reason in error, when the download is refused.
bool LiteralDownload(const Kivo::FileManager::CPartition& partition, const Kivo::Protocol::FileTransfer::SFileLocation& to,
                     const Kivo::FileManager::CLocalFileCollection& files, TPlan& plan, wxString& error);

// A whole-partition bank download into partition p: every file to the bank its header names.
bool LiteralBankDownload(const Kivo::FileManager::CPartition& partition, int32_t p,
                         const Kivo::FileManager::CLocalFileCollection& files, TPlan& plan, wxString& error);

}  // namespace FmBench
