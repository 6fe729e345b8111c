/*
 * Checks that input files are examined before use: they must exist, be regular, be readable and
 * stay within a size bound given by the caller. One table drives the look (CheckInputFile), the
 * open (OpenInputFile) and the complete read (ReadInputFile) over the same paths, so the three are
 * held to consistent answers. Permission errors are injected through the Walk::IOpenFaults
 * service. A second test feeds in special and oversized files and watches memory use as well.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "kivo/app/Services.h"
#include "kivo/filesystem/FolderWalk.h"
#include "kivo/filesystem/InputFile.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"

using namespace Kivo::FileSystem;

namespace {

// Decodes the path as UTF-8, whatever the locale's encoding is.
wxString Path(const std::filesystem::path& p)
{
    return wxString::FromUTF8(p.string());
}

// A folder the user may not read and a file the user may not read, as the system refuses them.
class CRefusedPaths : public Walk::IOpenFaults {
public:
    // Permission bits would not stop a test run by root; these answers do not depend on the user.
    CRefusedPaths(std::string folder, std::string file) : m_folder(std::move(folder)), m_file(std::move(file)) {}
    // Returns an errno value, or 0 to let the open go ahead. The match is on the exact string, so
    // the paths must be spelled as the library passes them.
    int FolderOpenError(const std::string& folder) const override { return folder == m_folder ? EACCES : 0; }
    int FileOpenError(const std::string& file) const override { return file == m_file ? EACCES : 0; }

private:
    std::string m_folder;
    std::string m_file;
};

TEST(InputFile, ChecksAndReadsRegularFilesWithinTheBound)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteBytes(dir / "a.bin", {1, 2, 3, 4, 5});
    VaskTest::WriteBytes(dir / "empty.bin", {});
    std::filesystem::create_directories(dir / "locked");
    VaskTest::WriteBytes(dir / "locked" / "b.bin", {1});
    VaskTest::WriteBytes(dir / "unreadable.bin", {1});
    // A folder the user may not read: its files are refused with the system's reason, not
    // missing. A file the user may not read is seen, and refused with that reason at its open.
    CRefusedPaths refused((dir / "locked").string(), (dir / "unreadable.bin").string());
    // Declared after refused, so it is destroyed first and the service does not outlive the object
    // it refers to.
    Kivo::TScopedService<Walk::IOpenFaults> guard(refused);
    // The bound is inclusive: the five bytes of a.bin pass at 5 and are refused at 4, and an empty
    // file passes at 0. The two results differ only for unreadable.bin, whose refusal shows at the
    // open.
    struct {
        const char* name;
        uint64_t bound;
        EInputFile result;  // of the look
        EInputFile opened;  // of the open
        const char* text;   // why the open or the read failed
    } cases[] = {
        {"a.bin", 5, EInputFile::kOk, EInputFile::kOk, ""},
        {"a.bin", 4, EInputFile::kTooLarge, EInputFile::kTooLarge, "File too large: 5 bytes (at most 4)"},
        {"empty.bin", 0, EInputFile::kOk, EInputFile::kOk, ""},
        {"missing.bin", 100, EInputFile::kMissing, EInputFile::kMissing, "No such file"},
        {"a.bin/below.bin", 100, EInputFile::kMissing, EInputFile::kMissing, "No such file"},
        {"locked/b.bin", 100, EInputFile::kRefused, EInputFile::kRefused, std::strerror(EACCES)},
        {"unreadable.bin", 100, EInputFile::kOk, EInputFile::kRefused, std::strerror(EACCES)},
    };
    for (const auto& c : cases) {
        const SInputFile check = CheckInputFile(Path(dir / c.name), c.bound);
        EXPECT_EQ(check.result, c.result) << c.name;
        // The text belongs to the open. Where the look succeeds and the open does not, the look
        // has no such reason to describe.
        if (c.result == c.opened) {
            EXPECT_EQ(DescribeInputFile(check, c.bound), c.text) << c.name;
        }
        FILE* file = nullptr;
        const SInputFile open = OpenInputFile(Path(dir / c.name), c.bound, file);
        EXPECT_EQ(open.result, c.opened) << c.name;
        // A stream is handed over only on success, and the caller then has to close it.
        EXPECT_EQ(file != nullptr, c.opened == EInputFile::kOk) << c.name;
        if (file)
            std::fclose(file);
        // One stale byte, so that a failed read is seen to empty the vector and not just to leave
        // it alone.
        std::vector<uint8_t> bytes{9};
        wxString error;
        EXPECT_EQ(ReadInputFile(Path(dir / c.name), c.bound, bytes, error), c.opened == EInputFile::kOk) << c.name;
        EXPECT_EQ(error, c.text) << c.name;
        EXPECT_EQ(bytes.size(), c.opened == EInputFile::kOk ? check.size : 0u) << c.name;
    }
    std::vector<uint8_t> bytes;
    wxString error;
    ASSERT_TRUE(ReadInputFile(Path(dir / "a.bin"), 5, bytes, error));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(InputFile, HostileInputsAreRefusedBeforeOpening)
{
    VaskTest::CHostileFiles files({'R', 'I', 'F', 'F'}, {}, ".bin");
    // 2^31 = 2147483648 bytes, below both sparse files.
    const uint64_t bound = uint64_t(1) << 31;
    // The fifo must be refused by its type: opening one for reading with no writer would block the
    // test.
    const std::map<std::string, std::string> expected = {
        {"directory", "Not a regular file"},
        {"fifo without writer", "Not a regular file"},
        {"sparse 4 GiB", "File too large: 4294967296 bytes (at most 2147483648)"},
        {"sparse 3 GiB", "File too large: 3221225472 bytes (at most 2147483648)"},
    };
    for (const auto& f : files.All()) {
        VaskTest::CLargestAllocation largest;
        std::vector<uint8_t> bytes;
        wxString error;
        EXPECT_FALSE(ReadInputFile(Path(f.path), bound, bytes, error)) << f.name;
        // at() throws for a name that is not in the map, so a new kind of file needs its own entry
        // above.
        EXPECT_EQ(error, expected.at(f.name)) << f.name;
        // Under 1 MiB, which shows that no buffer of the file's claimed size was requested before
        // the refusal.
        EXPECT_LT(largest.Bytes(), 1 << 20) << f.name;
    }
}

}  // namespace
