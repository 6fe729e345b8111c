// Writing through a temporary file: a failed write or close leaves the old file intact.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "project/FileWriter.h"
#include "tests/support/TestSupport.h"

using namespace Project;
namespace fs = std::filesystem;

namespace {

// Lowers the file size limit of the process for the life of the object; writes past it fail
// with EFBIG instead of raising SIGXFSZ.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
};

std::vector<std::string> SortedNames(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t FileCount(const fs::path& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

// A scratch folder holding one project file with old content.
class FileWriter : public ::testing::Test {
protected:
    void SetUp() override { VaskTest::WriteText(m_target, m_old); }
    // The target still holds its old content and no temporary file is left beside it.
    void ExpectKept()
    {
        EXPECT_EQ(VaskTest::ReadText(m_target), m_old);
        EXPECT_EQ(FileCount(m_dir.Path()), 1u);
    }

    VaskTest::CScratchDir m_dir;
    fs::path m_target = m_dir / "p.vsmpproj";
    std::string m_old = "old content\n";
};

TEST_F(FileWriter, WritesIndentedLinesAndReplacesTheTarget)
{
    CFileWriter writer(m_target.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    EXPECT_EQ(writer.WriteLine("a {"), kFileOk);
    writer.Indent();
    EXPECT_EQ(writer.WriteText("m_name", wxString(L"Caf\u00e9")), kFileOk);
    EXPECT_EQ(writer.WriteText("m_empty", ""), kFileOk);
    EXPECT_EQ(writer.WriteInt64("m_modifyDate", -1), kFileOk);
    writer.Unindent();
    EXPECT_EQ(writer.WriteLine("}"), kFileOk);
    EXPECT_EQ(VaskTest::ReadText(m_target), m_old);  // nothing replaced before Close
    EXPECT_EQ(writer.Close(), kFileOk);
    EXPECT_EQ(VaskTest::ReadText(m_target), "a {\n  m_name = Caf\xC3\xA9\n  m_empty = \n  m_modifyDate = -1\n}\n");
    EXPECT_EQ(FileCount(m_dir.Path()), 1u);
}

TEST_F(FileWriter, NoOverwriteLeavesTheFile)
{
    CFileWriter writer(m_target.string());
    EXPECT_EQ(writer.OpenForWrite(false), kFileExists);
    EXPECT_EQ(VaskTest::ReadText(m_target), m_old);
    CFileWriter nowhere((m_dir / "no" / "such" / "p.vsmpproj").string());
    EXPECT_EQ(nowhere.OpenForWrite(true), kFileOpenError);
}

TEST_F(FileWriter, LinksAndReadOnlyFiles)
{
    fs::path real = m_dir / "real.vsmpproj";
    fs::path link = m_dir / "link.vsmpproj";
    VaskTest::WriteText(real, "old\n");
    fs::create_symlink(real, link);
    CFileWriter writer(link.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    ASSERT_EQ(writer.WriteLine("new"), kFileOk);
    ASSERT_EQ(writer.Close(), kFileOk);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(VaskTest::ReadText(real), "new\n");

    if (::geteuid() != 0) {  // root may write anything
        fs::permissions(real, fs::perms::owner_read);
        CFileWriter locked(real.string());
        EXPECT_EQ(locked.OpenForWrite(true), kFileOpenError);
        EXPECT_EQ(VaskTest::ReadText(real), "new\n");
    }
}

TEST_F(FileWriter, TextThatCannotBeReadBackIsRefused)
{
    CFileWriter writer(m_target.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    EXPECT_EQ(writer.WriteText("m_fullName", "a\nb"), kFileWriteError);
    EXPECT_EQ(writer.WriteValue("m_x", CParamValue()), kFileWriteError);
    EXPECT_EQ(writer.Close(), kFileWriteError);
    ExpectKept();
}

TEST_F(FileWriter, FailedWriteKeepsTheOldFile)
{
    CFileWriter writer(m_target.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    int rc = kFileOk;
    {
        CFileSizeLimit limit(4096);
        std::string line(100, 'x');
        for (int i = 0; i < 1000 && rc == kFileOk; ++i) {
            rc = writer.WriteLine(line.c_str());
        }
        if (rc == kFileOk) {
            rc = writer.Close();
        }
    }
    EXPECT_EQ(rc, kFileWriteError);
    EXPECT_EQ(writer.Close(), kFileWriteError);
    ExpectKept();
}

// The lines fit the stream buffer, so only the flush at close meets the limit.
TEST_F(FileWriter, FailedCloseKeepsTheOldFile)
{
    CFileWriter writer(m_target.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    int rc;
    {
        CFileSizeLimit limit(10);
        EXPECT_EQ(writer.WriteLine("a line longer than ten bytes"), kFileOk);
        rc = writer.Close();
    }
    EXPECT_EQ(rc, kFileWriteError);
    ExpectKept();
}

// A save removes what killed saves left beside the target, under either naming, once untouched
// for a minute; other files and a save still at work are left alone.
TEST_F(FileWriter, SaveSweepsStaleLeftovers)
{
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const std::vector<std::string> stale = {"p.vsmpproj.tmp-Ab12Cd", ".p.vsmpproj.part-Xy34Zw"};
    const std::vector<std::string> kept = {"p.vsmpproj.tmp-Fresh1", "p.vsmpproj.tmp-short", "q.vsmpproj.tmp-Ab12Cd",
                                           "p.vsmpproj.tmp-Ab12Cd7"};
    for (const std::string& name : stale) {
        VaskTest::WriteText(m_dir / name, "x");
        fs::last_write_time(m_dir / name, old);
    }
    for (const std::string& name : kept) {
        VaskTest::WriteText(m_dir / name, "x");
        if (name != "p.vsmpproj.tmp-Fresh1")
            fs::last_write_time(m_dir / name, old);
    }
    fs::create_directory(m_dir / "p.vsmpproj.tmp-Folder");
    CFileWriter writer(m_target.string());
    ASSERT_EQ(writer.OpenForWrite(true), kFileOk);
    ASSERT_EQ(writer.WriteLine("new"), kFileOk);
    ASSERT_EQ(writer.Close(), kFileOk);
    std::vector<std::string> expected = kept;
    expected.push_back("p.vsmpproj");
    expected.push_back("p.vsmpproj.tmp-Folder");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(m_dir.Path()), expected);
}
