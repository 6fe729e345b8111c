#pragma once
// Framing of the sample file's sections: headers, descriptors, padding and the scan.

#include <cstdint>

#include "kivo/codec/CodecTypes.h"
#include "kivo/filestream/sectionid/SectionId.h"

namespace Kivo::Codec::VR1 {

constexpr uint32_t kTagVRS = static_cast<uint32_t>(Kivo::FileStream::kTagVRS);
constexpr uint32_t kTagVSMP = static_cast<uint32_t>(Kivo::FileStream::kTagVSMP);
constexpr uint32_t kTagHdr = static_cast<uint32_t>(Kivo::FileStream::kTagHdr);
constexpr uint32_t kTagCat = static_cast<uint32_t>(Kivo::FileStream::kTagCat);
constexpr uint32_t kTagMap = static_cast<uint32_t>(Kivo::FileStream::kTagMap);
constexpr uint32_t kTagStk = static_cast<uint32_t>(Kivo::FileStream::kTagStk);
constexpr uint32_t kTagSty = static_cast<uint32_t>(Kivo::FileStream::kTagSty);
constexpr uint32_t kTagPar = static_cast<uint32_t>(Kivo::FileStream::kTagPar);
constexpr uint32_t kTagMeta = static_cast<uint32_t>(Kivo::FileStream::kTagMeta);

struct SSectionHeader {
    uint32_t tag = 0;
    uint32_t version = 0;
    int32_t length = -1;
};

enum class ESection { FileHeader, Common, Category, Map, Stroke, Preset, Program, Meta };

// The descriptor a section writes and a reader demands for the version's format and variant.
SSectionHeader GetDescriptor(ESection section, const CodecVersion& version);

inline bool IsLongHeader(int32_t format) { return format == 3 || format == 4; }
inline int32_t HeaderSize(int32_t format) { return IsLongHeader(format) ? 12 : 9; }

class CSectionCursor {
public:
    CSectionCursor(int32_t format, DUzoStream& stream);

    void ReadHeader();
    bool FindSection(uint32_t tag);
    bool NextSection();
    int32_t Check(const SSectionHeader& descriptor);
    int32_t Check(uint32_t tag, uint32_t version);
    int32_t Check(uint32_t tag, uint32_t lowest, uint32_t highest, int32_t length, uint32_t& found);

    const SSectionHeader& Header() const { return m_header; }
    int64_t BodyStart() const { return m_bodyStart; }
    // One past the section's last byte, never beyond the end of the stream.
    int64_t BodyEnd() const;
    int64_t StreamEnd() const { return m_end; }
    int32_t BytesLeft() const;
    bool IsLast() const;
    uint32_t ReadOptionalU32();

private:
    DUzoStream& m_stream;
    int32_t m_format;
    SSectionHeader m_header;
    int32_t m_startPosition;
    int64_t m_end;
    int64_t m_bodyStart = 0;
};

void SkipSectionPadding(const SCodingProfile& profile, DUzoStream& stream);
void WriteSectionHeader(int32_t format, const SSectionHeader& descriptor, DUzoStream& stream);

// Writes the header on construction; pads the section and patches its length when it
// ends, also when the body's writing is left by an exception.
class CSectionWriteScope {
public:
    CSectionWriteScope(const SCodingProfile& profile, int32_t format, const SSectionHeader& descriptor,
                       DUzoStream& stream);
    ~CSectionWriteScope();
    CSectionWriteScope(const CSectionWriteScope&) = delete;
    CSectionWriteScope& operator=(const CSectionWriteScope&) = delete;
    int32_t BodyStart() const { return m_bodyStart; }

private:
    const SCodingProfile& m_profile;
    DUzoStream& m_stream;
    int32_t m_bodyStart;
    bool m_hasHeader;
};

// Pads to the word size; returns the number of zero bytes written.
int32_t WriteSectionPadding(const SCodingProfile& profile, DUzoStream& stream);

struct SSmpFile;

class CSectionBase {
public:
    virtual int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) = 0;
    virtual void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) = 0;

protected:
    ~CSectionBase() = default;
};

class CSectionGBase : public CSectionBase {
public:
    explicit CSectionGBase(SSmpFile& file) : m_file(&file) {}

protected:
    ~CSectionGBase() = default;
    SSmpFile* m_file;
};

}  // namespace Kivo::Codec::VR1
