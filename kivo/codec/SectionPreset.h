#pragma once
// The preset ("sty") and program ("par") sections that follow the strokes.

#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SmpFile.h"

namespace Kivo::Codec::VR1 {

class CSectionPreset : public CSectionGBase {
public:
    using CSectionGBase::CSectionGBase;
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    // The format with which the last preset body was read; 0 when none was.
    int32_t GetReadFormat() const { return m_readFormat; }

private:
    void WriteLong(const SPreset& preset, DUzoStream& stream);
    void ReadLong(SPreset& preset, CSectionCursor& cursor, DUzoStream& stream);
    int32_t m_readFormat = 0;
};

class CSectionProgram : public CSectionGBase {
public:
    static constexpr int32_t kMaxDataSize = 0x100000;
    using CSectionGBase::CSectionGBase;
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
};

}  // namespace Kivo::Codec::VR1
