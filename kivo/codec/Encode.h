#pragma once
// The block-wise predictive encoder of file formats 1 to 4.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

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
    // Written ahead of Finish: where its gain fields are and what they hold.
    bool codedDone = false;
    bool written = false;
    int32_t gainFieldPosition = -1;
    uint8_t gainFields[4] = {};
};

class CEncode : public CSmpEncode {
public:
    CEncode(const CodecVersion& version, const SEncodeSettings& settings, CProgress& progress);
    ~CEncode() override;

    void BuildHeaderSections(SSmpFile& input) override;
    // May run for different strokes on several threads at once.
    void EncodeStroke(const SStrokeSettings& settings, CSmpStream& stream) override;
    void Finish(DUzoStream& output) override;

    // Writes the header sections to output at once, and then each stroke section as soon
    // as the strokes before it in the file are coded (on the coding thread that ends it, or
    // on one already writing); Finish writes the rest. The output stays until Finish or StopStreaming.
    void StreamTo(DUzoStream& output);
    // Nothing more is written to the streamed output (a write under way ends first).
    void StopStreaming();

    // The coding result of a stroke after EncodeStroke (null for an unknown id).
    const SStrokeEncode* GetStroke(int32_t strokeId) const;
    const SCodingProfile& Profile() const { return m_profile; }
    // The file's level that Finish found (largest stroke level, 1 when all are silent).
    int32_t GlobalLevel() const { return m_globalLevel; }

private:
    void PrepareStrokes();
    void EncodeStrokeSegments(SStrokeEncode& stroke, CSmpReader& reader);
    // With lock (on m_streamMutex) held: writes the strokes ready in file order, outside
    // the lock, unless another thread is writing already (it then takes them too).
    void WriteReadyStrokes(std::unique_lock<std::mutex>& lock);
    // With lock held: returns once no thread writes to the streamed output.
    void WaitForWriter(std::unique_lock<std::mutex>& lock);
    void WriteStrokeSection(SStrokeEncode& stroke, DUzoStream& output, int32_t globalLevel);
    bool Normalises() const { return !(m_input && m_input->m_noNormalize != 0); }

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

    std::mutex m_streamMutex;
    // Set while a coding thread writes ready strokes: the others leave theirs to it
    // instead of waiting for the output.
    bool m_writing = false;
    std::condition_variable m_writerDone;
    DUzoStream* m_stream = nullptr;
    // Stroke ids in the order of their sections in the file, and how many are written.
    std::vector<int32_t> m_fileOrder;
    size_t m_streamed = 0;
    // The file's level over the strokes coded so far: the streamed sections' gain fields
    // are computed with it, and Finish rewrites those the final level changes.
    int32_t m_streamLevel = 0;
};

}  // namespace Kivo::Codec::VR1
