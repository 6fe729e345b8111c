/*
 * Writes conversion reports as one HTML table, either onto a caller's stream or into a file.
 * WritePage drives CReportStream through its document, row and cell calls, while the overrides
 * supply the fixed style, script and header lines. For a file the page is first built in memory
 * and its bytes are then written in one go; the temporary-file variant adds a folder and opens the
 * result. The class names "hide" and "hide-ok" tie the rows, the style rules and the script
 * together, so they must be changed in all three.
 */
#include "programs/convert/frontend/HtmlReport.h"

#include <memory>

#include <wx/log.h>

#include "kivo/app/DocumentOpener.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/TempFolder.h"

namespace Programs::programConverter::htmlReport {

namespace {

// The body.hide-ok .hide rule does the filtering: a marked row vanishes only while the body
// carries hide-ok. The knob travels 26px because the 60px track, less the 26px knob and a 4px
// margin at each end, leaves 26.
const char* const kStyleRules[] = {
    "    .header > div:nth-child(2) {\n",
    "      flex-direction: column;\n",
    "      justify-content: end;\n",
    "    }\n",
    "    body.hide-ok .hide {\n",
    "      display: none;\n",
    "    }\n",
    "    .switch {\n",
    "      position: relative;\n",
    "      display: inline-block;\n",
    "      width: 60px;\n",
    "      height: 34px;\n",
    "    }\n",
    "    .switch input { \n",
    "      opacity: 0;\n",
    "      width: 0;\n",
    "      height: 0;\n",
    "    }\n",
    "    .slider {\n",
    "      position: absolute;\n",
    "      cursor: pointer;\n",
    "      top: 0;\n",
    "      left: 0;\n",
    "      right: 0;\n",
    "      bottom: 0;\n",
    "      background-color: #ccc;\n",
    "      border-radius: 34px;\n",
    "    }\n",
    "    .slider:before {\n",
    "      position: absolute;\n",
    "      content: \"\";\n",
    "      height: 26px;\n",
    "      width: 26px;\n",
    "      left: 4px;\n",
    "      bottom: 4px;\n",
    "      background-color: white;\n",
    "      border-radius: 50%;\n",
    "    }\n",
    "    input:checked + .slider {\n",
    "      background-color: #8c1a11;\n",
    "    }\n",
    "    input:checked + .slider:before {\n",
    "      -webkit-transform: translateX(26px);\n",
    "      -ms-transform: translateX(26px);\n",
    "      transform: translateX(26px);\n",
    "    }\n",
};

const char* const kScript[] = {
    "  <script>\n",
    "    function toggleState(invoker) {\n",
    "      let body = document.getElementsByTagName('body')[0];\n",
    "      if (invoker.checked) {\n",
    "        body.classList.remove('hide-ok');\n",
    "      }\n",
    "      else {\n",
    "        body.classList.add('hide-ok');\n",
    "      }\n",
    "    }\n",
    "  </script>\n",
};

// The box starts checked, the state in which the script shows all rows.
const char* const kHeader[] = {
    "      <div>\n",
    "        <h3>All programs</h3>\n",
    "        <label class=\"switch\">\n",
    "          <input type=\"checkbox\" onClick=\"toggleState(this)\" checked>\n",
    "          <span class=\"slider\"></span>\n",
    "        </label>\n",
    "      </div>\n",
};

// N is deduced from the array, so lines can be added to a table with no count to keep in step.
template <size_t N>
void WriteLines(CReportStream& out, const char* const (&lines)[N])
{
    for (const char* line : lines)
        out.WriteUtf8(line);
}

}  // namespace

void CReportStream::AddStyle() { WriteLines(*this, kStyleRules); }
void CReportStream::AddScript() { WriteLines(*this, kScript); }
void CReportStream::AddHeader() { WriteLines(*this, kHeader); }

}  // namespace Programs::programConverter::htmlReport

namespace Programs::programConverter {

using htmlReport::CReportStream;

namespace {

// Report texts are mostly ASCII, which widens at a fraction of the UTF-8 decoder's cost.
wxString Wide(const std::string& text)
{
    for (const char c : text) {
        // One byte of 0x80 or above sends the whole text to the decoder. The cast matters where
        // char is signed, as such a byte would be negative there and pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80)
            return wxString::FromUTF8(text);
    }
    return wxString(std::wstring(text.begin(), text.end()));
}

// The page through stream; false when a write fell short.
bool WritePage(const std::vector<SProgramReport>& reports, CReportStream& stream)
{
    try {
        stream.BeginDocument();
        // The headings need a first report; an empty list still gives a complete page without a
        // table row.
        if (!reports.empty()) {
            stream.BeginRow();
            stream.AddCell(wxS("Program"));
            // The headings come from the first report alone while each row writes its own
            // sections, so the columns line up only if the reports hold the same sections in the
            // same order.
            for (const SReportSection& section : reports.front().m_sections)
                stream.AddCell(Wide(section.m_name));
            stream.EndRow();
            for (const SProgramReport& report : reports) {
                // Only result 0 gets the class the switch acts on; rows with another result stay
                // visible.
                stream.BeginRowWithClass(report.m_result == 0 ? wxS("hide") : wxString());
                stream.AddCell(Wide(report.m_programName));
                for (const SReportSection& section : report.m_sections) {
                    std::string joined;
                    for (size_t i = 0; i < section.m_messages.size(); ++i) {
                        if (i > 0)
                            joined += ", ";
                        joined += section.m_messages[i];
                    }
                    // A section without messages still gets its empty cell, which keeps the later
                    // cells under their headings. Messages "a" and "b" become "a, b".
                    stream.AddCell(Wide(joined));
                }
                stream.EndRow();
            }
        }
        stream.EndDocument();
    } catch (Kivo::FileManager::Format::EResult) {
        // A short write: the stream holds a partial page.
        return false;
    }
    // A failure can also be left in the status without a throw, so both ways are checked.
    return stream.GetStatus() == Kivo::FileManager::Format::kFormatOk;
}

}  // namespace

bool WriteReport(const std::vector<SProgramReport>& reports, wxOutputStream& output)
{
    CReportStream stream(output, wxString::FromUTF8(htmlReport::kReportTitle));
    return WritePage(reports, stream);
}

bool WriteReport(const std::vector<SProgramReport>& reports, const wxString& path, wxString* error)
{
    // The page is built whole, then written at once; the old report stays whole until the
    // new one is complete.
    CReportStream page(wxString::FromUTF8(htmlReport::kReportTitle));
    if (!WritePage(reports, page)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    if (Kivo::FileSystem::WriteFileSafely(path, page.GetBuffer().data(), page.GetBuffer().size(), error))
        return true;
    // Fills in a text only when none was given, so a more exact reason is kept.
    if (error && error->empty())
        *error = "cannot write " + path;
    return false;
}

bool WriteReportFile(const std::vector<SProgramReport>& reports, wxString* error)
{
    // The folder must outlive this function, as the opened document is read from it after the
    // return.
    Kivo::FileSystem::CTempFolder folder(1);
    if (folder.GetPath().empty()) {
        if (error)
            *error = folder.GetErrorText();
        return false;
    }
    wxString path = folder.GetPath();
    path += wxFILE_SEP_PATH;
    path += wxString::FromUTF8(htmlReport::kReportFileName);
    if (!WriteReport(reports, path, error))
        return false;
    Kivo::OpenDocument(path);
    return true;
}

}  // namespace Programs::programConverter
