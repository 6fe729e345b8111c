/*
 * Checks OpenFileInputStream, which looks at a file's first bytes, picks a container, package or
 * plain stream and fills in the metadata. If the file cannot be opened or is too large, the stream
 * pointer and the metadata stay as they were; if a container is recognised but bad, the caller
 * gets an error and a stream as well. A converter may then replace bank and location. The helpers
 * wrap this so that a test can look at the result, the stream and what the converter was given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

#include "FileStreamFixture.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "tumo/ByteOrder.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

namespace {

// Notes its arguments and offers shifted numbers: bank plus 1000, location plus 2000. The offer is
// made even when answer is 1, which declines, so a caller that ignored the return value would show
// 66535 for bank 65535.
class CRecordingConvert : public IConvert {
public:
    int32_t Convert(const CTag& type, int32_t kind, int32_t category, int32_t bank, int32_t location,
                    int32_t* nb, int32_t* nl) override
    {
        seenType = type;
        seenKind = kind;
        seenCategory = category;
        seenBank = bank;
        seenLocation = location;
        *nb = bank + 1000;
        *nl = location + 2000;
        return answer;
    }
    int32_t answer = 0;
    CTag seenType;
    // -9 means Convert was not called; -1 would not do, as it is a real value for category and
    // location.
    int32_t seenKind = -9, seenCategory = -9, seenBank = -9, seenLocation = -9;
};

// Result and stream travel together because a nonzero result can still come with a stream.
struct SOpened {
    int32_t result;
    std::unique_ptr<Kivo::Stream::IInput> stream;
};

// Owns whatever stream is handed out; raw stays null if there is none. The metadata has to outlive
// the returned stream, which may be its lazy CRC source and removes itself on destruction.
SOpened Open(const wxString& path, CMetaData& meta, IConvert* conv, bool skip = false)
{
    Kivo::Stream::IInput* raw = nullptr;
    const int32_t r = OpenFileInputStream(path, &raw, meta, conv, skip);
    return {r, std::unique_ptr<Kivo::Stream::IInput>(raw)};
}

// Needs a stream: the reference cast has no null result and throws std::bad_cast if the stream has
// another base.
int32_t KindOf(const SOpened& o)
{
    return dynamic_cast<CVaskFileInputStreamBase&>(*o.stream).GetStreamKind();
}

wxString FixturePath(const char* name)
{
    return wxString((VaskTest::DataDir() / name).string());
}

}  // namespace

TEST(OpenFileInputStream, ChoosesTheStreamByContent)
{
    VaskTest::CScratchDir dir;
    // Extensions do not decide here: an empty file named .vsmp is plain, while a container or
    // package is known by its first bytes.
    const struct {
        wxString path;
        int32_t kind;
    } cases[] = {
        {FixturePath("v0_abc.bin"), kStreamContainer},
        {FixturePath("v1_empty.bin"), kStreamContainer},
        {FixturePath("pkg_1104.vsp"), kStreamPackage},
        {Put(dir, "notes.txt", Bytes(10, 'x')), kStreamPlain},
        {Put(dir, "empty.vsmp", Bytes()), kStreamPlain},
    };
    for (const auto& c : cases) {
        CMetaData meta;
        const SOpened o = Open(c.path, meta, nullptr);
        EXPECT_EQ(0, o.result) << c.path;
        ASSERT_TRUE(o.stream) << c.path;
        EXPECT_EQ(c.kind, KindOf(o)) << c.path;
    }
    CMetaData meta;
    // The comma makes the open run before GetType reads what it filled in. A plain file takes its
    // type from the extension.
    EXPECT_EQ(CTag("txt"), (Open(cases[3].path, meta, nullptr), meta.GetType()));
}

TEST(OpenFileInputStream, MissingFileHandsOutNoStream)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    // An address that is not null and is never dereferenced, so a write of either null or a stream
    // would show.
    Kivo::Stream::IInput* untouched = reinterpret_cast<Kivo::Stream::IInput*>(0x1);
    EXPECT_EQ(kResultStreamError,
              OpenFileInputStream(wxString((dir / "none.bin").string()), &untouched, meta, nullptr, false));
    EXPECT_EQ(reinterpret_cast<Kivo::Stream::IInput*>(0x1), untouched);
}

TEST(OpenFileInputStream, ContainerErrorsComeWithTheStream)
{
    VaskTest::CScratchDir dir;
    Bytes v2 = Fixture("v0_abc.bin");
    // Version 2 at offset 4 is unsupported, but the size is tested first: cut to 10 bytes, the
    // same content is reported as too small.
    Tumo::WriteLE32(v2.data() + 4, 2);
    // 30 bytes pass the 26 of version 0 but not the 44-byte header of version 1.
    Bytes shortV1 = Prefix(Fixture("v1_hello.bin"), 30);
    const struct {
        const char* name;
        Bytes bytes;
        int32_t result;
    } cases[] = {
        {"v2.bin", v2, kResultUnsupportedVersion},
        // A truncated container is reported, not passed off as a plain file.
        {"short.bin", shortV1, kResultFileTooSmall},
        {"tiny.bin", Prefix(v2, 10), kResultFileTooSmall},
    };
    for (const auto& c : cases) {
        CRecordingConvert conv;
        CMetaData meta;
        const SOpened o = Open(Put(dir, c.name, c.bytes), meta, &conv);
        EXPECT_EQ(c.result, o.result) << c.name;
        ASSERT_TRUE(o.stream) << c.name;
        EXPECT_EQ(kStreamContainer, KindOf(o)) << c.name;
        EXPECT_EQ(-9, conv.seenKind) << c.name;  // no conversion after a failure
    }
}

TEST(OpenFileInputStream, PackageInsideAContainer)
{
    // Header version -1: the version comes from the package; bank from its bank byte.
    CMetaData meta;
    const SOpened a = Open(FixturePath("vsp_in_v1.bin"), meta, nullptr);
    EXPECT_EQ(0, a.result);
    EXPECT_EQ(530, meta.GetVersion());
    EXPECT_EQ(9, meta.GetBank());
    EXPECT_EQ(2, meta.GetLocation());
    // Header version 300 is kept.
    CMetaData vpno;
    const SOpened b = Open(FixturePath("vpno_in_v0.bin"), vpno, nullptr);
    EXPECT_EQ(0, b.result);
    EXPECT_EQ(300, vpno.GetVersion());
    EXPECT_EQ(9, vpno.GetBank());
}

TEST(OpenFileInputStream, ContainerTypedVpnoWithoutPackage)
{
    VaskTest::CScratchDir dir;
    Bytes b = Fixture("v0_empty.bin");  // typed "vpno", empty payload
    CRecordingConvert conv;
    CMetaData meta;
    const SOpened o = Open(FixturePath("v0_empty.bin"), meta, &conv);
    // The empty payload holds no package despite the type, so there is an error; yet unlike a bad
    // container header this still goes through conversion, and bank 0 becomes 1000.
    EXPECT_EQ(kResultTagError, o.result);
    ASSERT_TRUE(o.stream);
    EXPECT_EQ(0, meta.GetVersion());
    EXPECT_EQ(kStreamContainer, conv.seenKind);  // conversion still applied
    EXPECT_EQ(1000, meta.GetBank());
}

TEST(OpenFileInputStream, ConverterSeesKindAndMayDecline)
{
    CRecordingConvert conv;
    CMetaData meta;
    const SOpened o = Open(FixturePath("pkg_1104.vsp"), meta, &conv);
    EXPECT_EQ(0, o.result);
    EXPECT_EQ(kStreamPackage, conv.seenKind);
    EXPECT_EQ(CTag("vsp"), conv.seenType);
    EXPECT_EQ(9, conv.seenBank);
    EXPECT_EQ(4, conv.seenLocation);
    EXPECT_EQ(-1, conv.seenCategory);
    EXPECT_EQ(1009, meta.GetBank());
    EXPECT_EQ(2004, meta.GetLocation());

    CRecordingConvert declining;
    declining.answer = 1;
    CMetaData kept;
    const SOpened p = Open(FixturePath("v1_hello.bin"), kept, &declining);
    EXPECT_EQ(kStreamContainer, declining.seenKind);
    EXPECT_EQ(65535, kept.GetBank());
    EXPECT_EQ(-1, kept.GetLocation());

    CMetaData plain;
    const SOpened q = Open(FixturePath("v1_hello.bin"), plain, IConvert::GetDefault());
    EXPECT_EQ(65535, plain.GetBank());
    EXPECT_EQ(-1, plain.GetLocation());
}

TEST(OpenFileInputStream, SkipChecksumOpensABrokenContainer)
{
    VaskTest::CScratchDir dir;
    Bytes b = Fixture("v1_hello.bin");
    // In version 1 the last byte is payload, so the CRC kept in the header no longer matches.
    b.back() ^= 0x55;
    const wxString path = Put(dir, "b.bin", b);
    CMetaData m1, m2;
    EXPECT_EQ(kResultChecksumError, Open(path, m1, nullptr, false).result);
    EXPECT_EQ(0, Open(path, m2, nullptr, true).result);
}

TEST(OpenFileInputStream, TruncatedContainersAreNeverPassedOffAsGood)
{
    VaskTest::CScratchDir dir;
    for (const char* name : {"v0_abc.bin", "v1_hello.bin", "vsp_in_v1.bin"}) {
        const Bytes full = Fixture(name);
        // Starts at 4, the length of the magic, from where a file is taken for a container however
        // short it is.
        for (size_t n = 4; n <= 60 && n < full.size(); ++n) {
            for (bool skip : {false, true}) {
                CMetaData meta;
                const SOpened o = Open(Put(dir, "t.bin", Prefix(full, n)), meta, nullptr, skip);
                ASSERT_TRUE(o.stream) << name << " " << n;
                EXPECT_EQ(kStreamContainer, KindOf(o)) << name << " " << n;
                // With skip a file holding its whole header opens unverified;
                // a version-0 file is then verified when its CRC is asked for.
                const bool wholeHeader = n >= (full[4] == 1 ? 44u : 26u);
                if (!(skip && wholeHeader)) {
                    EXPECT_NE(0, o.result) << name << " " << n;
                } else if (full[4] == 0) {
                    // The stream is still open here, as o lives to the end of the loop body;
                    // GetCRC has it compute and compare. For version 1 with skip the result is
                    // left open.
                    EXPECT_EQ(0xFFFFFFFFu, meta.GetCRC()) << name << " " << n;
                }
            }
        }
    }
}

TEST(OpenFileInputStream, UnopenableFilesLeaveStreamAndMetadataAlone)
{
    VaskTest::CScratchDir dir;
    const wxString file = Put(dir, "file.bin", Fixture("v1_hello.bin"));
    std::filesystem::create_symlink(dir / "gone.bin", dir / "dangling.bin");
    // Opening a pipe for reading normally waits for a writer. None comes here, so a reader that
    // waited would hang the test.
    ASSERT_EQ(0, ::mkfifo((dir / "pipe.bin").c_str(), 0600));
    const wxString locked = Put(dir, "locked.bin", Fixture("v1_hello.bin"));
    ::chmod(locked.fn_str(), 0);
    const wxString large = Put(dir, "large.vsmp", Bytes(16, 'x'));
    std::filesystem::resize_file(dir / "large.vsmp", 3ull << 30);  // sparse
    const struct {
        wxString path;
        int32_t result;
    } cases[] = {
        {wxString((dir / "none.bin").string()), kResultStreamError},
        {wxString(dir.Path().string()), kResultStreamError},
        {file + "/inside.bin", kResultStreamError},
        {wxString((dir / "dangling.bin").string()), kResultStreamError},
        {wxString((dir / "pipe.bin").string()), kResultStreamError},
        // Root reads it anyway.
        {locked, ::geteuid() == 0 ? kResultOk : kResultStreamError},
        {large, kResultFileTooLarge},
    };
    for (const auto& c : cases) {
        CMetaData meta;
        // A mark that differs from the default -1, so a change to the size shows.
        meta.SetSize(5);
        Kivo::Stream::IInput* untouched = reinterpret_cast<Kivo::Stream::IInput*>(0x1);
        const int32_t r = OpenFileInputStream(c.path, &untouched, meta, nullptr, false);
        EXPECT_EQ(c.result, r) << c.path;
        // Only the locked file, when run as root, gets here; its pointer is a real stream, while
        // deleting the 0x1 of the others would be undefined.
        if (r == kResultOk) {
            delete untouched;
            continue;
        }
        EXPECT_EQ(reinterpret_cast<Kivo::Stream::IInput*>(0x1), untouched) << c.path;
        EXPECT_EQ(5, meta.GetSize()) << c.path;
    }
}

TEST(OpenFileInputStream, StreamReadsFromTheStartAfterTheProbe)
{
    VaskTest::CScratchDir dir;
    const Bytes v1 = Fixture("v1_hello.bin");
    const Bytes v0 = Fixture("v0_abc.bin");
    Bytes fakePackage(30, 0x11);  // magic, but a type word no package has
    std::copy_n("OVSP", 4, fakePackage.begin());
    Bytes large(40000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<unsigned char>(i * 13);
    // A plain or package stream gives the whole file. Containers give the payload only: from byte
    // 44 to the end in version 1, from byte 24 up to the 2-byte trailer in version 0.
    const struct {
        const char* name;
        Bytes bytes;
        Bytes expected;
    } cases[] = {
        // Shorter than any header: the probe ran into the end of the file.
        {"short.txt", Bytes{'a', 'b', 'c'}, Bytes{'a', 'b', 'c'}},
        {"fake.vsp", fakePackage, fakePackage},
        {"large.raw", large, large},
        {"v1.bin", v1, Bytes(v1.begin() + 44, v1.end())},
        {"v0.bin", v0, Bytes(v0.begin() + 24, v0.end() - 2)},
        {"pkg.vsp", Fixture("pkg_1104.vsp"), Fixture("pkg_1104.vsp")},
    };
    for (const auto& c : cases) {
        CMetaData meta;
        const SOpened o = Open(Put(dir, c.name, c.bytes), meta, nullptr);
        ASSERT_EQ(0, o.result) << c.name;
        EXPECT_EQ(0, o.stream->Tell()) << c.name;
        Bytes got(c.expected.size() + 10, 0);
        const uint64_t n = o.stream->Read(got.data(), got.size()).LastRead();
        got.resize(static_cast<size_t>(n));
        EXPECT_EQ(c.expected, got) << c.name;
    }
}

TEST(OpenFileInputStream, TimeAndNameAsTheToolkitReadsThem)
{
    VaskTest::CScratchDir dir;
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"Plain.take.vsmp", Bytes(10, 'x')},
        {"Container.bin", Fixture("v0_abc.bin")},
        {"Package.vsp", Fixture("pkg_1104.vsp")},
        {".hidden", Bytes(3, 'y')},
    };
    // Whole seconds with a fraction; -1 is the toolkit's unset time.
    for (const int64_t seconds : {int64_t(1700000123), int64_t(-1), int64_t(-7), int64_t(0)}) {
        for (const auto& f : files) {
            const wxString path = Put(dir, f.name, f.bytes);
            // Access and modification time. The fraction has to be dropped: 1700000123.987654321 s
            // is expected as 1700000123000 ms.
            timespec times[2] = {{static_cast<time_t>(seconds), 987654321}, {static_cast<time_t>(seconds), 987654321}};
            ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.fn_str(), times, 0));
            wxDateTime expected;
            ASSERT_TRUE(wxFileName(path).GetTimes(nullptr, &expected, nullptr));
            CMetaData meta;
            const SOpened o = Open(path, meta, nullptr);
            ASSERT_EQ(0, o.result) << f.name;
            // wxDateTime is invalid for -1, which maps to kTimeUnset; -7 is valid and gives -7000.
            EXPECT_EQ(expected.IsValid() ? expected.GetValue().GetValue() : kTimeUnset, meta.GetTime())
                << f.name << " " << seconds;
            // Only the last extension goes, giving Plain.take, and .hidden keeps its whole name as
            // it has no extension.
            EXPECT_EQ(wxFileName(path).GetName(), meta.GetName()) << f.name;
        }
    }
}
