#pragma once
// The sample file being written: a block stream over the payload of an instrument-file
// container. The container is reached through a factory, so tests can make its writes,
// seeks or close fail.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "kivo/codec/UzoStream.h"
#include "kivo/filestream/MetaData.h"

namespace Tumo::CRC {
class CCRC32;
}

namespace Kivo::Codec::Util {

// The container output as the sample file uses it. Positions are payload positions.
class IContainerOutput {
public:
    virtual ~IContainerOutput() = default;
    // Usable and without error so far.
    virtual bool IsOpen() const = 0;
    virtual bool Seek(int64_t position) = 0;
    // True when every byte was written.
    virtual bool Write(const uint8_t* bytes, size_t count) = 0;
    // The CRC-32 of every payload byte, known to the writer: the header takes it instead
    // of reading the payload back.
    virtual void SetPayloadCRC(uint32_t crc) { (void)crc; }
    // Lets the system start putting what was written so far on the disk, so that less is
    // left to wait for when the file is closed and flushed.
    virtual void StartWriteBack() {}
    // Writes the header from the metadata and closes; true when all of it worked.
    virtual bool Close() = 0;
    // The system's errno of the first failure, else 0.
    virtual int GetSystemError() const { return 0; }
};

// Makes the container output for a path; the metadata outlives the output.
using ContainerOutputFactory =
    std::function<std::unique_ptr<IContainerOutput>(const wxString& path, Kivo::FileStream::CMetaData& meta)>;

// The default: a version-1 instrument-file container on disk.
std::unique_ptr<IContainerOutput> CreateFileContainerOutput(const wxString& path,
                                                            Kivo::FileStream::CMetaData& meta);

// Replaces the factory while it lives (tests).
class CScopedContainerOutputFactory {
public:
    explicit CScopedContainerOutputFactory(ContainerOutputFactory factory);
    ~CScopedContainerOutputFactory();
    CScopedContainerOutputFactory(const CScopedContainerOutputFactory&) = delete;
    CScopedContainerOutputFactory& operator=(const CScopedContainerOutputFactory&) = delete;

private:
    ContainerOutputFactory m_previous;
};

class DUzoOutputVaskFile : public DUzoStream {
public:
    DUzoOutputVaskFile(const wxString& path, const char* typeTag, int32_t contentVersion, int32_t categoryCode);
    // Closes the container when Close was not called; errors are lost then.
    ~DUzoOutputVaskFile() override;

    bool IsOpen() const { return m_output && m_output->IsOpen(); }
    // Writes the window back; the payload length written so far.
    int32_t Flush() override;
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override;
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override;
    // Kept until Close, which writes it after the last block and corrects the CRC.
    void Rewrite(int32_t position, const uint8_t* before, const uint8_t* after, int32_t count) override;

    // Writes the last block and closes the container; true when every write, seek and
    // the close worked. Nothing more can be written afterwards.
    bool Close();
    bool HasFailed() const { return m_failed; }
    // The system's errno of the container's first failure (kept after Close), else 0.
    int GetSystemError() const { return m_output ? m_output->GetSystemError() : m_systemError; }
    int32_t GetContentVersion() const { return m_contentVersion; }
    int32_t GetCategoryCode() const { return m_categoryCode; }

private:
    int32_t m_contentVersion;
    int32_t m_categoryCode;
    std::unique_ptr<Kivo::FileStream::CMetaData> m_meta;
    std::unique_ptr<IContainerOutput> m_output;
    struct SRewrite {
        int32_t position;
        std::vector<uint8_t> before;
        std::vector<uint8_t> after;
    };
    void ApplyRewrites();

    int64_t m_length = 0;
    // The payload's CRC, folded while the blocks come in order; a block out of order
    // leaves it to the container to read the payload back.
    std::unique_ptr<Tumo::CRC::CCRC32> m_crc;
    int64_t m_crcEnd = 0;
    bool m_crcInOrder = true;
    std::vector<SRewrite> m_rewrites;
    int64_t m_nextWriteBack;
    bool m_failed = false;
    bool m_closed = false;
    int m_systemError = 0;
};

}  // namespace Kivo::Codec::Util
