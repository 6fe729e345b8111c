// Splits the input into names (one a line, bytes as Latin-1) and writes them as cells of an
// HTML table, a CSV table and the conversion report. No name may reach the HTML with its
// markup intact, and every CSV line must stay one whole quoted cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/mstream.h>

#include "kivo/filemanager/format/FormatStream.h"
#include "programs/convert/frontend/HtmlReport.h"

namespace {

std::string Bytes(const wxMemoryOutputStream& out)
{
    std::string text(out.GetSize(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// Every name goes in between two markers, so that a name holding markup can be looked for
// as it is: found, it was not escaped.
wxString Marked(const wxString& name)
{
    return wxS("@@") + name + wxS("@@");
}

void CheckEscaped(const std::string& html, const std::vector<wxString>& names)
{
    for (const wxString& name : names) {
        const std::string raw = Marked(name).utf8_string();
        if (raw.find_first_of("<>\"") != std::string::npos && html.find(raw) != std::string::npos)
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
        for (const wxString& name : names) {
            html.BeginRow();
            html.AddCell(Marked(name));
            html.WriteCell(Marked(name), Marked(name));
            html.EndRow();
        }
        html.EndDocument();
        CheckEscaped(Bytes(out), names);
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
        CheckEscaped(Bytes(out), names);
    }
    return 0;
}
