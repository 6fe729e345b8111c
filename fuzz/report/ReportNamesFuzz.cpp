// Splits the input into names (one a line, bytes as Latin-1) and writes them as cells of an
// HTML table, a CSV table and the conversion report. The HTML pages are read back as a
// browser would: every title, row class, cell class and cell text must come out as it went
// in, with no markup of its own; every CSV line must stay one whole quoted cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/mstream.h>

#include "kivo/filemanager/format/FormatStream.h"
#include "programs/convert/frontend/HtmlReport.h"
#include "tests/support/HtmlTable.h"

namespace {

std::string Bytes(const wxMemoryOutputStream& out)
{
    std::string text(out.GetSize(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// Every name goes in between two markers, so that a name is never empty and its ends show.
wxString Marked(const wxString& name)
{
    return wxS("@@") + name + wxS("@@");
}

struct SExpectedRow {
    std::string cssClass;
    std::vector<VaskTest::SHtmlCell> cells;
};

// The page must read back as the title and the rows that were written, and nothing else.
void CheckPage(const std::string& html, const std::string& title, const std::vector<SExpectedRow>& rows)
{
    VaskTest::SHtmlPage page;
    if (!VaskTest::ReadHtmlPage(html, page))
        std::abort();
    if (page.titled != !title.empty() || page.title != title || page.heading != title)
        std::abort();
    if (page.rows.size() != rows.size())
        std::abort();
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto& got = page.rows[r].cells;
        const auto& want = rows[r].cells;
        if (page.rows[r].cssClass != rows[r].cssClass || got.size() != want.size())
            std::abort();
        for (size_t c = 0; c < want.size(); ++c)
            if (got[c].tag != want[c].tag || got[c].cssClass != want[c].cssClass || got[c].text != want[c].text)
                std::abort();
    }
}

// Each line: a quote, the cell with every inner quote doubled, a quote and a semicolon.
void CheckCsv(const std::string& csv, size_t rows)
{
    size_t lines = 0;
    size_t start = 0;
    while (start < csv.size()) {
        size_t end = csv.find('\n', start);
        if (end == std::string::npos)
            std::abort();
        const std::string line = csv.substr(start, end - start);
        if (line.size() < 3 || line.front() != '"' || line.compare(line.size() - 2, 2, "\";") != 0)
            std::abort();
        const std::string inner = line.substr(1, line.size() - 3);
        for (size_t i = 0; i < inner.size(); ++i) {
            if (inner[i] != '"')
                continue;
            if (i + 1 >= inner.size() || inner[i + 1] != '"')
                std::abort();
            ++i;
        }
        ++lines;
        start = end + 1;
    }
    if (lines != rows)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    std::vector<wxString> names;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            names.emplace_back(reinterpret_cast<const char*>(data + start), wxConvISO8859_1, i - start);
            start = i + 1;
        }
    }

    using namespace Kivo::FileManager::Format;
    {
        wxMemoryOutputStream out;
        CFormatStreamHTML html(out, names.front());
        html.BeginDocument();
        std::vector<SExpectedRow> rows;
        for (const wxString& name : names) {
            html.BeginRow();
            html.AddCell(Marked(name));
            html.WriteCell(Marked(name), Marked(name));
            html.EndRow();
            const std::string tag = rows.empty() ? "th" : "td";
            const std::string marked = Marked(name).utf8_string();
            rows.push_back({"", {{tag, "", marked}, {tag, marked, marked}}});
        }
        html.EndDocument();
        CheckPage(Bytes(out), names.front().utf8_string(), rows);
    }
    {
        wxMemoryOutputStream out;
        CFormatStreamCSV csv(out);
        csv.BeginDocument();
        size_t rows = 0;
        for (const wxString& name : names) {
            if (name.find('\n') != wxString::npos)
                continue;
            csv.BeginRow();
            csv.AddCell(name);
            csv.EndRow();
            ++rows;
        }
        csv.EndDocument();
        CheckCsv(Bytes(out), rows);
    }
    {
        // Program names, section names and messages all come from the instrument's files.
        std::vector<Programs::programConverter::SProgramReport> reports;
        for (size_t i = 0; i < names.size(); ++i) {
            Programs::programConverter::SProgramReport report(Marked(names[i]).utf8_string());
            report.m_result = int(i % 3);
            report.FindOrAddSection(Marked(names[(i + 1) % names.size()]).utf8_string())
                .m_messages.push_back(Marked(names[(i + 2) % names.size()]).utf8_string());
            reports.push_back(std::move(report));
        }
        Programs::programConverter::NormalizeReports(reports);
        wxMemoryOutputStream out;
        Programs::programConverter::WriteReport(reports, out);
        // A heading row of the first report's sections, then one row per program, its
        // messages joined in each section's cell; programs without issues can be hidden.
        std::vector<SExpectedRow> rows(1);
        rows[0].cells.push_back({"th", "", "Program"});
        for (const auto& section : reports.front().m_sections)
            rows[0].cells.push_back({"th", "", section.m_name});
        for (const auto& report : reports) {
            SExpectedRow& row = rows.emplace_back();
            row.cssClass = report.m_result == 0 ? "hide" : "";
            row.cells.push_back({"td", "", report.m_programName});
            for (const auto& section : report.m_sections) {
                std::string joined;
                for (size_t m = 0; m < section.m_messages.size(); ++m)
                    joined += (m > 0 ? ", " : "") + section.m_messages[m];
                row.cells.push_back({"td", "", joined});
            }
        }
        CheckPage(Bytes(out), Programs::programConverter::htmlReport::kReportTitle, rows);
    }
    return 0;
}
