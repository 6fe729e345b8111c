/*
 * Builds, copies and addresses the descriptor of one instrument file. The bank and location live
 * in the metadata base while the partition lives here, so the full address is put together only
 * when asked for. Setting an address splits it again over the two.
 */
#include "kivo/protocol/filetransfer/records/File.h"

namespace Kivo::Protocol::FileTransfer {

CFile::CFile()
{
    SetBank(-1);
    SetLocation(-1);
}

CFile::CFile(const SFileLocation& location)
{
    // Clearing comes first so that it cannot overwrite the address set next.
    Clear();
    SetFileLocation(location);
}

// The base takes version before category, the reverse of the order here; both are int32_t, so a
// mix-up would still compile.
CFile::CFile(const SFileLocation& location, const wxString& name, int32_t crc, int32_t size,
             const Kivo::FileStream::CTag& type, int64_t time, int32_t category, int32_t version, int32_t span,
             int32_t status)
    : CMetaData(location.m_bank, location.m_location, name, crc, size, type, time, version, category),
      m_partition(location.m_partition),
      m_span(span),
      m_status(status)
{
}

CFile::CFile(const CFile& other)
    : CMetaData(other),
      m_partition(other.m_partition),
      m_span(other.m_span),
      m_status(other.m_status),
      m_transferFlag(other.m_transferFlag),
      m_progress(other.m_progress),
      m_validity(other.m_validity),
      m_dependencies(other.m_dependencies)
{
}

CFile::CFile(const Kivo::FileStream::CMetaData& metaData) : CMetaData(metaData)
{
    // Overwrites any bank and location copied with the metadata by -1.
    SetFileLocation(SFileLocation());
}

CFile& CFile::operator=(const CFile& other)
{
    if (this == &other)
        return *this;
    CMetaData::operator=(other);
    // A reference obtained earlier from GetFileLocation reads as unset until the next call
    // rebuilds it.
    m_address = SFileLocation();
    m_partition = other.m_partition;
    m_span = other.m_span;
    m_status = other.m_status;
    m_transferFlag = other.m_transferFlag;
    m_progress = other.m_progress;
    m_validity = other.m_validity;
    m_dependencies = other.m_dependencies;
    return *this;
}

const SFileLocation& CFile::GetFileLocation() const
{
    m_address = SFileLocation(m_partition, GetBank(), GetLocation());
    return m_address;
}

void CFile::SetFileLocation(const SFileLocation& location)
{
    m_partition = location.m_partition;
    SetBank(location.m_bank);
    SetLocation(location.m_location);
}

wxString CFile::GetTransferFlagText(int32_t flag) const
{
    switch (flag) {
    case kTransferNone: return wxS("No flag");
    case kTransferQueued: return wxS("Queued");
    case kTransferCleaning: return wxS("Cleaning...");
    // The flag comes from the argument but the percentage from this object: progress 42 gives
    // "Downloading... (42%)".
    case kTransferDownloading: return wxString::Format(wxS("Downloading... (%d%%)"), int(m_progress));
    case kTransferCompleted: return wxS("Completed");
    default: return wxString::Format(wxS("Unknown flag: %d"), int(flag));
    }
}

}  // namespace Kivo::Protocol::FileTransfer
