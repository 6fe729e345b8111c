#pragma once
// The steps of the file manager's queue: each is one request to the instrument's
// file-transfer client. An entry belongs to its queue until the queue hands it out; the
// file manager deletes it when the next step starts or the run ends. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filestream/Stream.h"
#include "kivo/protocol/filetransfer/records/File.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::Queue {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;
using Kivo::Protocol::FileTransfer::TDepList;

enum EEntryType : int32_t {
    kBegin = 0,
    kEnd = 1,
    kPartState = 2,
    kPartStateAndFileList = 3,
    kDownload = 4,
    kUploadTempFile = 5,
    kUploadStream = 6,
    kDelete = 7,
    kConvert = 8,
    kErase = 9,
    kFormat = 10,
    kSwap = 11,
    kMove = 12,
    kRename = 13,
    kGetDependency = 14,
    kSetDependency = 15,
    kInvalidateEnable = 16,
    kSetFocus = 17,
    kGetFocus = 18,
    kSetCategory = 19,
    kFileInfo = 20,
    kCopy = 21,
    kEntryTypes = 22,
    kNoEntry = 23,  // the last type of a queue before any entry was taken
};

class CEntry {
public:
    CEntry(int32_t type, const SFileLocation& location) : m_type(type), m_location(location) {}
    CEntry(const CEntry&) = delete;
    CEntry& operator=(const CEntry&) = delete;
    virtual ~CEntry() = default;

    int32_t m_type;
    SFileLocation m_location;  // partition-wide steps: bank and location -1
};

// A step whose size in blocks of the partition counts in the progress.
class CBlockBase : public CEntry {
public:
    CBlockBase(int32_t type, const SFileLocation& location, int32_t blocks) : CEntry(type, location), m_blocks(blocks) {}
    int32_t m_blocks;
};

// The two uploads: the record being received and where its data goes.
class CUploadBase : public CBlockBase {
public:
    using CBlockBase::CBlockBase;
    ~CUploadBase() override;
    virtual Kivo::Stream::IOutput* GetOutput() = 0;

    std::unique_ptr<CFile> m_record;  // made when the step starts
};

// Partition-wide steps without fields of their own.
template <int32_t Type>
class TPartitionStep : public CEntry {
public:
    explicit TPartitionStep(int32_t partition) : CEntry(Type, SFileLocation(partition, -1, -1)) {}
};

using CBegin = TPartitionStep<kBegin>;
using CEnd = TPartitionStep<kEnd>;
using CPartState = TPartitionStep<kPartState>;
using CPartStateAndFileList = TPartitionStep<kPartStateAndFileList>;

// File steps without fields of their own.
template <int32_t Type>
class TFileStep : public CEntry {
public:
    explicit TFileStep(const SFileLocation& location) : CEntry(Type, location) {}
};

using CConvert = TFileStep<kConvert>;
using CSetFocus = TFileStep<kSetFocus>;
using CGetFocus = TFileStep<kGetFocus>;

class CDownload : public CBlockBase {
public:
    CDownload(const SFileLocation& location, int32_t blocks, const CLocalFileRef& file)
        : CBlockBase(kDownload, location, blocks), m_file(file)
    {
    }
    // Gives the local file's handle back before the reference goes.
    ~CDownload() override;

    CLocalFileRef m_file;
    SFileLocation m_assigned;  // where the instrument put it
};

class CUploadTempFile : public CUploadBase {
public:
    // target: the temporary local file the data is written to.
    CUploadTempFile(const SFileLocation& location, int32_t blocks, const CLocalFileRef& target)
        : CUploadBase(kUploadTempFile, location, blocks), m_target(target)
    {
    }
    // Closes the output, then deletes a target that is still there: an upload that did
    // not complete leaves no half-written file.
    ~CUploadTempFile() override;
    Kivo::Stream::IOutput* GetOutput() override { return m_output.get(); }

    CLocalFileRef m_target;
    std::unique_ptr<Kivo::Stream::IOutput> m_output;  // made when the step starts
};

class CUploadStream : public CUploadBase {
public:
    // output: the caller's stream, not owned.
    CUploadStream(const SFileLocation& location, int32_t blocks, Kivo::Stream::IOutput* output)
        : CUploadBase(kUploadStream, location, blocks), m_output(output)
    {
    }
    Kivo::Stream::IOutput* GetOutput() override { return m_output; }

    Kivo::Stream::IOutput* m_output;
};

class CDelete : public CBlockBase {
public:
    CDelete(const SFileLocation& location, int32_t blocks) : CBlockBase(kDelete, location, blocks) {}

    // The local file that takes the deleted file's place (same name, any location), read
    // again just before the delete is sent; empty when none.
    CLocalFileRef m_replacement;
};

class CErase : public CBlockBase {
public:
    CErase(int32_t partition, int32_t blocks) : CBlockBase(kErase, SFileLocation(partition, -1, -1), blocks) {}
};

class CFormat : public CBlockBase {
public:
    CFormat(int32_t partition, int32_t blocks) : CBlockBase(kFormat, SFileLocation(partition, -1, -1), blocks) {}
};

// Steps with a second location.
template <int32_t Type>
class TTwoLocationStep : public CEntry {
public:
    TTwoLocationStep(const SFileLocation& location, const SFileLocation& second)
        : CEntry(Type, location), m_second(second)
    {
    }
    SFileLocation m_second;  // the other location of a swap, the destination of a move or copy
};

using CSwap = TTwoLocationStep<kSwap>;
using CMove = TTwoLocationStep<kMove>;
using CCopy = TTwoLocationStep<kCopy>;

class CRename : public CEntry {
public:
    CRename(const SFileLocation& location, const wxString& name) : CEntry(kRename, location), m_name(name) {}
    wxString m_name;
};

class CGetDependency : public CEntry {
public:
    explicit CGetDependency(const SFileLocation& location) : CEntry(kGetDependency, location) {}
    TDepList m_dependencies;  // filled by the reply
    int32_t m_replyStatus = 0;  // 0 or 2
};

class CSetDependency : public CEntry {
public:
    CSetDependency(const SFileLocation& location, const TDepList& dependencies)
        : CEntry(kSetDependency, location), m_dependencies(dependencies)
    {
    }
    TDepList m_dependencies;
};

class CInvalidateEnable : public CEntry {
public:
    CInvalidateEnable(int32_t partition, int32_t on)
        : CEntry(kInvalidateEnable, SFileLocation(partition, -1, -1)), m_on(on)
    {
    }
    int32_t m_on;
};

class CSetCategory : public CEntry {
public:
    CSetCategory(const SFileLocation& location, int32_t category) : CEntry(kSetCategory, location), m_category(category)
    {
    }
    int32_t m_category;
};

class CFileInfo : public CEntry {
public:
    explicit CFileInfo(const SFileLocation& location) : CEntry(kFileInfo, location) {}
    CFile m_file;         // filled by the reply
    int32_t m_valid = 0;
};

// The size in blocks of a step that has one; 0 for any other.
int32_t GetEntryBlocks(const CEntry& entry);

}  // namespace Kivo::FileManager::Queue
