#pragma once
// Encodes strokes into a whole sample file and decodes files back, for the codec tests.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStream.h"

namespace CodecTest {

using namespace Kivo::Codec;

// The codec versions the tests encode with, one per format.
inline const CodecVersion kF1{1, 0, 1, 0};
inline const CodecVersion kF2{2, 0, 1, 0};
inline const CodecVersion kF3{3, 0, 2, 12};
inline const CodecVersion kF4{4, 0, 2, 5};

// The big-endian 32-bit word at a byte offset.
inline uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

struct SStrokeInput {
    int32_t id = 1;
    int32_t channels = 1;
    int32_t bits = 16;
    int32_t rate = 35002;
    std::vector<int32_t> samples;   // interleaved
    int32_t start = 0;              // samples
    int32_t loopStart = 0;          // samples
    int32_t end = -1;               // samples; -1: all
    bool looped = false;
    int32_t detune = 0;
    float gain = 0.0f;
    int32_t raise = -1;             // runner tests: a coder exception the stream raises
};

struct SStrokeResult {
    int32_t precision = 0;
    int32_t shift = 0;
    SStrokeCode code;
};

struct SEncoded {
    std::vector<uint8_t> bytes;
    std::map<int32_t, SStrokeResult> strokes;
    int32_t globalLevel = 0;   // the file's level the encoder normalised by
};

// The selectable versions plus format 1.
const std::vector<CodecVersion>& AllVersions();
std::string VersionName(const CodecVersion& v);

// Encodes with the jobs' settings (precision 14, scaling by the peak) unless told
// otherwise. Throws the encoder's EException values. file may carry names, category,
// preset; its map is filled with one zone per stroke when empty.
SEncoded EncodeStrokes(const CodecVersion& version, const std::vector<SStrokeInput>& strokes,
                       VR1::SSmpFile* file = nullptr, int32_t scalingMode = 2, int32_t precision = 14);

struct SDecodedStroke {
    VR1::SStrokeSettings settings;
    SSmpInfo info;
    std::vector<int32_t> values;
};

struct SDecoded {
    VR1::SSmpFile file;
    std::map<int32_t, SDecodedStroke> strokes;
    CodecVersion version;
};

// Decodes every stroke of the map; throws CSmpDecode::EException.
void DecodeAll(const std::vector<uint8_t>& bytes, SDecoded& out, const std::string& name = "test");

// What the encoder read for sample i: wrapped at the end back to the loop start, shifted.
int32_t ExpectedSample(const SStrokeInput& in, int64_t i, int32_t shift);

struct SWav {
    int32_t rate = 0, channels = 0, bits = 0;
    std::vector<int32_t> samples;
};
SWav ReadWav(const std::string& path);

std::vector<int32_t> Noise(size_t n, int32_t bits, uint32_t seed);
std::vector<int32_t> Sine(size_t frames, int32_t channels, int32_t bits, double period, double amplitude);

// Offset of the first section with the tag (its header), or -1.
long FindSection(const std::vector<uint8_t>& bytes, const char* tag, int format);

}  // namespace CodecTest
