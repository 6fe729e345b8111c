// Folders, pipes, sparse multi-gigabyte files and a lying count through the project file
// reader and the other readers of outside files in the model.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "project/AudioFileProbe.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/MediaCompare.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestSupport.h"

namespace {

// Feeds a directory, a pipe, huge sparse files and a file with a false count to the project
// reader, the sample rate probe and the file comparison. Each must fail in the expected way while
// its largest single allocation stays under 4 MiB, so a claimed size is never enough to reserve
// memory.
constexpr long long kFewMegabytes = 4 << 20;

std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(HostileInput, ProjectFileReader)
{
    const std::string text = VaskTest::ReadText(VaskTest::DataDir() / "v27.vsmpproj");
    std::string lying = text;
    const std::string count = "m_zones.size = 1";
    // Without this check a changed data file would make the replace below throw, as find would
    // return npos.
    ASSERT_NE(lying.find(count), std::string::npos);
    lying.replace(lying.find(count), count.size(), "m_zones.size = 4294967295");
    VaskTest::CHostileFiles files(Bytes(text.substr(0, 200)), Bytes(lying), ".vsmpproj");
    // Sizes are checked against a limit of 64 MiB. A 4 GiB length would wrap to 0 in 32 bits, so
    // the full number in the message shows that it was not cut. The false count opens normally and
    // fails only in parsing, hence its empty open error.
    const std::map<std::string, std::pair<int, std::string>> expected = {
        {"directory", {Project::kFileOpenError, "Not a regular file"}},
        {"fifo without writer", {Project::kFileOpenError, "Not a regular file"}},
        {"sparse 4 GiB", {Project::kFileOpenError, "File too large: 4294967296 bytes (at most 67108864)"}},
        {"sparse 3 GiB", {Project::kFileOpenError, "File too large: 3221225472 bytes (at most 67108864)"}},
        {"size field 0xFFFFFFFF", {Project::kFileParseError, ""}},
    };
    for (const auto& f : files.All()) {
        const wxString path = wxString::FromUTF8(f.path.string());
        // Created before the reader, so both the direct open and the full read count towards the
        // limit.
        VaskTest::CLargestAllocation largest;
        Project::CFileReader reader(path);
        const int opened = reader.OpenForRead();
        EXPECT_EQ(reader.GetOpenError(), expected.at(f.name).second) << f.name;
        Project::CProject project;
        const int rc = Project::ReadProjectFile(path, project);
        EXPECT_EQ(rc, expected.at(f.name).first) << f.name;
        if (opened != Project::kFileOk) {
            EXPECT_EQ(opened, rc) << f.name;
        }
        EXPECT_LT(largest.Bytes(), kFewMegabytes) << f.name;
    }
}

TEST(HostileInput, MediaProbeAndCompare)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteBytes(dir / "same.wav", {1, 2, 3});
    const wxString same = wxString::FromUTF8((dir / "same.wav").string());
    VaskTest::CHostileFiles files(Bytes("RIFF"), {}, ".wav");
    for (const auto& f : files.All()) {
        const wxString path = wxString::FromUTF8(f.path.string());
        VaskTest::CLargestAllocation largest;
        int32_t rate = -7;
        EXPECT_FALSE(Project::CHeaderProbe().ProbeSampleRate(path, rate)) << f.name;
        EXPECT_FALSE(Project::SameFileContents(path, same)) << f.name;
        EXPECT_LT(largest.Bytes(), kFewMegabytes) << f.name;
    }
}

}  // namespace
