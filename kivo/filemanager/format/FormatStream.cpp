#include "kivo/filemanager/format/FormatStream.h"

#include <wx/stream.h>

#include "tumo/NameHash.h"

namespace Kivo::FileManager::Format {

namespace {

// The document head, written line by line; the optional title line and the hooks go
// between the parts.
const char* const kHeadUntilTitle[] = {
    "<!DOCTYPE html> \n",
    "<html lang=\"en\"> \n",
    "<head>  \n",
    "  <meta charset=\"UTF-8\">\n",
    "  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n",
    "  <meta http-equiv=\"X-UA-Compatible\" content=\"ie=edge\">\n",
};

const char* const kStyle[] = {
    "  <style>\n",
    "    .container {\n",
    "      width: 100%;\n",
    "      max-width: 1500px;\n",
    "      margin: auto;\n",
    "    }\n",
    "    table {\n",
    "      width: 100%;\n",
    "    }\n",
    "    table, th, td {\n",
    "      border-collapse: collapse;\n",
    "    }\n",
    "    tr {\n",
    "      border-bottom: solid;\n",
    "      border-width: 1px 0;\n",
    "      border-color: #E5E5E5;\n",
    "      background: inherit !important;\n",
    "      vertical-align: top;\n",
    "    }\n",
    "    th, td {\n",
    "      padding-top: .4em;\n",
    "      padding-bottom: .4em;\n",
    "    }\n",
    "    th {\n",
    "      font-family: Arial, serif;\n",
    "      text-align: left;\n",
    "    }\n",
    "    td { \n",
    "      font-family: \"Lucida Grande\", Helvetica, Arial, Verdana, sans-serif;\n",
    "      padding-right: 1.2em;\n",
    "    }\n",
    "    h1 {\n",
    "      font-family: Arial, serif;\n",
    "      font-weight: lighter;\n",
    "      margin-bottom: .2em;\n",
    "      margin-left: .6em;\n",
    "    }\n",
    "    h3 {\n",
    "      font-family: Arial, serif;\n",
    "      font-weight: lighter;\n",
    "      margin-bottom: .2em;\n",
    "    }\n",
    "    .header {\n",
    "      display: flex;\n",
    "      justify-content: space-between;\n",
    "      margin-bottom: 2em;\n",
    "    }\n",
    "    .header > div{\n",
    "      display: flex;\n",
    "    }\n",
    "    .header > div > * {\n",
    "      align-self: end;\n",
    "    }\n",
};

const char* const kBodyUntilLogo[] = {
    "</head>\n",
    "<body>\n",
    "  <div class=\"container\">\n",
    "    <div class=\"header\">\n",
    "      <div>\n",
    "        <span class=\"icon\"> \n",
};

// The program's own mark: a keyboard's keys under a wave, 120 by 120 pixels.
const char* const kLogo[] = {
    "          <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"120\" viewBox=\"0 0 240 240\">\n",
    "            <rect x=\"10\" y=\"10\" width=\"220\" height=\"220\" rx=\"36\" fill=\"#2B3A4A\"/>\n",
    "            <path d=\"M40 92 C70 40, 100 40, 120 92 S170 144, 200 92\" fill=\"none\" stroke=\"#F2A541\""
    " stroke-width=\"12\" stroke-linecap=\"round\"/>\n",
    "            <rect x=\"40\" y=\"136\" width=\"160\" height=\"64\" rx=\"6\" fill=\"#FFFFFF\"/>\n",
    "            <path d=\"M72 136 V200 M104 136 V200 M136 136 V200 M168 136 V200\" stroke=\"#2B3A4A\""
    " stroke-width=\"4\"/>\n",
    "            <path d=\"M64 136 h16 v38 h-16 z M128 136 h16 v38 h-16 z M160 136 h16 v38 h-16 z\""
    " fill=\"#2B3A4A\"/>\n",
    "          </svg>\n",
};

template <size_t N>
void WriteLines(CFormatStreamHTML& out, const char* const (&lines)[N])
{
    for (const char* line : lines)
        out.Write(wxString::FromUTF8(line));
}

}  // namespace

void CFormatStreamBase::WriteBytes(const char* data, size_t size)
{
    m_output->Write(data, size);
    if (m_output->LastWrite() == size) {
        m_status = kFormatOk;
        return;
    }
    m_status = kFormatShortWrite;
    throw kFormatShortWrite;
}

wxString CFormatStreamHTML::Escape(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': out += wxS("&amp;"); break;
        case '<': out += wxS("&lt;"); break;
        case '>': out += wxS("&gt;"); break;
        case '"': out += wxS("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

void CFormatStreamHTML::Write(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    WriteBytes(bytes.data(), bytes.length());
}

void CFormatStreamHTML::BeginDocument()
{
    m_rowCount = 0;
    const wxString title = Escape(m_title);
    WriteLines(*this, kHeadUntilTitle);
    if (!m_title.empty())
        Write(wxS("  <title>") + title + wxS("</title>\n"));
    WriteLines(*this, kStyle);
    AddStyle();
    Write(wxS("  </style>\n"));
    AddScript();
    WriteLines(*this, kBodyUntilLogo);
    WriteLines(*this, kLogo);
    Write(wxS("        </span>\n"));
    if (!m_title.empty())
        Write(wxS("        <h1>") + title + wxS("</h1>\n"));
    Write(wxS("      </div>\n"));
    AddHeader();
    Write(wxS("    </div>\n"));
    Write(wxS("    <table>\n"));
}

void CFormatStreamHTML::EndDocument()
{
    Write(wxS("    </table>\n"));
    Write(wxS("  </div>\n"));
    Write(wxS("</body>\n"));
    Write(wxS("</html>\n"));
}

void CFormatStreamHTML::BeginRow()
{
    Write(wxS("    <tr>\n"));
}

void CFormatStreamHTML::BeginRowWithClass(const wxString& cssClass)
{
    if (cssClass.empty())
        Write(wxS("    <tr>\n"));
    else
        Write(wxS("    <tr class=\"") + Escape(cssClass) + wxS("\">\n"));
}

void CFormatStreamHTML::AddCell(const wxString& text)
{
    WriteCell(text, wxString());
}

void CFormatStreamHTML::WriteCell(const wxString& text, const wxString& cssClass)
{
    wxString body = Escape(text);
    body.Replace(wxS("\n"), wxS("<br>"));
    const wxString tag = m_rowCount == 0 ? wxS("th") : wxS("td");
    wxString line = wxS("      <") + tag;
    if (!cssClass.empty())
        line += wxS(" class=\"") + Escape(cssClass) + wxS("\"");
    line += wxS(">") + body + wxS("</") + tag + wxS(">\n");
    Write(line);
}

void CFormatStreamHTML::EndRow()
{
    ++m_rowCount;
    Write(wxS("    </tr>\n"));
}

void CFormatStreamCSV::Write(const wxString& text)
{
    const std::string bytes = Tumo::WideToWindows1252Replacing(text.ToStdWstring());
    WriteBytes(bytes.data(), bytes.size());
}

void CFormatStreamCSV::AddCell(const wxString& text)
{
    wxString cell = text;
    cell.Replace(wxS("\""), wxS("\"\""));
    Write(wxS("\"") + cell + wxS("\";"));
}

void CFormatStreamCSV::EndRow()
{
    WriteBytes("\n", 1);
}

}  // namespace Kivo::FileManager::Format
