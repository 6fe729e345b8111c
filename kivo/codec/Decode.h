#pragma once
// The decoder of file formats 1 to 4: the exact inverse of the block coding. Input is
// untrusted: every count and position is checked against the section and the file, and
// any failure throws CSmpDecode::EException 19.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kivo/codec/BlockCoder.h"
#include "kivo/codec/LegacyZones.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStream.h"

namespace Kivo::Codec::VR1 {

struct SStrokeDecode {
    SStrokeSettings* settings = nullptr;
    CSmpStream* output = nullptr;
    int32_t channels = 0;
    CPredictor predictor;
    std::vector<int32_t> residuals;
    int32_t peak = 0;
    int64_t peakMagnitude = -1;
};

class CDecode : public CSmpDecode {
public:
    explicit CDecode(std::string name);
    ~CDecode() override;

    void ReadHeaderSections(DUzoStream& input, SSmpFile& output) override;
    void DecodeStroke(int32_t strokeId, DUzoStream& input, SStrokeSettings& settings, CSmpStream& output) override;
    void Finish(DUzoStream& input, SSmpFile& output) override;

    const CodecVersion& Version() const { return m_version; }
    const SCodingProfile& Profile() const { return *m_profile; }

private:
    // Reserves the output for the samples the block headers announce.
    void ReserveOutput(SStrokeDecode& state, DUzoStream& input, int64_t sectionEnd);
    void DecodeBlocks(SStrokeDecode& state, DUzoStream& input, const SStrokeCode& code, int64_t sectionEnd,
                      SSmpInfo& info);

    std::string m_name;
    const SCodingProfile* m_profile;
    CodecVersion m_version;
    std::map<int32_t, std::unique_ptr<SStrokeDecode>> m_strokes;
    // Formats 1 and 2: the zones the map and stroke sections carry, rebuilt by Finish.
    SLegacyZones m_zones;
};

}  // namespace Kivo::Codec::VR1
