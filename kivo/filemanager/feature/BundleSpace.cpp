/*
 * Works out, per partition, how much room a bundle's files still need on the instrument and how
 * much its entries take there now. For the need, an entry's name gives the partition and the path
 * below the content's folder; a local file is preferred, and the sound library is asked through
 * the lookup when there is none. The current use goes by the entries' locations instead. Amounts
 * are a count of files on a banked partition and a size otherwise.
 */
#include "kivo/filemanager/feature/BundleSpace.h"

#include <cmath>

#include <wx/filename.h>

#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filesystem/File.h"
#include "kivo/soundlibrary/SoundLibrary.h"

namespace Kivo::FileManager::Feature {

wxString CRestoreSpaceLookup::GetFileUrl(const wxString& name)
{
    // Without a library the URL is empty, which makes RequiredForEntry fail for a file that is not
    // in the local folder.
    return m_library ? m_library->GetFileUrl(name) : wxString();
}

bool CRestoreSpaceLookup::IsOnInstrument(const wxString& url)
{
    return m_library && m_library->IsOnInstrument(url);
}

int64_t CRestoreSpaceLookup::GetLocalFileSize(const wxString& path)
{
    return m_restore.GetLocalFileSize(path);
}

int64_t CRestoreSpaceLookup::GetLibraryFileSize(const wxString& nameWithExtension)
{
    return m_restore.GetLibraryFileSize(nameWithExtension);
}

wxString GetEntryPartitionName(const wxString& entryPath)
{
    // "P/a/x" gives "P" where the separator is a slash; a path without a separator names no
    // partition and gives an empty name.
    const size_t separator = entryPath.find(wxFileName::GetPathSeparator());
    return separator == wxString::npos ? wxString() : entryPath.substr(0, separator);
}

const CPartition& FindPartitionByName(ICommandEx& command, const wxString& name)
{
    const int32_t count = command.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        const CPartition& partition = command.GetPartitionConst(i);
        if (partition.GetName() == name)
            return partition;
    }
    // Being static, it outlives the call, so the returned reference stays valid when no partition
    // has the name.
    static const CPartition undefined;  // made once, thread-safely
    return undefined;
}

bool FindPartitionIndex(ICommandEx& command, const wxString& entryPath, int32_t& index)
{
    const wxString name = GetEntryPartitionName(entryPath);
    const int32_t count = command.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) {
        if (command.GetPartitionConst(i).GetName() == name) {
            index = i;
            return true;
        }
    }
    // index is left as it was, so callers must look at the result first.
    return false;
}

uint64_t AllocatedSize(const CPartition& partition, uint64_t bytes)
{
    const SPartitionInfo& info = partition.GetDescriptor();
    // Guards the division below.
    if (info.m_blockSize == 0)
        return 0;
    const uint64_t unit = info.m_blockSize;
    // Adds the per-file overhead, then rounds up to whole blocks. With blocks of 512 and an
    // overhead of 32, 1000 bytes give 1543 / 512 = 3 blocks, or 1536; an empty file still takes
    // one block.
    return (bytes + info.m_fileOverhead + unit - 1) / unit * unit;
}

bool IsBanked(const CPartition& partition)
{
    return partition.GetDescriptor().IsCountedInFiles();
}

bool GetAllocatedSize(CLocalFileRef file, const CPartition& partition, uint64_t& size, wxString& error)
{
    Kivo::FileStream::CMetaData* meta = file ? file->GetMetaData() : nullptr;
    // A negative size means the size is not known. On failure size is left unchanged, and the
    // error text is empty when there is no file object at all.
    if (!meta || meta->GetSize() < 0) {
        error = file ? file->GetOpenErrorMessage() : wxString();
        return false;
    }
    size = AllocatedSize(partition, uint64_t(meta->GetSize()));
    return true;
}

bool IsOnPartition(const CPartition& partition, CLocalFileRef file, bool* differs)
{
    Util::SFileStatus status;
    // A failed status query reads as not on the partition and leaves differs unset, so the caller
    // should initialise it.
    if (Util::GetFileStatus(partition, file, status) != 0)
        return false;
    if (differs)
        *differs = (status.m_flags & (Util::SFileStatus::kDiffers | Util::SFileStatus::kOlder |
                                      Util::SFileStatus::kNewer)) != 0;
    return (status.m_flags & Util::SFileStatus::kOnInstrument) != 0;
}

namespace {

// 0 when the entry needs nothing, else its amount; false with the error text.
bool RequiredForEntry(IBundleSpaceLookup& lookup, const wxString& path, const CPartition& partition,
                      uint64_t& amount, wxString& error)
{
    amount = 0;
    const bool banked = IsBanked(partition);
    if (Kivo::FileSystem::FileExists(path)) {
        CLocalFileRef local = CLocalFile::Create(path);
        if (IsOnPartition(partition, local))
            return true;
        if (banked) {
            // A banked partition counts files, so the size does not matter and is not asked for.
            amount = 1;
            return true;
        }
        const int64_t size = lookup.GetLocalFileSize(path);
        if (size < 0) {
            error = local ? local->GetOpenErrorMessage() : wxString();
            return false;
        }
        amount = uint64_t(size);
        return true;
    }
    const wxFileName file(path);
    // The URL is looked up by the name without its extension, the size further down by the name
    // with it.
    const wxString url = lookup.GetFileUrl(file.GetName());
    if (url.empty())
        return false;  // the caller words it
    if (lookup.IsOnInstrument(url))
        return true;
    if (banked) {
        amount = 1;
        return true;
    }
    const int64_t size = lookup.GetLibraryFileSize(file.GetFullName());
    if (size < 0) {
        error = wxString::Format(wxS("Unable to get file size of %s"), file.GetFullName());
        return false;
    }
    amount = uint64_t(size);
    return true;
}

}  // namespace

bool ComputeRequiredSpace(IBundleSpaceLookup& lookup, const CBundleContent& content, ICommandEx& command,
                          CPartitionAmounts& amounts, wxString& error)
{
    // Amounts are added to what the caller passes in. When an entry fails, those of the entries
    // before it have already been added.
    for (auto it = content.Begin(); it != content.End(); ++it) {
        const wxString name = GetEntryPartitionName((*it)->GetName());
        const CPartition& partition = FindPartitionByName(command, name);
        const wxString path = content.GetFolder() + wxFileName::GetPathSeparator() + (*it)->GetName();
        uint64_t amount = 0;
        if (!RequiredForEntry(lookup, path, partition, amount, error))
            return false;
        // Called for a zero amount too, as for a file already on the instrument.
        amounts.Add(name, amount);
    }
    return true;
}

bool ComputeRequiredSpace(Util::CRestore& restore, const CBundleContent& content, ICommandEx& command,
                          CPartitionAmounts& amounts, wxString& error)
{
    // CRestoreSpaceLookup copes with a null library, so the instance is passed on unchecked.
    CRestoreSpaceLookup lookup(restore, Kivo::SoundLibrary::CSoundLibrary::GetInstance());
    return ComputeRequiredSpace(lookup, content, command, amounts, error);
}

void ComputeCurrentSpace(const CBundleContent& content, ICommandEx& command, CPartitionAmounts& amounts)
{
    for (auto it = content.Begin(); it != content.End(); ++it) {
        const SFileLocation& location = (*it)->GetLocation();
        if (location.m_partition < 0 || location.m_partition >= int32_t(kMaxPartitions))
            continue;  // not on the instrument (yet)
        const CPartition& partition = command.GetPartitionConst(location.m_partition);
        // Stays 0 when the file cannot be found at the location or reports a negative size; such
        // an entry does not stop the sum.
        uint64_t amount = 0;
        if (IsBanked(partition)) {
            amount = 1;
        } else {
            Kivo::Protocol::FileTransfer::CFile* file = nullptr;
            // The size is rounded up to blocks as the partition stores it, so the result is the
            // room taken rather than the file's length.
            if (partition.GetFileAtLocation(location, file) == 0 && file && file->GetSize() >= 0)
                amount = AllocatedSize(partition, uint64_t(file->GetSize()));
        }
        amounts.Add(partition.GetName(), amount);
    }
}

}  // namespace Kivo::FileManager::Feature
