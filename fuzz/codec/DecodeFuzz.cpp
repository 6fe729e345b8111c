// Feeds arbitrary bytes to the sample-file decoder: it must decode or throw its
// exception value, never crash, hang or allocate from an unchecked count.
// Seed corpus: fuzz/codec/seeds, short strokes written by `vask-tool codec encode`.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kivo/codec/Decode.h"
#include "kivo/codec/UzoStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Kivo::Codec;
    DUzoStreamMemory input;
    input.Adopt(std::vector<uint8_t>(data, data + size));
    VR1::SSmpFile file;
    VR1::CDecode decoder("fuzz.vsmp");
    try {
        decoder.ReadHeaderSections(input, file);
        for (const auto& stroke : file.m_map.m_strokes) {
            VR1::SStrokeSettings settings;
            CSmpStreamMemory samples;
            decoder.DecodeStroke(stroke.m_strokeId, input, settings, samples);
        }
        decoder.Finish(input, file);
    } catch (CSmpDecode::EException) {
    }
    return 0;
}
