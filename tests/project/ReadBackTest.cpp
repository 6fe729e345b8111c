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
#include "project/MediaFile.h"
#include "project/ParamTables.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Stroke.h"
#include "project/Zone.h"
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

// A project of several steps of the file reader (it reads in steps of 128 KiB): 24 zones of
// 10 strokes, one media file each, with numbers that change from stroke to stroke.
std::string LargeProjectText(const fs::path& path)
{
    CProject project;
    for (int key = 40; key < 64; ++key) {
        CZone* zone = project.InsertZone(std::make_unique<CZone>(key));
        zone->SetId(project.NextZoneId());
        zone->SetParam(kZoneIsEnabled, CParamValue::Flag(true));
        for (int s = 0; s < 10; ++s) {
            const wxString file = wxString::Format("/media/samples/Key%03d/Layer%02d.wav", key, s);
            CMediaFile* media = project.InsertMediaFile(std::make_unique<CMediaFile>(file, 44100));
            media->SetId(project.NextMediaFileId());
            CStroke* stroke = zone->AddStroke(std::make_unique<CStroke>(project.NextStrokeId()));
            stroke->SetParamRaw(kStrokeFileID, CParamValue::Int(media->GetId()));
            stroke->SetParamRaw(kStrokeStrength, CParamValue::Int(s * 8));
            stroke->SetParamRaw(kStrokeEnd, CParamValue::Real(96000.5 + key * 10 + s));
            project.NoteStrokeStrength(s * 8);
        }
    }
    project.UpdateZones();
    return WrittenBack(project, path);
}

// A large file gives what the same bytes give from memory, wherever the reader's steps cut its
// lines: shifted by an indent of the first line, with an indent longer than a step, and cut
// short.
TEST_F(ReadBackTest, LargeFilesReadAsFromMemory)
{
    const std::string text = LargeProjectText(m_dir / "large.vsmpproj");
    ASSERT_GT(text.size(), 3 * size_t{128 * 1024});
    CProject plain;
    {
        CFileReader reader("memory");
        reader.OpenFromBytes(text.data(), text.size());
        ASSERT_EQ(plain.Read(reader), kFileOk);
    }
    const std::string expected = WrittenBack(plain, m_dir / "expected.vsmpproj");
    const size_t middle = text.find("common_zone {", text.size() / 2);
    std::vector<std::string> variants;
    for (size_t shift : {1, 7, 47, 48, 200, 255, 256, 257, 4095, 65537}) {
        variants.push_back(std::string(shift, ' ') + text);
    }
    variants.push_back(text.substr(0, middle) + std::string(300 * 1024, ' ') + text.substr(middle));
    for (const std::string& bytes : variants) {
        SCOPED_TRACE(bytes.size());
        const fs::path in = m_dir / "in.vsmpproj";
        VaskTest::WriteText(in, bytes);
        CProject fromFile;
        ASSERT_EQ(ReadProjectFile(in.string(), fromFile), kFileOk);
        EXPECT_EQ(WrittenBack(fromFile, m_dir / "out.vsmpproj"), expected);
    }
    // Cut anywhere, the file fails as the same bytes in memory fail.
    for (size_t cut : {text.size() / 3, middle, text.size() - 2}) {
        SCOPED_TRACE(cut);
        const fs::path in = m_dir / "cut.vsmpproj";
        VaskTest::WriteText(in, text.substr(0, cut));
        CProject fromFile, fromMemory;
        CFileReader reader("memory");
        reader.OpenFromBytes(text.data(), cut);
        const int rc = fromMemory.Read(reader);
        EXPECT_NE(rc, kFileOk);
        EXPECT_EQ(ReadProjectFile(in.string(), fromFile), rc);
    }
}

}  // namespace
