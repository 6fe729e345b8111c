/*
 * Turns tables into the bytes of an HTML page or of semicolon-separated text. Callers begin a
 * document, then begin, fill and end rows, then end the document; the calls must come in that
 * order because each one writes its piece at once and nothing is rearranged later. Text is escaped
 * and encoded first, and both formats then pass through WriteBytes, which picks the stream or the
 * memory buffer and notices a short write. The HTML writer also counts finished rows, which
 * decides between header and data cells.
 */
#include "kivo/filemanager/format/FormatStream.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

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

// Leaves the style element open. BeginDocument closes it after AddStyle, so rules added by a
// report land inside it.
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

// Opens the container, the header bar, its left block and the icon span. BeginDocument closes the
// last three and EndDocument closes the container, so a change here needs a matching one there.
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

// The character at p (a surrogate pair where wide characters are 16 bits) as UTF-8 at q;
// p is left on its last unit. A lone surrogate becomes U+FFFD. Answers the end written.
char* AppendUtf8(char* q, const wxStringCharType*& p, const wxStringCharType* end)
{
    uint32_t c = uint32_t(*p);
    // Joins a surrogate pair, but only where units are 16 bits wide and a second unit exists. The
    // units D83D and DE00 give 10000 + F400 + 200, which is U+1F600 (all hexadecimal).
    if (sizeof(wxStringCharType) == 2 && c >= 0xD800 && c < 0xDC00 && p + 1 < end && uint32_t(p[1]) >= 0xDC00 &&
        uint32_t(p[1]) < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
        ++p;
    }
    // Surrogates still present here had no partner, and values above 10FFFF are not Unicode;
    // neither has a valid UTF-8 form.
    if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
        c = 0xFFFD;
    // There is no one-byte branch, so callers must pass 0x80 or above; ASCII would come out as two
    // bytes. U+00E9 gives C3 A9.
    if (c < 0x800) {
        *q++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *q++ = char(0xE0 | (c >> 12));
        *q++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        *q++ = char(0xF0 | (c >> 18));
        *q++ = char(0x80 | ((c >> 12) & 0x3F));
        *q++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *q++ = char(0x80 | (c & 0x3F));
    return q;
}

// ASCII characters copied as they are: all but & < > " and the line feed.
constexpr auto kPlainAscii = [] {
    std::array<bool, 128> plain{};
    // Other control characters, such as tab and carriage return, count as plain and pass through
    // unchanged.
    for (size_t c = 0; c < plain.size(); ++c)
        plain[c] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\n';
    return plain;
}();

template <size_t N>
void WriteLines(CFormatStreamHTML& out, const char* const (&lines)[N])
{
    for (const char* line : lines)
        out.WriteUtf8(line);
}

}  // namespace

void CFormatStreamBase::WriteBytes(const char* data, size_t size)
{
    // Without a stream the bytes pile up in m_buffer and the status stays as it is.
    if (!m_output) {
        m_buffer.append(data, size);
        return;
    }
    m_output->Write(data, size);
    // The status describes the latest write only: a later write that succeeds sets it back to
    // kFormatOk.
    if (m_output->LastWrite() == size) {
        m_status = kFormatOk;
        return;
    }
    m_status = kFormatShortWrite;
    // Throws the EResult value itself, so a handler for std::exception or for int does not catch
    // it.
    throw kFormatShortWrite;
}

void CFormatStreamHTML::AppendEscaped(std::string& out, const wxString& text, bool lineBreaks)
{
    // One pass from the wide text straight to escaped UTF-8, into room for the worst case
    // (6 bytes a unit: "&quot;"; UTF-8 takes at most 4).
    const wxStringCharType* p = text.wx_str();
    const wxStringCharType* const end = p + text.length();
    const size_t start = out.size();
    // Text already in the string is kept and the new part goes behind it. The string has to be
    // enlarged first because q writes straight into its storage, and it must not be resized again
    // while q is in use. For "a<b" 18 bytes are added, 6 are written and the rest is cut off at
    // the end.
    out.resize(start + 6 * text.length());
    char* q = out.data() + start;
    auto put = [&q](const char* s, size_t n) {
        std::memcpy(q, s, n);
        q += n;
    };
    while (p < end) {
        // Runs of plain ASCII are copied in a tight loop.
        while (p < end && uint32_t(*p) < 0x80 && kPlainAscii[uint32_t(*p)])
            *q++ = char(*p++);
        // The plain run may have reached the end of the text, where there is no character left to
        // read.
        if (p == end)
            break;
        const uint32_t c = uint32_t(*p);
        if (c >= 0x80) {
            q = AppendUtf8(q, p, end);
            // AppendUtf8 stops on the last unit it used, so one step moves on for single units and
            // pairs alike.
            ++p;
            continue;
        }
        switch (c) {
        case '&': put("&amp;", 5); break;
        case '<': put("&lt;", 4); break;
        case '>': put("&gt;", 4); break;
        case '"': put("&quot;", 6); break;
        default:  // a line feed
            if (lineBreaks)
                put("<br>", 4);
            else
                *q++ = '\n';
        }
        ++p;
    }
    out.resize(size_t(q - out.data()));
}

// Works on wide text for the title and row classes, and leaves line feeds alone. Each character is
// looked at once, so the ampersand of a new entity is not escaped again.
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
    // Lets one writer produce several documents, each with its own header row. The memory buffer
    // is not emptied, so a further document is appended to the earlier one.
    m_rowCount = 0;
    const wxString title = Escape(m_title);
    WriteLines(*this, kHeadUntilTitle);
    // An empty title drops both the title element here and the heading further down.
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
    // Placed after the left block but still inside the header bar, whose flex layout pushes a
    // second block to the right edge.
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
    static const char kRow[] = "    <tr>\n";
    WriteBytes(kRow, sizeof(kRow) - 1);
}

void CFormatStreamHTML::BeginRowWithClass(const wxString& cssClass)
{
    // Avoids an empty class attribute on rows without a class.
    if (cssClass.empty())
        BeginRow();
    else
        Write(wxS("    <tr class=\"") + Escape(cssClass) + wxS("\">\n"));
}

void CFormatStreamHTML::AddCell(const wxString& text)
{
    WriteCell(text, wxString());
}

void CFormatStreamHTML::WriteCell(const wxString& text, const wxString& cssClass)
{
    // Built as UTF-8 bytes: the escaped characters are all ASCII, so no byte of a
    // multi-byte character is touched.
    const char* tag = m_rowCount == 0 ? "th" : "td";
    // Assigning keeps the storage of earlier cells, and the whole cell then goes out in one
    // WriteBytes call.
    std::string& line = m_line;
    line.assign("      <");
    line += tag;
    if (!cssClass.empty()) {
        line += " class=\"";
        // Line feeds stay as they are here, since a break tag has no meaning inside an attribute.
        AppendEscaped(line, cssClass, false);
        line += '"';
    }
    line += '>';
    AppendEscaped(line, text, true);
    line += "</";
    line += tag;
    line += ">\n";
    WriteBytes(line.data(), line.size());
}

void CFormatStreamHTML::EndRow()
{
    // Counted at the end of the row, so all cells of the first row still see zero and become
    // header cells.
    ++m_rowCount;
    static const char kRowEnd[] = "    </tr>\n";
    WriteBytes(kRowEnd, sizeof(kRowEnd) - 1);
}

void CFormatStreamCSV::Write(const wxString& text)
{
    const std::string bytes = Tumo::WideToWindows1252Replacing(text.ToStdWstring());
    WriteBytes(bytes.data(), bytes.size());
}

void CFormatStreamCSV::AddCell(const wxString& text)
{
    wxString cell = text;
    // Quotes are doubled before the outer pair is added, otherwise the outer ones would be doubled
    // too. A cell holding 5" becomes "5""" and a semicolon, which also follows the last cell of a
    // row.
    cell.Replace(wxS("\""), wxS("\"\""));
    Write(wxS("\"") + cell + wxS("\";"));
}

void CFormatStreamCSV::EndRow()
{
    WriteBytes("\n", 1);
}

}  // namespace Kivo::FileManager::Format
