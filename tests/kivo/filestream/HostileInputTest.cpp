// Folders, pipes and sparse multi-gigabyte files through every file-stream reader: each
// answers at once with its own result code, never with a wrapped size or a large buffer.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/filestream/VSPFileInputStream.h"
#include "tests/kivo/filestream/FileStreamFixture.h"
#include "tests/support/HostileFiles.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

namespace {

// 4 << 20 is 4194304 bytes, far below the 3 and 4 GiB of the sparse files, so a buffer sized by
// the file's length would break the bound.
constexpr long long kFewMegabytes = 4 << 20;

// One way to open a file, with the header that makes a sparse file look like the format this
// reader takes, so that the open gets past the magic.
struct SReader {
    const char* name;
    Bytes header;  // first bytes of the sparse files
    std::function<int32_t(const wxString&, CMetaData&)> open;
    // Keyed by the name of the hostile file. The lookup uses at(), which throws for a name without
    // an entry, so no kind of file goes unchecked.
    std::map<std::string, int32_t> expected;
};

TEST(HostileInput, EveryFileStreamReader)
{
    const Bytes container = Fixture("v1_hello.bin");
    const Bytes package = Fixture("pkg_1104.vsp");
    const std::map<std::string, int32_t> tooLarge = {{"sparse 4 GiB", kResultFileTooLarge},
                                                     {"sparse 3 GiB", kResultFileTooLarge}};
    SReader readers[] = {
        {"open, plain", Bytes(64, 'x'),
         [](const wxString& p, CMetaData& m) {
             // Stays null when no stream is handed out, and deleting null does nothing.
             Kivo::Stream::IInput* raw = nullptr;
             const int32_t r = OpenFileInputStream(p, &raw, m, nullptr, false);
             delete raw;
             return r;
         },
         {{"directory", kResultStreamError}, {"fifo without writer", kResultStreamError}}},
        {"open, container", container,
         [](const wxString& p, CMetaData& m) {
             Kivo::Stream::IInput* raw = nullptr;
             const int32_t r = OpenFileInputStream(p, &raw, m, nullptr, false);
             delete raw;
             return r;
         },
         {{"directory", kResultStreamError}, {"fifo without writer", kResultStreamError}}},
        {"container", container,
         [](const wxString& p, CMetaData& m) { return DUZOFileInputStream(p, &m, false).GetStatus(); },
         {{"directory", kResultFileError}, {"fifo without writer", kResultFileError}}},
        {"package", package,
         [](const wxString& p, CMetaData& m) { return CVSPFileInputStream(p, &m, false).GetStatus(); },
         {{"directory", kResultError}, {"fifo without writer", kResultError}}},
    };
    for (auto& reader : readers) {
        // Both sparse sizes have the same result in each reader, so they are added here; the
        // results for directory and pipe differ by reader.
        reader.expected.insert(tooLarge.begin(), tooLarge.end());
        VaskTest::CHostileFiles files(reader.header, {}, ".bin");
        for (const auto& f : files.All()) {
            // A new one for each file, so the bound applies to a single open.
            VaskTest::CLargestAllocation largest;
            CMetaData meta;
            EXPECT_EQ(reader.open(wxString::FromUTF8(f.path.string()), meta), reader.expected.at(f.name))
                << reader.name << ", " << f.name;
            EXPECT_LT(largest.Bytes(), kFewMegabytes) << reader.name << ", " << f.name;
        }
    }
}

TEST(HostileInput, SmallContainerTakesASmallChecksumBuffer)
{
    VaskTest::CScratchDir dir;
    const wxString path = Put(dir, "hello.bin", Fixture("v1_hello.bin"));
    VaskTest::CLargestAllocation largest;
    CMetaData meta;
    EXPECT_EQ(DUZOFileInputStream(path, &meta, false).GetStatus(), kResultOk);
    // 64 << 10 is 65536 bytes. The payload is 17 bytes, so the checksum buffer has to follow the
    // payload's size and not be one big fixed block.
    EXPECT_LT(largest.Bytes(), 64 << 10);
}

}  // namespace
