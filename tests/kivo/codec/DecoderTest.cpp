// The decoder on untrusted input: every refusal is EException 19, never a crash, a hang
// or an allocation sized from an unchecked count.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "CodecTestUtil.h"
#include "kivo/codec/Decode.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/UzoStream.h"

using namespace CodecTest;
using namespace Kivo::Codec::VR1;

namespace {

// -1 decoded, 19 refused; anything else fails the test.
int32_t DecodeResult(const std::vector<uint8_t>& bytes)
{
    // The decoded content is discarded, as only the outcome counts. An exception of another type
    // is not caught here and fails the calling test.
    SDecoded d;
    try {
        DecodeAll(bytes, d);
    } catch (CSmpDecode::EException e) {
        return e;
    }
    return -1;
}

SStrokeInput Stereo(bool looped)
{
    SStrokeInput s;
    s.channels = 2;
    s.samples = Sine(1200, 2, 16, 37, 0.8);
    s.looped = looped;
    // Positions count interleaved samples, so frame 500 is sample 1000 of 2400; an even value
    // starts the loop on channel 0.
    s.loopStart = 2 * 500;
    return s;
}

// Gives the offset just past the section header, from which the tests count field positions. The
// check is an EXPECT because gtest's fatal ASSERT macros work only in functions returning void.
size_t StrokeBody(const std::vector<uint8_t>& b, int format)
{
    long at = FindSection(b, "stk", format);
    EXPECT_GE(at, 0);
    return static_cast<size_t>(at) + (format >= 3 ? 12 : 9);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
}  // namespace

// Breaks one thing at a time in a valid looped stereo file of format 4 and expects the same
// refusal each time. The offsets are tied to this format's layout and have to move with it.
TEST(CodecDecoder, RefusesDamagedFiles)
{
    const std::vector<uint8_t> f4 = EncodeStrokes(kF4, {Stereo(true)}).bytes;
    // The untouched file must decode first, or the refusals below would prove nothing.
    ASSERT_EQ(DecodeResult(f4), -1);
    const size_t body = StrokeBody(f4, 4);
    // The stroke stores its first block's position in 32-bit words from the start of the file,
    // hence the factor 4. The block header there is a zero byte and then the 24-bit value, so bit
    // 0x02 of byte 1 is the top bit of the order and makes it at least 8.
    const size_t firstBlock = size_t(U32(f4, body + 18)) * 4;
    struct SCase {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"not a sample file", [](auto& b) { b[0] = 'X'; }},
        {"file header only", [](auto& b) { b.resize(16); }},
        {"no map section", [](auto& b) { b[static_cast<size_t>(FindSection(b, "map", 4)) + 1] = 'x'; }},
        {"map version 22", [](auto& b) { b[static_cast<size_t>(FindSection(b, "map", 4)) + 7] = 22; }},
        {"map zone count beyond the body", [](auto& b) {
             // The first 12 steps over the section header; the other terms walk through the body
             // to one byte of the zone count.
             size_t map = static_cast<size_t>(FindSection(b, "map", 4));
             b[map + 12 + 6 + 1280 + 13 + 4 + 12 + 2] = 200;
         }},
        {"no stroke section", [](auto& b) { b[static_cast<size_t>(FindSection(b, "stk", 4)) + 1] = 'x'; }},
        {"three channels", [body](auto& b) { b[body + 8] = 3; }},
        {"no channels", [body](auto& b) { b[body + 8] = 0; }},
        {"stroke version 12", [body](auto& b) { b[body - 5] = 12; }},
        {"block of order 8", [firstBlock](auto& b) { b[firstBlock + 1] |= 0x02; }},
        {"block of order 15", [firstBlock](auto& b) { b[firstBlock + 1] |= 0x03; b[firstBlock + 2] |= 0xC0; }},
        {"odd count in an interleaved stereo block", [firstBlock](auto& b) { b[firstBlock + 3] |= 1; }},
        {"end position beyond the section", [body](auto& b) { PutU32(b, body + 45, 0x7FFFFFFF); }},
        {"begin position beyond the file", [body](auto& b) { PutU32(b, body + 18, 0xFFFFFFF0); }},
        {"end position between blocks", [body](auto& b) { PutU32(b, body + 45, U32(b, body + 45) - 1); }},
        {"stroke section cut short", [firstBlock](auto& b) { b.resize(firstBlock + 40); }},
        {"stroke length past the file", [body](auto& b) { PutU32(b, body - 4, 0x7FFFFFF0); b.resize(b.size() - 60); }},
        {"common section version 3", [](auto& b) { b[static_cast<size_t>(FindSection(b, "hdr", 4)) + 7] = 3; }},
    };
    for (const auto& c : cases) {
        // Each case works on a new copy, so damage from one never reaches the next.
        std::vector<uint8_t> b = f4;
        c.damage(b);
        EXPECT_EQ(DecodeResult(b), 19) << c.what;
    }
}

// Covers two kinds of bad stroke id: a map that lists the same id twice, and a request for an id
// that the file does not have.
TEST(CodecDecoder, RefusesDuplicateIdsAndUnknownStrokes)
{
    SSmpFile file;
    SMapZone z(60);
    file.m_map.AddZone(z);
    SMapStroke s;
    s.m_strokeId = 1;
    file.m_map.AddStroke(s);
    // Adding the stroke again makes the duplicate. Because the map now has strokes, EncodeStrokes
    // keeps it as it is and the encoder writes both entries.
    file.m_map.AddStroke(s);
    SEncoded e = EncodeStrokes(kF4, {Stereo(false)}, &file);
    EXPECT_EQ(DecodeResult(e.bytes), 19);

    std::vector<uint8_t> ok = EncodeStrokes(kF4, {Stereo(false)}).bytes;
    DUzoStreamMemory in;
    in.Adopt(ok);
    SSmpFile out;
    CDecode decoder("x");
    // The header sections are read in full and accepted, so the exception below can come only from
    // asking for id 77 in a file whose one stroke has id 1.
    decoder.ReadHeaderSections(in, out);
    SStrokeSettings settings;
    Kivo::Codec::CSmpStreamMemory stream;
    EXPECT_THROW(decoder.DecodeStroke(77, in, settings, stream), CSmpDecode::EException);
}

TEST(CodecDecoder, RefusesOversizedProgramAndLegacyCounts)
{
    SSmpFile file;
    SProgram& p = file.CreateProgram();
    p.m_data.assign(10, 0xAB);
    // The size is stored apart from the data, so the two have to be set together.
    p.m_dataSize = 10;
    SStrokeInput mono;
    mono.samples = Sine(500, 1, 16, 20, 0.5);
    std::vector<uint8_t> f1 = EncodeStrokes(kF1, {mono}, &file).bytes;
    // The intact file is decoded first, to show that the program survives the trip and that the
    // damage below is the only cause of the refusal. The program was given no name, and it comes
    // back as "unnamed".
    SDecoded d;
    DecodeAll(f1, d);
    ASSERT_TRUE(d.file.m_program);
    EXPECT_EQ(d.file.m_program->m_data, p.m_data);
    std::string name(d.file.m_program->m_name);
    EXPECT_EQ(name, "unnamed");

    const size_t par = static_cast<size_t>(FindSection(f1, "par", 1));
    std::vector<uint8_t> big = f1;
    // The 9 is the section header of format 1. Only a high byte of the size changes, so the low
    // byte still says 10 while the total becomes 2097162.
    big[par + 9 + 51] = 0x20;   // 0x20000A bytes announced
    EXPECT_EQ(DecodeResult(big), 19);

    // A format-2 map announcing more entries than its body holds.
    std::vector<uint8_t> f2 = EncodeStrokes(kF2, {mono}).bytes;
    const size_t map = static_cast<size_t>(FindSection(f2, "map", 2));
    // Offset 783 in the body, after the 9-byte header, belongs to the entry count.
    f2[map + 9 + 783] = 0xFF;
    EXPECT_EQ(DecodeResult(f2), 19);
}

// Runs 100 damaged copies for each version in mono and stereo. Either outcome is accepted, since a
// changed byte may still leave a file that decodes; what must not happen is any other exception, a
// crash or a hang.
TEST(CodecDecoder, RandomDamageNeverCrashes)
{
    // One generator serves all trials, so a fixed seed repeats the whole run, but adding a version
    // or changing a trial alters the damage in all those after it.
    std::mt19937 rng(1234);
    for (const CodecVersion& v : AllVersions()) {
        for (bool stereo : {false, true}) {
            SStrokeInput in = Stereo(true);
            if (!stereo) {
                in.channels = 1;
                in.samples = Noise(1500, 16, 5);
                in.loopStart = 700;
            }
            SSmpFile file;
            // The preset and category give the file more than strokes and a map, so the damage can
            // reach that content as well.
            file.CreatePreset();
            file.CreateCategory();
            const std::vector<uint8_t> good = EncodeStrokes(v, {in}, &file).bytes;
            for (int trial = 0; trial < 100; ++trial) {
                std::vector<uint8_t> b = good;
                std::uniform_int_distribution<size_t> pos(0, b.size() - 1);
                switch (trial % 3) {
                case 0:
                    // The new length is between 0 and one byte short of the original, so something
                    // is always cut off and even an empty file can occur.
                    b.resize(pos(rng));
                    break;
                case 1:
                    // Flips one to four single bits anywhere in the file, small errors that leave
                    // most of its structure readable.
                    for (int k = 0; k < 1 + trial % 4; ++k)
                        b[pos(rng)] ^= static_cast<uint8_t>(1u << (rng() % 8));
                    break;
                default:
                    // Damage inside the first 200 bytes, where the headers and counts are.
                    for (int k = 0; k < 2; ++k)
                        b[pos(rng) % std::min<size_t>(200, b.size())] = static_cast<uint8_t>(rng());
                    break;
                }
                int32_t r = DecodeResult(b);
                EXPECT_TRUE(r == -1 || r == 19) << VersionName(v) << " trial " << trial;
            }
        }
    }
}
