#pragma once
// Reads a page of the HTML table writer back as a browser would: the title, the heading, and
// between "<table>" and "</table>" each row's class and each cell's tag, class and text, the
// writer's escapes undone. Anything else there (markup a text opened, a quote that ended an
// attribute early, a stray "&") fails the read, so a check compares what went in with what a
// reader gets out instead of looking for a text in the page. Header only: the fuzz targets
// use it too.

#include <string>
#include <string_view>
#include <vector>

namespace VaskTest {

struct SHtmlCell {
    std::string tag;  // "th" or "td"
    std::string cssClass;
    std::string text;
};

struct SHtmlRow {
    std::string cssClass;
    std::vector<SHtmlCell> cells;
};

struct SHtmlPage {
    bool titled = false;
    std::string title;
    std::string heading;  // the <h1>
    std::vector<SHtmlRow> rows;
};

// raw without its escapes ("&amp;", "&lt;", "&gt;", "&quot;", and "<br>" for a line feed
// where lineBreaks); false for any other markup character in it.
inline bool UnescapeHtml(std::string_view raw, bool lineBreaks, std::string& out)
{
    static const struct {
        std::string_view escape;
        char c;
    } kEscapes[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
    out.clear();
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '&') {
            bool known = false;
            for (const auto& e : kEscapes) {
                if (raw.substr(i, e.escape.size()) == e.escape) {
                    out += e.c;
                    i += e.escape.size();
                    known = true;
                    break;
                }
            }
            if (!known)
                return false;
        } else if (c == '<' && lineBreaks && raw.substr(i, 4) == "<br>") {
            out += '\n';
            i += 4;
        } else if (c == '<' || c == '>' || c == '"') {
            return false;
        } else {
            out += c;
            ++i;
        }
    }
    return true;
}

namespace HtmlDetail {

inline void SkipBlanks(std::string_view html, size_t& at)
{
    while (at < html.size() && (html[at] == ' ' || html[at] == '\n'))
        ++at;
}

inline bool Take(std::string_view html, size_t& at, std::string_view text)
{
    if (html.substr(at, text.size()) != text)
        return false;
    at += text.size();
    return true;
}

// After the tag's name: nothing or ` class="VALUE"`, then ">".
inline bool TakeClassAndEnd(std::string_view html, size_t& at, std::string& cssClass)
{
    cssClass.clear();
    if (Take(html, at, " class=\"")) {
        const size_t end = html.find('"', at);
        if (end == std::string_view::npos || !UnescapeHtml(html.substr(at, end - at), false, cssClass))
            return false;
        at = end + 1;
    }
    return Take(html, at, ">");
}

// The text of the element that starts at `at`, up to its end tag.
inline bool TakeText(std::string_view html, size_t& at, std::string_view endTag, bool lineBreaks, std::string& text)
{
    size_t end = at;
    while ((end = html.find('<', end)) != std::string_view::npos && lineBreaks && html.substr(end, 4) == "<br>")
        end += 4;
    if (end == std::string_view::npos || html.substr(end, endTag.size()) != endTag)
        return false;
    if (!UnescapeHtml(html.substr(at, end - at), lineBreaks, text))
        return false;
    at = end + endTag.size();
    return true;
}

inline bool ReadRow(std::string_view html, size_t& at, SHtmlRow& row)
{
    if (!Take(html, at, "<tr") || !TakeClassAndEnd(html, at, row.cssClass))
        return false;
    for (;;) {
        SkipBlanks(html, at);
        if (Take(html, at, "</tr>"))
            return true;
        SHtmlCell cell;
        if (Take(html, at, "<th"))
            cell.tag = "th";
        else if (Take(html, at, "<td"))
            cell.tag = "td";
        else
            return false;
        if (!TakeClassAndEnd(html, at, cell.cssClass) ||
            !TakeText(html, at, "</" + cell.tag + ">", true, cell.text))
            return false;
        row.cells.push_back(std::move(cell));
    }
}

}  // namespace HtmlDetail

// False when the page has no table, anything in it is not the writer's markup, or a row or
// cell follows it.
inline bool ReadHtmlPage(std::string_view html, SHtmlPage& page)
{
    using namespace HtmlDetail;
    page = SHtmlPage();
    // Everything before the table is the writer's own text, but for the title and heading.
    const size_t table = html.find("<table>");
    if (table == std::string_view::npos)
        return false;
    const std::string_view head = html.substr(0, table);
    if (size_t at = head.find("<title>"); at != std::string_view::npos) {
        at += 7;
        page.titled = true;
        if (!TakeText(head, at, "</title>", false, page.title))
            return false;
    }
    if (size_t at = head.find("<h1>"); at != std::string_view::npos) {
        at += 4;
        if (!TakeText(head, at, "</h1>", false, page.heading))
            return false;
    }
    size_t at = table + 7;
    for (;;) {
        SkipBlanks(html, at);
        if (Take(html, at, "</table>")) {
            // One table a page: no row or cell after it.
            const std::string_view rest = html.substr(at);
            for (std::string_view tag : {"<table", "<tr", "<td", "<th"})
                if (rest.find(tag) != std::string_view::npos)
                    return false;
            return true;
        }
        SHtmlRow row;
        if (!ReadRow(html, at, row))
            return false;
        page.rows.push_back(std::move(row));
    }
}

}  // namespace VaskTest
