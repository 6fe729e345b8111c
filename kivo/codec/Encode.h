#pragma once
// The block-wise predictive encoder of file formats 1 to 4.

#include <cstdint>
#include <map>
#include <memory>

#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStream.h"
#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

class CSmpReader;
class SSegmentPlan;

struct SStrokeEncode {
    SStrokeSettings settings;
    SSmpInfo info;
    SStrokeCode code;
    DUzoStreamMemory coded;
    // The precision the stroke was finally coded at; decoding gives the input at it.
    int32_t finalPrecision = 0;
};

class CEncode : public CSmpEncode {
public:
    CEncode(const CodecVersion& version, const SEncodeSettings& settings, CProgress& progress);
    ~CEncode() override;

    void BuildHeaderSections(SSmpFile& input) override;
    // May run for different strokes on several threads at once.
    void EncodeStroke(const SStrokeSettings& settings, CSmpStream& stream) override;
    void Finish(DUzoStream& output) override;

    // The coding result of a stroke after EncodeStroke (null for an unknown id).
    const SStrokeEncode* GetStroke(int32_t strokeId) const;
    const SCodingProfile& Profile() const { return m_profile; }
    // The file's level that Finish found (largest stroke level, 1 when all are silent).
    int32_t GlobalLevel() const { return m_globalLevel; }

private:
    void PrepareStrokes();
    void EncodeStrokeSegments(SStrokeEncode& stroke, CSmpReader& reader);

    CodecVersion m_version;
    const SCodingProfile& m_profile;
    SSmpFile* m_input = nullptr;
    std::map<int32_t, std::unique_ptr<SStrokeEncode>> m_strokes;
    std::unique_ptr<DUzoStreamMemory> m_header;
    std::unique_ptr<DUzoStreamMemory> m_tail;
    // The settings of this encoding; strokes of one encoder may run on several threads,
    // so EncodeStroke only reads them.
    int32_t m_precision;
    int32_t m_scalingMode;
    int32_t m_globalLevel = 1;
    CProgress& m_progress;
};

}  // namespace Kivo::Codec::VR1
