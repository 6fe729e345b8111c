// Every project file the tests hold, of every version, read and written back: the result is
// kept under data/readback/ and must stay the same byte for byte whichever way the file is
// read (from its file, from memory, with CR LF line ends taking the general line reading).

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "tests/support/TestSupport.h"

using namespace Project;
namespace fs = std::filesystem;

namespace {

// The project files of the project, audio and tool tests.
std::vector<fs::path> ProjectFiles()
{
    const fs::path tests = ProjectTest::DataDir().parent_path().parent_path();
    std::vector<fs::path> files;
    for (const char* dir : {"project/data", "audio/data", "tools/data"}) {
        for (const auto& entry : fs::directory_iterator(tests / dir)) {
            if (entry.path().extension() == ".vsmpproj") {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string WrittenBack(CProject& project, const fs::path& path)
{
    EXPECT_EQ(WriteProjectFile(path.string(), project), kFileOk);
    return VaskTest::ReadText(path);
}

class ReadBackTest : public ::testing::Test {
protected:
    VaskTest::CScratchDir m_dir;
    ProjectTest::CCwdGuard m_cwd{m_dir.Path()};
    ProjectTest::CClockGuard m_clock;
};

TEST_F(ReadBackTest, EveryTestProjectWritesBackAsBefore)
{
    const std::vector<fs::path> files = ProjectFiles();
    ASSERT_GE(files.size(), 13u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = VaskTest::ReadText(file);
        std::string crlf;  // every line the general way
        for (char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        // Read from beside the output, so that media paths come back as they were.
        const fs::path in = m_dir / "in.vsmpproj";
        fs::copy_file(file, in, fs::copy_options::overwrite_existing);
        CProject fromFile;
        ASSERT_EQ(ReadProjectFile(in.string(), fromFile), kFileOk);
        const std::string written = WrittenBack(fromFile, m_dir / "out.vsmpproj");
        EXPECT_EQ(VaskTest::CompareGolden("readback/" + file.filename().string(), written), "");

        for (const std::string* bytes : {&text, static_cast<const std::string*>(&crlf)}) {
            CFileReader reader("memory");
            reader.OpenFromBytes(bytes->data(), bytes->size());
            CProject fromMemory;
            ASSERT_EQ(fromMemory.Read(reader), kFileOk);
            EXPECT_EQ(WrittenBack(fromMemory, m_dir / "mem.vsmpproj"), written) << (bytes == &crlf ? "CR LF" : "LF");
        }
    }
}

}  // namespace
