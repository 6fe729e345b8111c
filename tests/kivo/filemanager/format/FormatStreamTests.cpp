// The HTML and CSV table writers: the page from its line table, escaping, encodings and
// the short-write failure.

#include <functional>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "kivo/filemanager/format/FormatStream.h"
#include "tests/support/HtmlTable.h"
#include "tests/support/TestSupport.h"

namespace {

using Kivo::FileManager::Format::CFormatStreamCSV;
using Kivo::FileManager::Format::CFormatStreamHTML;
using Kivo::FileManager::Format::EResult;

std::string Bytes(const wxMemoryOutputStream& out)
{
    // CopyTo fills a buffer that must already have its size, so the string is made as long as the
    // stream first. An empty stream gives an empty string.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The logo's artwork is ours to draw: its lines become one marker, after checking its frame.
std::string WithoutLogo(const std::string& page)
{
    std::string out = page;
    // The match is exact, down to the indentation and the space before the line break. If the
    // writer changes this line, the artwork stays in the page and the golden comparison fails.
    const std::string open = "        <span class=\"icon\"> \n";
    size_t at = 0;
    while ((at = out.find(open, at)) != std::string::npos) {
        const size_t begin = at + open.size();
        const size_t end = out.find("        </span>\n", begin);
        // Without a closing line there is no telling where the logo ends, so the rest of the page
        // stays as it is.
        if (end == std::string::npos)
            break;
        const std::string logo = out.substr(begin, end - begin);
        // EXPECT is used because ASSERT cannot return from a function that has a result. The logo
        // text is printed on failure, as it is about to be replaced.
        EXPECT_NE(std::string::npos, logo.find("<svg")) << logo;
        EXPECT_NE(std::string::npos, logo.find("width=\"120\" height=\"120\" viewBox=\"0 0 240 240\"")) << logo;
        out.replace(begin, end - begin, "LOGO\n");
        // The search goes on from the marker, which cannot contain the opening line, so each pass
        // moves forward and the loop ends.
        at = begin;
    }
    return out;
}

TEST(FormatStreamHTML, TitledPageMatchesTheLineTable)
{
    wxMemoryOutputStream out;
    CFormatStreamHTML html(out, wxS("Bundle Contents"));
    html.BeginDocument();
    // No call asks for header cells: the writer makes the first row of a document the header by
    // itself.
    html.BeginRow();
    html.AddCell(wxS("Partition"));
    html.AddCell(wxS("Bank"));
    html.EndRow();
    html.BeginRow();
    html.AddCell(wxS("Samp Lib"));
    html.AddCell(wxS("A"));
    html.EndRow();
    html.BeginRow();
    html.WriteCell(wxS("Grand"), wxS("downloaded"));
    html.AddCell(wxS("two\nlines"));
    html.EndRow();
    html.EndDocument();
    EXPECT_EQ(0, html.GetStatus());
    // CompareGolden answers with an empty string when the page matches, so any difference appears
    // in the failure message.
    EXPECT_EQ("", VaskTest::CompareGolden("titled.html", WithoutLogo(Bytes(out))));
}

TEST(FormatStreamHTML, UntitledPageHasNoTitleLinesAndEachDocumentStartsWithHeaderCells)
{
    wxMemoryOutputStream out;
    CFormatStreamHTML html(out, wxString());
    html.BeginDocument();
    html.BeginRowWithClass(wxS("head"));
    html.WriteCell(wxS("Partition"), wxS("wide"));
    html.AddCell(wxS("Bank"));
    html.EndRow();
    html.BeginRowWithClass(wxS("odd"));
    html.AddCell(wxS("Samp Lib"));
    html.EndRow();
    html.EndDocument();
    // The same writer starts a second document here. Its row "Again" must get header cells once
    // more, so the first-row state has to be reset and not carried over from the first document.
    html.BeginDocument();
    html.BeginRowWithClass(wxString());
    html.AddCell(wxS("Again"));
    html.EndRow();
    html.EndDocument();
    const std::string page = Bytes(out);
    // An empty title drops both lines altogether; it does not leave empty elements behind.
    EXPECT_EQ(std::string::npos, page.find("<title>"));
    EXPECT_EQ(std::string::npos, page.find("<h1>"));
    EXPECT_EQ("", VaskTest::CompareGolden("untitled.html", WithoutLogo(page)));
}

TEST(FormatStreamHTML, MarkupIsEscapedInCellsClassesAndTheTitle)
{
    const wxString text = wxS("a<b & \"c\"");
    // The ampersand has to be handled before or together with the other characters. Done last, it
    // would turn the "&lt;" made from "<" into "&amp;lt;".
    const std::string escaped = "a&lt;b &amp; &quot;c&quot;";
    wxMemoryOutputStream out;
    CFormatStreamHTML html(out, text);
    html.BeginDocument();
    html.BeginRowWithClass(text);
    html.WriteCell(text, text);
    html.EndRow();
    html.BeginRow();
    html.WriteCell(wxString::FromUTF8("Café\n♪"), wxString());
    html.EndRow();
    // The document is left open, since each line looked for below is complete as soon as its row
    // has been written.
    const std::string page = Bytes(out);
    EXPECT_NE(std::string::npos, page.find("  <title>" + escaped + "</title>\n"));
    EXPECT_NE(std::string::npos, page.find("        <h1>" + escaped + "</h1>\n"));
    EXPECT_NE(std::string::npos, page.find("    <tr class=\"" + escaped + "\">\n"));
    EXPECT_NE(std::string::npos, page.find("      <th class=\"" + escaped + "\">" + escaped + "</th>\n"));
    // The line break becomes a br tag, the letters go out as UTF-8 bytes, and the empty class
    // leaves no class attribute. The cell is a td because this is the second row.
    EXPECT_NE(std::string::npos, page.find("      <td>Caf\xC3\xA9<br>\xE2\x99\xAA</td>\n"));
    EXPECT_EQ(std::string::npos, page.find("a<b"));
}

// Names that end in a quote or a tag, or look like escapes, read back from the page as they
// went in: no name ends an attribute or a cell early, next to an empty one too.
TEST(FormatStreamHTML, EveryNameReadsBackFromThePageAsItWentIn)
{
    const wxString names[] = {wxS(""), wxS("\">"), wxS("@@\">@@"), wxS("a&quot;b"), wxS("<br>"),
                              wxS("</td></tr></table>"), wxS("two\nlines"), wxString::FromUTF8("Caf\xC3\xA9 \">")};
    wxMemoryOutputStream out;
    CFormatStreamHTML html(out, wxS("\"><h1>"));
    html.BeginDocument();
    for (const wxString& name : names) {
        // Each name is used in four places: as the row's class, as the text of both cells and as
        // the second cell's class. That covers text and attribute escaping alike.
        html.BeginRowWithClass(name);
        html.AddCell(name);
        html.WriteCell(name, name);
        html.EndRow();
    }
    html.EndDocument();
    VaskTest::SHtmlPage page;
    // Without a parsed page the row checks mean nothing, so the test stops here and prints the
    // page.
    ASSERT_TRUE(VaskTest::ReadHtmlPage(Bytes(out), page)) << Bytes(out);
    EXPECT_TRUE(page.titled);
    EXPECT_EQ("\"><h1>", page.title);
    EXPECT_EQ("\"><h1>", page.heading);
    ASSERT_EQ(std::size(names), page.rows.size());
    for (size_t i = 0; i < std::size(names); ++i) {
        const std::string name = names[i].utf8_string();
        SCOPED_TRACE(name);
        const VaskTest::SHtmlRow& row = page.rows[i];
        EXPECT_EQ(name, row.cssClass);
        ASSERT_EQ(2u, row.cells.size());
        for (const VaskTest::SHtmlCell& cell : row.cells) {
            EXPECT_EQ(i == 0 ? "th" : "td", cell.tag);
            // The name "<br>" and the name with a real line break must both come back unchanged,
            // which works only if the writer's own br tags differ from escaped text.
            EXPECT_EQ(name, cell.text);
        }
        // AddCell gives no class, so neither the row's class nor the neighbouring cell's may show
        // up here.
        EXPECT_EQ("", row.cells[0].cssClass);
        EXPECT_EQ(name, row.cells[1].cssClass);
    }
}

// The reader refuses a table holding markup that is not the writer's, so a check built on it
// finds an unescaped name.
TEST(HtmlTableReader, RefusesMarkupANameCouldHaveOpened)
{
    const auto read = [](const std::string& table) {
        VaskTest::SHtmlPage page;
        // The value 99 stands for a refused page. It keeps a refusal apart from a table that was
        // read and has no rows, which gives 0.
        return VaskTest::ReadHtmlPage("<html><table>\n" + table + "</table>\n", page) ? page.rows.size() : size_t(99);
    };
    // Entities and the br tag are what the writer itself produces, so they have to be accepted; a
    // reader that refused everything would fail here.
    EXPECT_EQ(1u, read("<tr>\n<td class=\"a&quot;\">x&amp;y<br>z</td>\n</tr>\n"));
    EXPECT_EQ(0u, read(""));
    const char* const refused[] = {
        "<tr><td class=\"a\">\">b</td></tr>",  // a quote ended the class early
        "<tr><td>a<b>c</td></tr>",              // a tag inside a cell
        "<tr><td>a>b</td></tr>",                // a bare ">"
        "<tr><td>a\"b</td></tr>",               // a bare quote
        "<tr><td>a&b</td></tr>",                // a lone "&"
        "<tr><td>a</td></tr></table><tr>",      // a cell that closed the table
        "<tr><td>a</th></tr>",                  // the wrong end tag
        "<tr><td>a",                            // cut short
        "<tr class=\"x><td>a</td></tr>",        // an attribute without its end
    };
    for (const char* table : refused)
        EXPECT_EQ(99u, read(table)) << table;
}

TEST(FormatStreamCSV, RowsAreQuotedSemicolonSeparatedWindows1252)
{
    struct SCase {
        std::vector<wxString> cells;
        std::string expected;
    };
    // Every cell is quoted and followed by a semicolon, the last one too, and a quote inside is
    // doubled. In Windows-1252 "é" is the single byte E9, while the note sign has no code and
    // becomes "?". A line break stays as it is inside the quotes.
    const SCase cases[] = {
        {{wxS("Partition"), wxS("Bank")}, "\"Partition\";\"Bank\";\n"},
        {{wxS("say \"hi\"")}, "\"say \"\"hi\"\"\";\n"},
        {{wxString::FromUTF8("Café"), wxString::FromUTF8("x♪y")}, "\"Caf\xE9\";\"x?y\";\n"},
        {{wxS("two\nlines"), wxS("")}, "\"two\nlines\";\"\";\n"},
    };
    for (const SCase& c : cases) {
        wxMemoryOutputStream out;
        CFormatStreamCSV csv(out);
        csv.BeginDocument();
        csv.BeginRow();
        for (const wxString& cell : c.cells)
            csv.AddCell(cell);
        csv.EndRow();
        // The expected texts hold nothing but the row, so beginning and ending a CSV document must
        // add no bytes.
        csv.EndDocument();
        EXPECT_EQ(c.expected, Bytes(out));
    }
}

// Built whole in memory, a document holds the same bytes as written through a stream.
TEST(FormatStream, BufferedDocumentsMatchTheStreamedOnes)
{
    // The lambda works on the base class, so all four writers get exactly the same calls.
    const auto fill = [](Kivo::FileManager::Format::CFormatStreamBase& w) {
        w.BeginDocument();
        for (const wxString& row : {wxString(wxS("Name")), wxString::FromUTF8("Caf\xC3\xA9 <b> & \"q\"\nline")}) {
            w.BeginRow();
            w.AddCell(row);
            w.AddCell(wxS("Bank A"));
            w.EndRow();
        }
        w.EndDocument();
    };
    wxMemoryOutputStream htmlOut, csvOut;
    CFormatStreamHTML streamedHtml(htmlOut, wxS("T <1>"));
    CFormatStreamCSV streamedCsv(csvOut);
    // Built without a stream, these two writers collect their output in memory, to be read through
    // GetBuffer.
    CFormatStreamHTML bufferedHtml(wxS("T <1>"));
    CFormatStreamCSV bufferedCsv;
    fill(streamedHtml);
    fill(streamedCsv);
    fill(bufferedHtml);
    fill(bufferedCsv);
    // This row comes after the end of the document and is never closed, so the comparison also
    // covers what a writer has produced in the middle of a row.
    bufferedHtml.BeginRowWithClass(wxS("hide"));
    bufferedHtml.WriteCell(wxS("x"), wxS("c\"d"));
    streamedHtml.BeginRowWithClass(wxS("hide"));
    streamedHtml.WriteCell(wxS("x"), wxS("c\"d"));
    EXPECT_EQ(Bytes(htmlOut), bufferedHtml.GetBuffer());
    EXPECT_EQ(Bytes(csvOut), bufferedCsv.GetBuffer());
    // Two equal outputs could both be wrong, so the escaped text is also checked against a
    // literal.
    EXPECT_NE(std::string::npos, bufferedHtml.GetBuffer().find("Caf\xC3\xA9 &lt;b&gt; &amp; &quot;q&quot;<br>line"));
    EXPECT_EQ(0, bufferedHtml.GetStatus());
}

// Accepts the given number of bytes, then nothing.
class CShortStream : public wxMemoryOutputStream {
public:
    explicit CShortStream(size_t allowed) : m_left(allowed) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        // With 10 bytes allowed, a write of 4 is taken whole and a following write of 8 is cut to
        // 6. Returning less than the requested size is how the stream reports a short write.
        const size_t n = std::min(size, m_left);
        m_left -= n;
        return n ? wxMemoryOutputStream::OnSysWrite(buffer, n) : 0;
    }

private:
    size_t m_left;
};

TEST(FormatStream, ShortWriteSetsStatusTwoAndThrowsFromTheWritingOperation)
{
    using TStep = std::function<void(Kivo::FileManager::Format::CFormatStreamBase&)>;
    struct SCase {
        const char* name;
        bool html;
        // This must be smaller than what the step writes, or the step would succeed and nothing
        // would be thrown.
        size_t allowed;  // bytes accepted before the failing step
        TStep step;
    };
    const SCase cases[] = {
        {"html begin", true, 10, [](auto& w) { w.BeginDocument(); }},
        {"html row", true, 3, [](auto& w) { w.BeginRow(); }},
        {"html cell", true, 5, [](auto& w) { w.AddCell(wxS("long cell text")); }},
        {"html end row", true, 0, [](auto& w) { w.EndRow(); }},
        {"html end", true, 4, [](auto& w) { w.EndDocument(); }},
        {"csv cell", false, 2, [](auto& w) { w.AddCell(wxS("Partition")); }},
        {"csv end row", false, 0, [](auto& w) { w.EndRow(); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh stream and fresh writers, and its step runs without a
        // BeginDocument first, so the failure belongs to that one operation.
        CShortStream out(c.allowed);
        CFormatStreamHTML html(out, wxS("T"));
        CFormatStreamCSV csv(out);
        // The two writers are unrelated types to the conditional operator. Casting one to the base
        // reference gives both branches a common type and avoids a copy.
        Kivo::FileManager::Format::CFormatStreamBase& writer = c.html ? static_cast<decltype(writer)>(html) : csv;
        // No result has been thrown yet; if the step returns normally, -1 remains and the
        // comparison with 2 fails.
        int thrown = -1;
        try {
            c.step(writer);
        } catch (EResult result) {
            thrown = result;
        }
        EXPECT_EQ(2, thrown);
        EXPECT_EQ(2, writer.GetStatus());
        // The bytes that fitted stay in the stream and nothing is added after the failure: the
        // "html cell" case ends with exactly 5.
        EXPECT_EQ(c.allowed, size_t(out.GetLength()));
    }
}

}  // namespace
