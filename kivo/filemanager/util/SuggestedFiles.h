#pragma once
// What the restore asks of the list of instrument files it may suggest deleting, and of
// the dialog that shows that list. The file manager features implement both; GUI thread.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::FileManager::Util {

class CRestore;

class ISuggestedFileList {
public:
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    virtual ~ISuggestedFileList() = default;
    // Drops every suggestion and shared record.
    virtual void Clear() = 0;
    // Files of the partition with these names are never suggested.
    virtual void Exclude(ICommandEx* command, const CPartition& partition, std::set<wxString> names) = 0;
    // Suggests files of the partition to free amount bytes beyond its room; non-zero when
    // it built suggestions.
    virtual int32_t Build(int32_t partition, std::set<SFileLocation> wanted, int64_t amount) = 0;
    // The suggested files in order; valid until the list changes.
    virtual std::vector<const Kivo::Protocol::FileTransfer::CFile*> GetFiles() const = 0;
    // The partitions a non-zero amount was asked for.
    virtual std::set<int32_t> GetRequestedPartitions() const = 0;
    virtual std::unique_ptr<ISuggestedFileList> Clone() const = 0;
};

class IAutoDeleteDialog {
public:
    virtual ~IAutoDeleteDialog() = default;
    // Shows the suggestions modally; the toolkit's wxID_OK when the user accepts.
    virtual int ShowModal(CRestore& restore, std::unique_ptr<ISuggestedFileList> suggestions,
                          const wxString& itemNoun, const wxString& fileNounPlural) = 0;
};

}  // namespace Kivo::FileManager::Util
