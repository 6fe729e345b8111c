#pragma once
// Table document writers: begin document, rows of cells, end document, written straight
// through to an output stream that the caller opened and owns, or built whole in memory
// (GetBuffer) for a file to be written at once.
//
// A short write (disk full, failing stream) sets status 2 and throws EResult 2 from the
// operation that was writing; the bytes already accepted stay in the stream.

#include <cstring>
#include <string>

#include <wx/string.h>

class wxOutputStream;

namespace Kivo::FileManager::Format {

enum EResult : int { kFormatOk = 0, kFormatShortWrite = 2 };

class CFormatStreamBase {
public:
    explicit CFormatStreamBase(wxOutputStream& output) : m_output(&output) {}
    // Into the writer's own buffer.
    CFormatStreamBase() = default;
    CFormatStreamBase(const CFormatStreamBase&) = delete;
    CFormatStreamBase& operator=(const CFormatStreamBase&) = delete;

    virtual void BeginDocument() = 0;
    virtual void EndDocument() = 0;
    virtual void BeginRow() = 0;
    virtual void AddCell(const wxString& text) = 0;
    virtual void EndRow() = 0;
    // Raw text, converted to the writer's encoding.
    virtual void Write(const wxString& text) = 0;

    int GetStatus() const { return m_status; }
    // The document so far, when the writer has no output stream.
    const std::string& GetBuffer() const { return m_buffer; }

protected:
    ~CFormatStreamBase() = default;
    // Writes the bytes in one call; a short write sets status 2 and throws it.
    void WriteBytes(const char* data, size_t size);

    wxOutputStream* m_output = nullptr;  // not owned; null: the buffer
    int m_status = kFormatOk;
    std::string m_buffer;
};

// A page with a style block, a header bar with the logo and the title, and the table.
// Cell texts, classes and the title are escaped (& < > "); line feeds in cells become <br>.
class CFormatStreamHTML : public CFormatStreamBase {
public:
    CFormatStreamHTML(wxOutputStream& output, const wxString& title) : CFormatStreamBase(output), m_title(title) {}
    explicit CFormatStreamHTML(const wxString& title) : m_title(title) {}
    virtual ~CFormatStreamHTML() = default;

    void BeginDocument() override;
    void EndDocument() override;
    void BeginRow() override;
    void AddCell(const wxString& text) override;
    void EndRow() override;
    // UTF-8, which holds every text.
    void Write(const wxString& text) override;
    // Text that is UTF-8 already, as it is.
    void WriteUtf8(const char* text) { WriteBytes(text, std::strlen(text)); }

    // Hooks for reports: extra style rules (inside the style element), extra head content
    // (after it) and extra header-bar content (after the title).
    virtual void AddStyle() {}
    virtual void AddScript() {}
    virtual void AddHeader() {}

    // Header cells (th) in the first row after BeginDocument, data cells (td) after it.
    void WriteCell(const wxString& text, const wxString& cssClass);
    void BeginRowWithClass(const wxString& cssClass);

    static wxString Escape(const wxString& text);

private:
    // UTF-8 of text with & < > " escaped, and line feeds as <br> when asked.
    static void AppendEscaped(std::string& out, const wxString& text, bool lineBreaks);

    int m_rowCount = 0;
    wxString m_title;
    std::string m_line;  // reused for every cell
};

// Semicolon-separated quoted cells, one row a line, in Windows-1252 with "?" for a
// character it lacks; a double quote inside a cell is doubled.
class CFormatStreamCSV : public CFormatStreamBase {
public:
    explicit CFormatStreamCSV(wxOutputStream& output) : CFormatStreamBase(output) {}
    CFormatStreamCSV() = default;
    virtual ~CFormatStreamCSV() = default;

    void BeginDocument() override {}
    void EndDocument() override {}
    void BeginRow() override {}
    void AddCell(const wxString& text) override;
    void EndRow() override;
    void Write(const wxString& text) override;
};

}  // namespace Kivo::FileManager::Format
