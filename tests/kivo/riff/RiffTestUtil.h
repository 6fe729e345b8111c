/*
 * Builds chunk files as byte vectors, from single integers up to whole WAV and AIFF files, and
 * stores them on disk. The small writers append to a vector, Chunk puts an id and size before a
 * payload, and Form nests finished chunks under a type. Declared sizes and counts are independent
 * of the real content, so tests can produce headers that contradict their data.
 */
#pragma once
// Byte builders for chunk files in tests.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace RiffTest {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Takes exactly four characters, so shorter ids must be filled with spaces, as in "fmt ".
inline void Id(Bytes& b, const char* id) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i])); }
inline void LE16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void LE32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
// Keeps the low 16 bits, so a channel count of -2 cast to unsigned is stored as FF FE.
inline void BE16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
inline void BE32(Bytes& b, uint32_t v) { for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i))); }

// The caller must make sure that four bytes exist from at onwards.
inline uint32_t GetLE32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// A chunk with a declared size (by default the payload's), little- or big-endian,
// with a pad byte after an odd payload.
inline Bytes Chunk(const char* id, const Bytes& payload, bool bigEndian = false, int64_t declared = -1)
{
    Bytes b;
    Id(b, id);
    // A negative value means the payload's own size. The 64-bit parameter lets 0xFFFFFFFF be
    // declared without being mistaken for -1.
    uint32_t size = declared < 0 ? uint32_t(payload.size()) : uint32_t(declared);
    if (bigEndian)
        BE32(b, size);
    else
        LE32(b, size);
    Append(b, payload);
    // The pad follows the real payload and is not counted in the size: 3 data bytes give a 12-byte
    // chunk of size 3.
    if (payload.size() & 1)
        b.push_back(0);
    return b;
}

inline Bytes Form(const char* id, const char* type, const std::vector<Bytes>& children, bool bigEndian = false,
                  int64_t declared = -1)
{
    Bytes payload;
    Id(payload, type);
    for (const auto& c : children)
        Append(payload, c);
    return Chunk(id, payload, bigEndian, declared);
}

inline Bytes Fmt(uint32_t code, uint32_t channels, uint32_t rate, uint32_t blockAlign, uint32_t bits)
{
    Bytes p;
    LE16(p, code);
    LE16(p, channels);
    LE32(p, rate);
    LE32(p, rate * blockAlign);
    LE16(p, blockAlign);
    LE16(p, bits);
    return Chunk("fmt ", p);
}

// A WAV file with the given format and sample bytes.
inline Bytes Wav(uint32_t code, uint32_t channels, uint32_t bits, const Bytes& data, uint32_t rate = 44100)
{
    return Form("RIFF", "WAVE", {Fmt(code, channels, rate, channels * bits / 8, bits), Chunk("data", data)});
}

inline Bytes Comm(int channels, uint32_t frames, int bits, const Bytes& rate80)
{
    Bytes p;
    BE16(p, uint32_t(channels));
    BE32(p, frames);
    BE16(p, uint32_t(bits));
    Append(p, rate80);
    return Chunk("COMM", p, true);
}

inline Bytes Rate44100() { return {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}; }

inline Bytes Ssnd(const Bytes& samples, uint32_t offset = 0)
{
    Bytes p;
    BE32(p, offset);
    BE32(p, 0);
    // The filler differs from the samples used in the tests, so a reader that ignored the offset
    // would return wrong values.
    p.insert(p.end(), offset, 0xEE);
    Append(p, samples);
    return Chunk("SSND", p, true);
}

inline Bytes Aiff(int channels, int bits, const Bytes& samples, uint32_t frames)
{
    return Form("FORM", "AIFF", {Comm(channels, frames, bits, Rate44100()), Ssnd(samples)}, true);
}

inline std::string Write(const VaskTest::CScratchDir& dir, const std::string& name, const Bytes& bytes)
{
    auto path = dir / name;
    VaskTest::WriteBytes(path, bytes);
    return path.string();
}

}  // namespace RiffTest
