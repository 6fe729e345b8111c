#pragma once
// The description of one instrument file: its metadata plus the partition, the span
// of locations it occupies, the instrument's status word, the transfer flag shown in
// the file lists, and its dependency list. GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filestream/MetaData.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"
#include "tumo/protocol/Dependency.h"

namespace Kivo::Protocol::FileTransfer {

using Tumo::Protocol::FileTransfer::SDepSpec;
using Tumo::Protocol::FileTransfer::TDepList;

// Transfer flags set by the file manager while it works on a file.
enum ETransferFlag : int32_t {
    kTransferNone = 0,
    kTransferQueued = 1,
    kTransferCleaning = 2,
    kTransferDownloading = 3,
    kTransferCompleted = 4,
};

// Validity of the dependency list.
enum EDepValidity : int32_t {
    kDepsRead = 0,
    kDepsNotAsked = 1,
    kDepsFailed = 2,
};

class CFile : public Kivo::FileStream::CMetaData {
public:
    // No place on the instrument, default metadata.
    CFile();
    // Cleared metadata at the given address.
    explicit CFile(const SFileLocation& location);
    // The fields of a file-information reply; time in milliseconds.
    CFile(const SFileLocation& location, const wxString& name, int32_t crc, int32_t size,
          const Kivo::FileStream::CTag& type, int64_t time, int32_t category, int32_t version, int32_t span,
          int32_t status);
    // Everything but the cached address, which is refreshed on first use.
    CFile(const CFile& other);
    // The metadata of a local file: no place on the instrument yet.
    explicit CFile(const Kivo::FileStream::CMetaData& metaData);
    CFile& operator=(const CFile& other);
    virtual ~CFile() = default;

    // Refreshes the cached address from partition, bank and location.
    const SFileLocation& GetFileLocation() const;
    void SetFileLocation(const SFileLocation& location);

    int32_t GetPartition() const { return m_partition; }
    void SetPartition(int32_t partition) { m_partition = partition; }
    int32_t GetSpan() const { return m_span; }
    void SetSpan(int32_t span) { m_span = span; }
    int32_t GetStatus() const { return m_status; }
    void SetStatus(int32_t status) { m_status = status; }
    int32_t GetTransferFlag() const { return m_transferFlag; }
    void SetTransferFlag(int32_t flag) { m_transferFlag = flag; }
    uint32_t GetProgress() const { return m_progress; }
    void SetProgress(uint32_t percent) { m_progress = percent; }
    int32_t GetValidity() const { return m_validity; }
    void SetValidity(int32_t validity) { m_validity = validity; }
    const TDepList& GetDependencies() const { return m_dependencies; }
    TDepList& GetDependencies() { return m_dependencies; }
    void SetDependencies(const TDepList& list) { m_dependencies = list; }

    // The text of a transfer flag; flag 3 shows this descriptor's progress.
    wxString GetTransferFlagText(int32_t flag) const;

private:
    mutable SFileLocation m_address;
    int32_t m_partition = -1;
    int32_t m_span = 0;
    int32_t m_status = 0;
    int32_t m_transferFlag = kTransferNone;
    uint32_t m_progress = 0;
    int32_t m_validity = kDepsNotAsked;
    TDepList m_dependencies;
};

}  // namespace Kivo::Protocol::FileTransfer
