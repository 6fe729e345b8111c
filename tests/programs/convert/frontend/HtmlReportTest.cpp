// The HTML conversion report: the page of the writer with the report's style rules, script
// and switch, the table of reports, escaping, and writes that fail part way.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include <wx/mstream.h>
#include <wx/stream.h>

#include "kivo/filesystem/OutputFile.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

using namespace Programs::programConverter;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const wxMemoryOutputStream& out)
{
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The logo's artwork belongs to the writer: its lines become one marker.
std::string WithoutLogo(const std::string& page)
{
    std::string out = page;
    const std::string open = "        <span class=\"icon\"> \n";
    const size_t at = out.find(open);
    if (at == std::string::npos)
        return out;
    const size_t begin = at + open.size();
    const size_t end = out.find("        </span>\n", begin);
    if (end != std::string::npos)
        out.replace(begin, end - begin, "LOGO\n");
    return out;
}

std::string Page(const std::vector<SProgramReport>& reports)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(WriteReport(reports, out));
    return WithoutLogo(Bytes(out));
}

// The two reports of the example, normalised.
std::vector<SProgramReport> Example()
{
    SProgramReport first("Clean");
    SProgramReport second("Noisy");
    second.m_result = 1;
    second.FindOrAddSection("Synth A").m_messages = {"m1", "m2"};
    std::vector<SProgramReport> reports = {first, second};
    NormalizeReports(reports);
    return reports;
}

TEST(HtmlReport, PagesMatchTheirGoldenFiles)
{
    EXPECT_EQ("", VaskTest::CompareGolden("report-two-programs.html", Page(Example())));
    // No reports: the header block and an empty table.
    EXPECT_EQ("", VaskTest::CompareGolden("report-empty.html", Page({})));
}

TEST(HtmlReport, CellsEscapeNamesAndBreakLines)
{
    SProgramReport report("a<script>");
    report.m_result = 2;
    report.FindOrAddSection("Fx & \"Amp\"").m_messages = {"first\n", "x<y"};
    const std::string page = Page({report});
    EXPECT_NE(std::string::npos, page.find("      <th>Fx &amp; &quot;Amp&quot;</th>\n")) << page;
    EXPECT_NE(std::string::npos, page.find("    <tr>\n      <td>a&lt;script&gt;</td>\n      <td>first<br>, x&lt;y</td>\n"))
        << page;
    // Names beyond ASCII stay whole.
    SProgramReport grand("Fl\xC3\xBCgel \xE2\x80\x94 B\xC3\xB6sendorfer");
    grand.FindOrAddSection("Piano A").m_messages = {"\xC3\xA9", "x"};
    const std::string other = Page({grand});
    EXPECT_NE(std::string::npos, other.find("      <td>Fl\xC3\xBCgel \xE2\x80\x94 B\xC3\xB6sendorfer</td>\n"
                                            "      <td>\xC3\xA9, x</td>\n"))
        << other;
    EXPECT_EQ(std::string::npos, page.find("<script>\n    <"));
    EXPECT_EQ(std::string::npos, page.find("a<script>"));
}

// Takes the first limit bytes, then writes fall short.
class CShortStream : public wxOutputStream {
public:
    explicit CShortStream(size_t limit) : m_limit(limit) {}
    size_t m_written = 0;

protected:
    size_t OnSysWrite(const void*, size_t size) override
    {
        const size_t n = std::min(size, m_limit - m_written);
        m_written += n;
        if (n < size)
            m_lasterror = wxSTREAM_WRITE_ERROR;
        return n;
    }

private:
    size_t m_limit;
};

TEST(HtmlReport, StreamFailingPartWayAnswersFalse)
{
    const size_t whole = Page(Example()).size() + 1000;  // the logo is longer than its marker
    for (size_t limit : {size_t(0), size_t(10), size_t(3000), whole - 1200}) {
        SCOPED_TRACE(limit);
        CShortStream out(limit);
        EXPECT_FALSE(WriteReport(Example(), out));
    }
    CShortStream roomy(whole * 2);
    EXPECT_TRUE(WriteReport(Example(), roomy));
}

TEST(HtmlReport, FilesAreReplacedAndFailuresLeaveNone)
{
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "report.html";
    VaskTest::WriteText(path, "an older, much longer report that is not HTML at all ...........................");
    ASSERT_TRUE(WriteReport(Example(), wxString::FromUTF8(path.string())));
    ASSERT_TRUE(WriteReport(Example(), wxString::FromUTF8(path.string())));
    EXPECT_EQ(Page(Example()), WithoutLogo(VaskTest::ReadText(path)));
    EXPECT_EQ((std::vector<std::string>{"report.html"}), VaskTest::ListNames(dir.Path()));
    // No folder to write into.
    EXPECT_FALSE(WriteReport(Example(), wxString::FromUTF8((dir / "missing" / "r.html").string())));
    // A full disk at any write or at the close keeps the earlier report whole.
    const std::string earlier = VaskTest::ReadText(path);
    using Kivo::FileSystem::EWriteFault;
    for (const auto& [fault, nth] : {std::pair(EWriteFault::kWrite, 1), std::pair(EWriteFault::kClose, 1)}) {
        SCOPED_TRACE(nth);
        Kivo::FileSystem::FailWriteAt(fault, nth);
        EXPECT_FALSE(WriteReport(Example(), wxString::FromUTF8(path.string())));
        Kivo::FileSystem::FailWriteAt(fault, 0);
        EXPECT_EQ(VaskTest::ReadText(path), earlier);
        EXPECT_EQ((std::vector<std::string>{"report.html"}), VaskTest::ListNames(dir.Path()));
    }
    // The page is built whole and goes to the file in one write: a second write would fail.
    Kivo::FileSystem::FailWriteAt(EWriteFault::kWrite, 2);
    const bool whole = WriteReport(Example(), wxString::FromUTF8(path.string()));
    Kivo::FileSystem::FailWriteAt(EWriteFault::kWrite, 0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(Page(Example()), WithoutLogo(VaskTest::ReadText(path)));

    const fs::path full = dir / "full";
    fs::create_directories(full);
    VaskTest::CFullDisk disk(full);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Why();
    const fs::path target = full / "Conversion-Report.html";
    VaskTest::WriteText(target, "older");
    disk.Fill();
    std::vector<SProgramReport> many;
    for (int i = 0; i < 2000; ++i) {
        std::string name = "Program ";
        name += std::to_string(i);
        SProgramReport r(name);
        r.m_result = 1;
        r.FindOrAddSection("Synth A").m_messages = {"a message long enough to fill a page quickly"};
        many.push_back(r);
    }
    EXPECT_FALSE(WriteReport(many, wxString::FromUTF8(target.string())));
    // Neither the partial page nor its temporary file stays behind; the earlier report does.
    EXPECT_EQ(std::vector<std::string>{"Conversion-Report.html"}, VaskTest::ListNames(full));
    EXPECT_EQ(VaskTest::ReadText(target), "older");
}

}  // namespace
