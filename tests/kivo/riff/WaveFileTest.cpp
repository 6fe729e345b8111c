/*
 * These tests run wave files through a scratch folder: bytes are built by hand or written by the
 * class under test, opened again, and compared as raw bytes, integers, floats and peaks. Most
 * cases make a file with Put, open it with "rb" and read through the CWave behind it, whose frame
 * position advances with each read, so a SeekFrame(0) stands between two passes over the same
 * data. Writing cases close the writer by ending its scope before they open the reader. The last
 * test skips files and feeds the 24-bit decoder from memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kivo/filesystem/OutputFile.h"
#include "kivo/riff/SafeWaveFile.h"
#include "kivo/riff/SampleCodec.h"
#include "kivo/riff/WaveFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"
#include "tests/support/FullDisk.h"

using namespace Kivo::RIFF;
using namespace RiffTest;

namespace {

// Copies the bit pattern of each float through a uint32_t, since memcpy is the defined way to
// reinterpret an object, and lets LE32 set the byte order. 0.5f becomes 0x3F000000 and so ends up
// as the bytes 00 00 00 3F.
Bytes FloatBytes(std::initializer_list<float> values)
{
    Bytes b;
    for (float v : values) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        LE32(b, u);
    }
    return b;
}

// A double goes out as two 32-bit halves, low half first, which together form one little-endian
// 64-bit value. Swapping the two LE32 calls would yield a different number.
Bytes DoubleBytes(std::initializer_list<double> values)
{
    Bytes b;
    for (double v : values) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        LE32(b, uint32_t(u));
        LE32(b, uint32_t(u >> 32));
    }
    return b;
}

// Extensible 'fmt ' with a sub-format GUID whose leading code is subCode.
Bytes FmtExtensible(uint32_t channels, uint32_t bits, uint32_t subCode)
{
    Bytes p;
    LE16(p, 0xFFFE);
    LE16(p, channels);
    LE32(p, 48000);
    LE32(p, 48000 * channels * bits / 8);
    LE16(p, channels * bits / 8);
    LE16(p, bits);
    // The extension holds 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
    // GUID, which is the 2-byte subCode plus the 14 bytes of tail. A change to any of these fields
    // has to keep that sum.
    LE16(p, 22);
    LE16(p, bits);
    // Speaker bits: 3 is front left plus front right, 4 is front centre, which suits the mono
    // case.
    LE32(p, channels == 2 ? 3 : 4);
    LE16(p, subCode);
    Bytes tail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    Append(p, tail);
    return Chunk("fmt ", p);
}

class WaveFileTest : public ::testing::Test {
protected:
    // Cases that leave the name out share "t.wav", so a test that needs two files at once has to
    // pass names.
    std::string Put(const Bytes& bytes, const std::string& name = "t.wav") { return Write(m_dir, name, bytes); }
    VaskTest::CScratchDir m_dir;
};

TEST_F(WaveFileTest, NewFileAndAppendKeepAValidHeader)
{
    auto path = m_dir / "rec.wav";
    {
        // The constructor arguments after the path are channels, bytes per sample, sample rate and
        // format code. The header is already on disk once it returns, which the byte comparison
        // below relies on.
        CWaveFile f(path.string(), 2, 2, 44100, 1);
        ASSERT_TRUE(f.IsOk());
        EXPECT_EQ(f.GetStatus(), 0);
        EXPECT_EQ(f.GetErrorText(), "");
        // The 44-byte header of an empty 2 x 16-bit 44.1 kHz file, byte for byte.
        const Bytes golden = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E',             //
                              'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0,   //
                              0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
        EXPECT_EQ(VaskTest::ReadBytes(path), golden);

        std::vector<int16_t> frames(20);
        for (int i = 0; i < 20; ++i)
            frames[i] = int16_t(i * 100 - 1000);
        // WriteFrames takes a count of frames but returns a count of bytes: 10 frames x 2 channels
        // x 2 bytes = 40.
        EXPECT_EQ(f.WriteFrames(frames.data(), 10), 40);
        // Valid after the append, before the file closes.
        Bytes b = VaskTest::ReadBytes(path);
        // 44 header bytes plus 40 of data. The RIFF size at offset 4 leaves out its own 8-byte
        // chunk header, so it is 84 - 8 = 76, and the data size at offset 40 is the plain 40.
        ASSERT_EQ(b.size(), 84u);
        EXPECT_EQ(GetLE32(b, 4), 76u);
        EXPECT_EQ(GetLE32(b, 40), 40u);
        EXPECT_EQ(f.GetFrameCount(), 10);
    }
    CWaveFile back(path.string(), "rb");
    ASSERT_TRUE(back.IsOk());
    int32_t out[20];
    // The count is in frames and the result too: the file's 10 stereo frames fill the 20 values of
    // out. The last one is 19 * 100 - 1000 = 900.
    EXPECT_EQ(back.GetWave()->ReadInt32(out, 20), 10);
    EXPECT_EQ(out[0], -1000);
    EXPECT_EQ(out[19], 900);
}

// A disk with a little room left takes part of a long write: the rest is written on until
// the system refuses it, so the failure names the system's reason.
TEST_F(WaveFileTest, AWriteThatOutgrowsTheDiskNamesTheSystemsReason)
{
    VaskTest::CFullDisk disk(m_dir / "full");
    // The small disk cannot be mounted in every environment. The test is then skipped with the
    // reason instead of failing.
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    // 16 KiB are left while the write below needs 44100 x 4 = 176400 bytes, so the header fits and
    // the samples run out of room midway.
    disk.FillLeaving(16 * 1024);
    CWaveFile f((m_dir / "full" / "take.wav").string(), 2, 2, 44100, 1);
    ASSERT_TRUE(f.IsOk());
    const std::vector<int16_t> frames(2 * 44100, 1000);
    // A short write reports fewer bytes than asked for. The exact number depends on the file
    // system, so the test pins an upper bound and the error text.
    EXPECT_LT(f.WriteFrames(frames.data(), 44100), 4 * 44100);
    EXPECT_TRUE(f.HasError());
    EXPECT_EQ(f.GetLastErrorText().utf8_string(), "No space left on device");
}

// A safe wave file replaces its target only when committed whole: a failed write, a failed
// close or no commit at all leave the old file and nothing beside it.
TEST_F(WaveFileTest, ASafeWaveFileReplacesItsTargetOnlyWhenComplete)
{
    namespace FS = Kivo::FileSystem;
    const auto target = m_dir / "take.wav";
    // A hundred bytes that are no wave file at all, so a target that was touched even in part
    // cannot compare equal.
    const Bytes old(100, 'o');
    const std::vector<int16_t> frames(2 * 1000, 500);
    const struct {
        const char* what;
        FS::EWriteFault fault;
        int nth;  // 0: no fault
        bool commit;
    } cases[] = {
        {"a failed write", FS::EWriteFault::kWrite, 2, true},
        {"a failed close", FS::EWriteFault::kClose, 1, true},
        {"no commit", FS::EWriteFault::kWrite, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VaskTest::WriteBytes(target, old);
        {
            // The fault is armed before the file is constructed, so the writes made by the
            // constructor are within its reach as well.
            FS::FailWriteAt(c.fault, c.nth);
            CSafeWaveFile file(target.string(), 2, 2, 44100, 1);
            file.WriteFrames(frames.data(), 1000);
            // The && leaves Commit uncalled in the case without a commit. In the two fault cases
            // it is called and has to return false.
            EXPECT_FALSE(c.commit && file.Commit());
            // Disarmed before the file object goes out of scope, so its destructor and the next
            // round run without an injected fault.
            FS::FailWriteAt(c.fault, 0);
            if (c.nth) {
                EXPECT_EQ(file.GetErrorText(), "cannot write " + target.string() + ": No space left on device");
            }
        }
        // Checked after the inner scope has ended, because an uncommitted file gets rid of its
        // partial output at the latest when it is destroyed.
        EXPECT_EQ(VaskTest::ReadBytes(target), old);
        EXPECT_EQ(VaskTest::ListNames(m_dir.Path()), std::vector<std::string>{"take.wav"});
    }
    // The good path runs last in the same folder, over the old bytes the last case left. The
    // length before the commit is 44 + 1000 frames x 4 bytes.
    CSafeWaveFile file(target.string(), 2, 2, 44100, 1);
    ASSERT_TRUE(file.WriteFrames(frames.data(), 1000));
    EXPECT_EQ(file.GetLength(), 44u + 4000u);
    ASSERT_TRUE(file.Commit()) << file.GetErrorText();
    // A successful commit closes the file, so IsOk turns false here without an error having
    // occurred.
    EXPECT_FALSE(file.IsOk()) << "closed";
    CWaveFile back(target.string(), "rb");
    EXPECT_EQ(back.GetFrameCount(), 1000);
    EXPECT_EQ(VaskTest::ListNames(m_dir.Path()), std::vector<std::string>{"take.wav"});
}

TEST_F(WaveFileTest, RecorderHeaders)
{
    // The recorder's files: 24-bit PCM at 48000 Hz, one or two channels.
    for (int channels : {1, 2}) {
        auto path = m_dir / "take.wav";
        CWaveFile f(path.string(), channels, 3, 48000, FormatCode_kPCM);
        ASSERT_TRUE(f.IsOk());
        const std::string golden =
            std::string("recorder-") + (channels == 1 ? "mono" : "stereo") + "-24bit-48k-header.bin";
        // Compared before any frame is written, so the golden file is the bare header with zero
        // data size.
        EXPECT_EQ(VaskTest::CompareGolden(golden, VaskTest::ReadBytes(path)), "");
        // Five frames: 15 bytes for mono, 30 for stereo. The mono case makes the data chunk odd,
        // and the sizes below show that no pad byte is added: the file has 44 + 15 = 59 bytes and
        // the RIFF size is 51.
        std::vector<uint8_t> frames(size_t(channels) * 3 * 5, 0x42);
        EXPECT_EQ(f.WriteFrames(frames.data(), 5), int64_t(frames.size()));
        // Read while f is still open, so the size fields must be current after each write and not
        // just after closing.
        Bytes b = VaskTest::ReadBytes(path);
        EXPECT_EQ(b.size(), 44u + frames.size());
        EXPECT_EQ(GetLE32(b, 4), 36u + frames.size());
        EXPECT_EQ(GetLE32(b, 40), frames.size());
    }
}

TEST_F(WaveFileTest, ChunksAroundTheDataKeepTheFileValid)
{
    auto path = m_dir / "c.wav";
    std::vector<int16_t> frames(2 * 30);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = int16_t(i * 11);
    {
        CWaveFile f(path.string(), 2, 2, 44100, 1);
        ASSERT_TRUE(f.IsOk());
        // The 60 samples are written in three runs of 10 stereo frames, at sample offsets 0, 20
        // and 40, with a chunk added between them. If an insert went to the wrong place, the
        // comparison with frames at the end would show it.
        f.WriteFrames(frames.data(), 10);
        CChunk note(1, MakeFourCC("note"));
        ASSERT_TRUE(f.AppendChunk(note));
        const uint8_t text[3] = {'a', 'b', 'c'};
        // Three bytes padded to an even length make 4, and the pad byte is part of the returned
        // count.
        EXPECT_EQ(note.WritePadded(text, 3, 1), 4);
        // The data chunk is no longer last: these frames are inserted before "note".
        f.WriteFrames(frames.data() + 20, 10);
        CChunk head(1, MakeFourCC("head"));
        // The new chunk goes in front of "fmt ", which moves the data chunk. The next WriteFrames
        // has to use the moved position, not one remembered from before.
        ASSERT_TRUE(f.PrependChunk(head));
        f.WriteFrames(frames.data() + 40, 10);
        EXPECT_EQ(f.GetFrameCount(), 30);
    }
    Bytes b = VaskTest::ReadBytes(path);
    // The RIFF size spans the whole file but its first 8 bytes, including both added chunks and
    // the inserted frames.
    EXPECT_EQ(GetLE32(b, 4), b.size() - 8);
    CWaveFile r(path.string(), "rb");
    ASSERT_TRUE(r.IsOk());
    std::vector<std::string> ids;
    for (auto it = r.GetWave()->begin(); it != r.GetWave()->end(); ++it)
        ids.push_back((*it)->GetIdText().ToStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"head", "fmt ", "data", "note"}));
    std::vector<int16_t> back(frames.size());
    // Asks for 40 frames while the file has 30 and back has room for 30. The read stops at the end
    // of the data chunk, not at the chunk "note" behind it.
    EXPECT_EQ(r.ReadFrames(back.data(), 40), 30);
    EXPECT_EQ(back, frames);
    // "note" is the last chunk, so the file ends in 'a', 'b', 'c' and the pad byte. The range
    // stops one short of the end to leave the pad out.
    EXPECT_EQ(std::string(b.end() - 4, b.end() - 1), "abc");
}

TEST_F(WaveFileTest, RefusedFiles)
{
    // Status 2 means the file was opened but its content was refused, 1 that it could not be
    // opened. Among the format cases, the extensible ones are refused whatever their sub-format
    // says. The block align must have room for a frame: 3 channels of 16 bits need 6 bytes, so an
    // align of 2 is refused.
    struct {
        const char* name;
        Bytes bytes;
        int status;
        const char* text;
    } cases[] = {
        {"aiff", Aiff(1, 16, {0, 0}, 1), 2, "Format is not supported. Expected 'WAVE', got 'AIFF'."},
        {"no fmt", Form("RIFF", "WAVE", {Chunk("data", {0, 0})}), 2, "Did not find both kIdFmt and kIdData chunks."},
        {"no data", Form("RIFF", "WAVE", {Fmt(1, 1, 44100, 2, 16)}), 2,
         "Did not find both kIdFmt and kIdData chunks."},
        {"extensible, PCM sub-format", Form("RIFF", "WAVE", {FmtExtensible(2, 24, 1), Chunk("data", {0, 0, 0})}),
         2, "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."},
        {"extensible, float sub-format", Form("RIFF", "WAVE", {FmtExtensible(1, 32, 3), Chunk("data", {})}), 2,
         "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."},
        {"extensible without extension", Form("RIFF", "WAVE", {Fmt(0xFFFE, 1, 44100, 2, 16), Chunk("data", {})}),
         2, "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."},
        {"adpcm", Form("RIFF", "WAVE", {Fmt(2, 1, 44100, 2, 16), Chunk("data", {})}), 2,
         "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required."},
        {"zero channels", Form("RIFF", "WAVE", {Fmt(1, 0, 44100, 2, 16), Chunk("data", {1, 2})}), 2,
         "Sample format is not supported: 0 channels, 16 bits, block align 2."},
        {"block align 0", Form("RIFF", "WAVE", {Fmt(1, 2, 44100, 0, 16), Chunk("data", {1, 2})}), 2,
         "Sample format is not supported: 2 channels, 16 bits, block align 0."},
        {"block align too small", Form("RIFF", "WAVE", {Fmt(1, 3, 44100, 2, 16), Chunk("data", {1, 2})}), 2,
         "Sample format is not supported: 3 channels, 16 bits, block align 2."},
        {"12 bits", Form("RIFF", "WAVE", {Fmt(1, 1, 44100, 2, 12), Chunk("data", {1, 2})}), 2,
         "Sample format is not supported: 1 channels, 12 bits, block align 2."},
        {"float 16", Form("RIFF", "WAVE", {Fmt(3, 1, 44100, 2, 16), Chunk("data", {1, 2})}), 2,
         "Sample format is not supported: 1 channels, 16 bits, block align 2."},
    };
    for (auto& c : cases) {
        CWaveFile f(Put(c.bytes), "rb");
        EXPECT_FALSE(f.IsOk()) << c.name;
        EXPECT_EQ(f.GetStatus(), c.status) << c.name;
        EXPECT_EQ(f.GetErrorText(), c.text) << c.name;
        int32_t out[8];
        // GetWave still gives an object for a refused file, and reading from it delivers 0 frames.
        // Callers that skip the status check get no samples instead of a crash.
        EXPECT_EQ(f.GetWave()->ReadInt32(out, 1), 0) << c.name;
    }
    CWaveFile missing((m_dir / "missing.wav").string(), "rb");
    EXPECT_EQ(missing.GetStatus(), 1);
    EXPECT_TRUE(missing.GetErrorText().StartsWith("Could not open file: "));
}

TEST_F(WaveFileTest, ChunkOrderLongFmtAndPartFrames)
{
    Bytes fmt18;
    {
        Bytes p;
        // An 18-byte 'fmt ' body: the usual 16 bytes followed by an extension size of 0. The byte
        // rate 192000 is 48000 frames x 4 bytes.
        LE16(p, 1); LE16(p, 2); LE32(p, 48000); LE32(p, 192000); LE16(p, 4); LE16(p, 16); LE16(p, 0);
        fmt18 = Chunk("fmt ", p);
    }
    // 4001 bytes are 1000 whole frames of 4 bytes and one left over, which must not count as a
    // frame.
    Bytes data(4001, 0);
    Bytes list = Form("LIST", "INFO", {Chunk("ICMT", {'x'})});
    // The data chunk comes before 'fmt ', so its frames cannot be counted until the later chunk
    // has been found. LIST and "junk" have to be stepped over.
    CWaveFile f(Put(Form("RIFF", "WAVE", {Chunk("data", data), list, fmt18, Chunk("junk", {1, 2, 3})})), "rb");
    ASSERT_TRUE(f.IsOk()) << f.GetErrorText();
    EXPECT_EQ(f.GetSampleRate(), 48000u);
    EXPECT_EQ(f.GetBlockAlign(), 4);
    EXPECT_EQ(f.GetFrameCount(), 1000);
    // The search runs past the data chunk to find 'fmt ', so the read position has to be set back
    // to the first frame afterwards.
    EXPECT_EQ(f.TellFrame(), 0);
}

TEST_F(WaveFileTest, SampleConversions)
{
    // Integers keep their own width, so 16-bit -1 reads as -1, and 8-bit samples are unsigned
    // around 128: 255 gives 127, or 127 / 128 = 0.9921875 as a float. Float sources are scaled by
    // 2^31 for the integer read and clipped there: 0.5 gives 1073741824, and 1.0 and 1.5 both give
    // INT32_MAX. The fraction is cut off, as 0.1 * 2^31 = 214748364.8 shows. The float read does
    // not clip, so 1.5 stays 1.5.
    struct {
        const char* name;
        uint32_t code, bits;
        Bytes data;
        std::vector<int32_t> ints;
        std::vector<float> floats;
    } cases[] = {
        {"8-bit", 1, 8, {0, 128, 255}, {-128, 0, 127}, {-1.0f, 0.0f, 0.9921875f}},
        {"16-bit", 1, 16, {0x00, 0x80, 0xFF, 0x7F, 0xFF, 0xFF}, {-32768, 32767, -1},
         {-1.0f, 32767.0f / 32768, -1.0f / 32768}},
        {"24-bit", 1, 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12}, {-8388608, -1, 0x123456},
         {-1.0f, -1.0f / 8388608, float(0x123456) / 8388608}},
        {"32-bit", 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0x80}, {1073741824, INT32_MIN}, {0.5f, -1.0f}},
        {"float", 3, 32, FloatBytes({0.5f, 1.0f, 1.5f, -1.0f, -1.25f}),
         {1073741824, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}, {0.5f, 1.0f, 1.5f, -1.0f, -1.25f}},
        {"double", 3, 64, DoubleBytes({-0.25, 2.0, 0.1}), {-536870912, INT32_MAX, 214748364},
         {-0.25f, 2.0f, 0.1f}},
    };
    for (auto& c : cases) {
        auto path = Put(Form("RIFF", "WAVE", {Fmt(c.code, 1, 44100, c.bits / 8, c.bits), Chunk("data", c.data)}));
        CWaveFile f(path, "rb");
        ASSERT_TRUE(f.IsOk()) << c.name << f.GetErrorText();
        const int32_t n = int32_t(c.ints.size());
        // Four values more than the file has frames, prefilled with a pattern. The read asks for n
        // + 4, must report n, and the pattern shows where it stopped.
        std::vector<int32_t> ints(n + 4, 0x5A5A5A5A);
        EXPECT_EQ(f.GetWave()->ReadInt32(ints.data(), n + 4), n) << c.name;
        EXPECT_EQ(std::vector<int32_t>(ints.begin(), ints.begin() + n), c.ints) << c.name;
        EXPECT_EQ(ints[n], 0x5A5A5A5A) << c.name;  // nothing past the frames read
        // The integer read left the position at the end, where the float read would return 0
        // frames.
        f.GetWave()->SeekFrame(0);
        std::vector<float> floats(n);
        EXPECT_EQ(f.GetWave()->ReadFloat(floats.data(), n), n) << c.name;
        EXPECT_EQ(floats, c.floats) << c.name;
    }
}

TEST_F(WaveFileTest, ShortReadsPeaksAndChannelMask)
{
    // Stereo 16-bit, 6 frames: left rises, right falls.
    Bytes data;
    for (int i = 0; i < 6; ++i) {
        // The cast to uint32_t sign-extends negative samples, and LE16 stores the low 16 bits,
        // which are the two's complement sample.
        LE16(data, uint32_t(int16_t(i * 1000)));
        LE16(data, uint32_t(int16_t(-i * 2000)));
    }
    CWaveFile f(Put(Wav(1, 2, 16, data)), "rb");
    ASSERT_TRUE(f.IsOk());
    CWave& w = *f.GetWave();
    // From frame 2 of 6 there are 4 frames left, though 10 are asked for in the calls below.
    w.SeekFrame(2);
    float left[10];
    // One byte per channel, nonzero to include it. The chosen channels are packed without gaps, so
    // left[3] is the left sample of frame 2 + 3 = 5, which is 5000.
    const uint8_t mask[2] = {1, 0};
    EXPECT_EQ(w.ReadFloatChannels(left, 10, mask), 4);
    EXPECT_FLOAT_EQ(left[0], 2000.0f / 32768);
    EXPECT_FLOAT_EQ(left[3], 5000.0f / 32768);
    EXPECT_EQ(w.ReadFloatChannels(left, 10, mask), 0);

    w.SeekFrame(0);
    // Two values per channel, first the minimum of each channel and then the maximum of each, not
    // min/max pairs. For stereo that is indices 0 and 1, then 2 and 3.
    float peaks[4];
    EXPECT_EQ(w.GetPeaks(peaks, 100), 6);
    EXPECT_EQ(peaks[0], 0.0f);                     // min left
    EXPECT_FLOAT_EQ(peaks[1], -10000.0f / 32768);  // min right
    EXPECT_FLOAT_EQ(peaks[2], 5000.0f / 32768);    // max left
    EXPECT_EQ(peaks[3], 0.0f);                     // max right
    // GetPeaks moves the position like a read does, so the caller has to seek back before reading
    // the same frames.
    EXPECT_EQ(w.TellFrame(), 6);

    w.SeekFrame(2);
    int16_t raw[20];
    EXPECT_EQ(w.ReadFrames(raw, 10), 4);
    EXPECT_EQ(raw[0], 2000);
    EXPECT_EQ(w.ReadFrames(raw, 10), 0);
}

TEST_F(WaveFileTest, PeaksIncludeAShortLastBlock)
{
    // 32768 + 5 mono frames; the loudest samples lie in the last, short block.
    Bytes data(2 * (32768 + 5), 0);
    data[2 * 32770] = 0x00;
    data[2 * 32770 + 1] = 0x40;  // 16384
    data[2 * 32772] = 0x00;
    data[2 * 32772 + 1] = 0xC0;  // -16384
    CWaveFile f(Put(Wav(1, 1, 16, data)), "rb");
    ASSERT_TRUE(f.IsOk());
    float peaks[2];
    EXPECT_EQ(f.GetWave()->GetPeaks(peaks, f.GetFrameCount()), 32773);
    EXPECT_EQ(peaks[0], -0.5f);
    EXPECT_EQ(peaks[1], 0.5f);
}

// Random integer samples of every width and 1 to 3 channels, longer than one read block and
// one peak block and not a whole number of either: the int32 reads equal the bytes decoded
// here, the float reads equal them scaled, and the peaks are those of the float reads.
TEST_F(WaveFileTest, LongReadsAndPeaksOfEveryIntegerWidth)
{
    constexpr int32_t kFrames = 40001;
    // A fixed seed makes the data the same in each run. It is not reset between the combinations,
    // so each of them gets other samples.
    uint32_t seed = 12345;
    for (const uint32_t bits : {8u, 16u, 24u, 32u})
        for (const uint32_t channels : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(channels) + " channels");
            const size_t width = bits / 8, count = size_t(kFrames) * channels;
            Bytes data(count * width);
            for (uint8_t& b : data) {
                seed = seed * 1664525u + 1013904223u;
                // The top byte is taken because the low bits of a generator modulo 2^32 repeat
                // after short cycles.
                b = uint8_t(seed >> 24);
            }
            std::vector<int32_t> expected(count);
            for (size_t i = 0; i < count; ++i) {
                uint32_t u = 0;
                for (size_t k = 0; k < width; ++k)
                    u |= uint32_t(data[i * width + k]) << (8 * k);
                // 8-bit samples are unsigned and lose their offset of 128. Wider ones are pushed
                // to the top of the word and shifted back with their sign: the 24-bit bytes FF FF
                // FF give 0xFFFFFF00 and then -1. At 32 bits both shifts are by 0.
                expected[i] = bits == 8 ? int32_t(u) - 128 : int32_t(u << (32 - bits)) >> (32 - bits);
            }
            CWaveFile f(Put(Wav(1, channels, bits, data)), "rb");
            ASSERT_TRUE(f.IsOk()) << f.GetErrorText();
            CWave& w = *f.GetWave();
            std::vector<int32_t> ints(count);
            EXPECT_EQ(w.ReadInt32(ints.data(), kFrames), kFrames);
            EXPECT_EQ(ints, expected);
            w.SeekFrame(0);
            std::vector<float> floats(count);
            EXPECT_EQ(w.ReadFloat(floats.data(), kFrames), kFrames);
            // Full scale is 2^(bits - 1), so 1 / 128 for 8 bits. The unsigned 1u matters at 32
            // bits, where 1 << 31 does not fit an int. The scale is a power of two and adds no
            // rounding of its own, which is why the floats below can be compared exactly.
            const float scale = 1.0f / float(1u << (bits - 1));
            std::vector<float> mins(channels, 0.0f), maxs(channels, 0.0f);
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(floats[i], float(expected[i]) * scale) << i;
                // i % channels is the channel, since the samples are interleaved. The limits start
                // at 0, so the expected minimum is at most 0 and the maximum at least 0.
                mins[i % channels] = std::min(mins[i % channels], floats[i]);
                maxs[i % channels] = std::max(maxs[i % channels], floats[i]);
            }
            w.SeekFrame(0);
            std::vector<float> peaks(2 * channels);
            // Ten frames more than the file holds are asked for, and the count returned has to be
            // the frames really scanned.
            EXPECT_EQ(w.GetPeaks(peaks.data(), kFrames + 10), kFrames);
            EXPECT_EQ(std::vector<float>(peaks.begin(), peaks.begin() + channels), mins);
            EXPECT_EQ(std::vector<float>(peaks.begin() + channels, peaks.end()), maxs);
        }
}

TEST_F(WaveFileTest, DataPastTheFileEndIsCut)
{
    // Declares 4000 bytes, holds 40: frames follow what the file holds.
    Bytes b = Form("RIFF", "WAVE", {Fmt(1, 2, 44100, 4, 16), Chunk("data", Bytes(40, 1), false, 4000)});
    CWaveFile f(Put(b), "rb");
    ASSERT_TRUE(f.IsOk());
    EXPECT_EQ(f.GetFrameCount(), 10);
    int32_t out[2 * 1000];
    EXPECT_EQ(f.GetWave()->ReadInt32(out, 1000), 10);
}

TEST_F(WaveFileTest, WritesEveryFormatAndReadsItBack)
{
    struct {
        int code, bytes;
    } formats[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {3, 4}, {3, 8}};
    for (auto fm : formats) {
        auto path = (m_dir / "w.wav").string();
        std::vector<uint8_t> frames(size_t(fm.bytes) * 2 * 3);
        // A byte pattern that wraps modulo 256. It need not form sensible floats, because
        // WriteFrames and ReadFrames are compared byte for byte without decoding.
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = uint8_t(i * 37 + 11);
        {
            CWaveFile w(path, 2, fm.bytes, 96000, fm.code);
            ASSERT_TRUE(w.IsOk());
            EXPECT_EQ(w.WriteFrames(frames.data(), 3), int64_t(frames.size()));
        }
        CWaveFile r(path, "rb");
        ASSERT_TRUE(r.IsOk()) << r.GetErrorText();
        EXPECT_EQ(r.GetWave()->GetFormat(), fm.code);
        EXPECT_EQ(r.GetWave()->GetBitsPerSample(), fm.bytes * 8);
        EXPECT_EQ(r.GetSampleRate(), 96000u);
        std::vector<uint8_t> back(frames.size());
        EXPECT_EQ(r.ReadFrames(back.data(), 3), 3);
        EXPECT_EQ(back, frames);
    }
}

TEST_F(WaveFileTest, CorruptHeadersNeverCrash)
{
    Bytes data;
    for (int i = 0; i < 12; ++i)
        LE16(data, uint32_t(i * 3000));
    Bytes good = Form("RIFF", "WAVE", {Fmt(1, 2, 44100, 4, 16), Chunk("LIST", {'I', 'N', 'F', 'O'}), Chunk("data", data)});
    std::vector<Bytes> inputs;
    // Each prefix of the good file, from zero bytes to one byte short, so the cut falls in each
    // header field and in the samples once.
    for (size_t n = 0; n < good.size(); ++n)
        inputs.emplace_back(good.begin(), good.begin() + long(n));
    // Huge sizes at every size field.
    for (size_t at : {4u, 16u, 40u, 52u}) {
        // The values lie on both sides of the signed 32-bit limit, where a size held in an int
        // would turn negative, with 0 and 1 as the small extremes.
        for (uint32_t v : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x7FFFFFF8u, 0u, 1u}) {
            Bytes b = good;
            b[at] = uint8_t(v);
            b[at + 1] = uint8_t(v >> 8);
            b[at + 2] = uint8_t(v >> 16);
            b[at + 3] = uint8_t(v >> 24);
            inputs.push_back(b);
        }
    }
    // Zero channels, block align 0 and odd formats.
    for (auto fmt : {Fmt(1, 0, 44100, 4, 16), Fmt(1, 2, 44100, 0, 16), Fmt(1, 2, 0, 4, 16), Fmt(3, 2, 44100, 4, 16),
                     Fmt(1, 65535, 44100, 65535, 8), Fmt(1, 3, 44100, 6, 16)})
        inputs.push_back(Form("RIFF", "WAVE", {fmt, Chunk("data", data)}));

    for (size_t i = 0; i < inputs.size(); ++i) {
        CWaveFile f(Put(inputs[i]), "rb");
        CWave* w = f.GetWave();
        if (!w)
            continue;
        // Header values can be 0 here, so the maximum with 1 keeps the buffers from being empty.
        // The buffers are sized from what the CWave reports, for 64 frames per read.
        const int channels = std::max(w->GetChannels(), 1);
        std::vector<float> buf(size_t(channels) * 64);
        std::vector<int32_t> ibuf(size_t(channels) * 64);
        std::vector<uint8_t> raw(size_t(std::max(w->GetBlockAlign(), 1)) * 64);
        std::vector<float> peaks(size_t(channels) * 2);
        std::vector<uint8_t> mask(size_t(channels), 1);
        int32_t frames = w->GetFrameCount();
        EXPECT_GE(frames, 0);
        // The good file has 24 bytes of samples, 6 frames of 4 bytes. A count derived from a huge
        // declared size would go far beyond 12.
        EXPECT_LE(frames, 12) << i;
        int guard = 0;
        // The guard ends the loop after 100 reads should the position ever fail to advance, so a
        // broken header cannot hang the test.
        while (w->ReadFloat(buf.data(), 64) > 0 && ++guard < 100) {
        }
        w->SeekFrame(0);
        w->ReadInt32(ibuf.data(), 64);
        w->SeekFrame(0);
        w->ReadFrames(raw.data(), 64);
        w->SeekFrame(0);
        w->ReadFloatChannels(buf.data(), 64, mask.data());
        w->SeekFrame(0);
        // Asks for about a million frames, far more than any input has, so the scan has to stop by
        // the file's own frame count.
        w->GetPeaks(peaks.data(), 1 << 20);
    }
}

}  // namespace

// 24-bit decoding at every length around the eight-sample steps, each source exactly as long
// as its samples (a read past it is a fault the sanitizer reports), every sample as the
// plain sign-extended integer times 2^-23.
TEST(SampleCodec, TwentyFourBitLengthsAroundTheVectorSteps)
{
    // The decoder is called directly, without a file, so the source buffer can end exactly at the
    // last sample.
    SSampleFormat format;
    format.channels = 1, format.bits = 24, format.bytesPerFrame = 3;
    uint32_t seed = 99;
    for (size_t n : {0u, 1u, 2u, 7u, 8u, 9u, 10u, 11u, 17u, 18u, 19u, 33u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> src(3 * n);
        for (uint8_t& b : src) {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
        // The bytes 00 00 80 form 0x800000. Shifted up by 8 and back with the sign this is
        // -8388608, and times 2^-23 exactly -1.0, the lower end of the range.
        if (n > 0)
            src[0] = 0x00, src[1] = 0x00, src[2] = 0x80;  // the most negative sample
        // One slot more than is decoded, holding -9. Decoded samples lie between -1 and 1, so a
        // write one past the end is sure to change it. With n = 0 this slot is the whole buffer.
        std::vector<float> dst(n + 1, -9.0f);
        DecodeFloat(format, src.data(), dst.data(), n);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t u = uint32_t(src[3 * i]) | uint32_t(src[3 * i + 1]) << 8 | uint32_t(src[3 * i + 2]) << 16;
            ASSERT_EQ(dst[i], float(int32_t(u << 8) >> 8) * (1.0f / 8388608.0f)) << i;
        }
        EXPECT_EQ(dst[n], -9.0f);
    }
}
