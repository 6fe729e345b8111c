// "vask-tool report ...": a table read from standard input (one row a line, cells separated
// by tabs) written as an HTML page or a CSV file, the way the librarian's reports are.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <sys/wait.h>


#include "kivo/app/DocumentOpener.h"
#include "kivo/filemanager/format/FormatStream.h"
#include "kivo/filesystem/SafeWrite.h"
#include "tools/vask-tool/Command.h"

namespace {

using Kivo::FileManager::Format::CFormatStreamBase;

void WriteRows(CFormatStreamBase& writer)
{
    writer.BeginDocument();
    std::string line;
    while (std::getline(std::cin, line)) {
        writer.BeginRow();
        size_t start = 0;
        while (true) {
            const size_t tab = line.find('\t', start);
            writer.AddCell(wxString::FromUTF8(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        writer.EndRow();
    }
    writer.EndDocument();
}

// html: with the title; csv otherwise. The document is built whole, then written at once;
// the file appears only when complete.
int WriteReport(bool html, const wxString& title, const wxString& path)
{
    Kivo::FileSystem::CSafeWrite target(path);
    if (!target.IsOk()) {
        std::fprintf(stderr, "report: %s\n", target.GetErrorText().utf8_str().data());
        return 1;
    }
    Kivo::FileManager::Format::CFormatStreamHTML page(title);
    Kivo::FileManager::Format::CFormatStreamCSV table;
    CFormatStreamBase& writer = html ? static_cast<CFormatStreamBase&>(page) : table;
    WriteRows(writer);
    if (!target.Write(writer.GetBuffer().data(), writer.GetBuffer().size()) || !target.Commit()) {
        std::fprintf(stderr, "report: %s\n", target.GetErrorText().utf8_str().data());
        return 1;
    }
    return 0;
}

int Html(const VaskTool::Args& args)
{
    wxString title;
    bool open = false;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--title" && i + 1 < args.size())
            title = wxString::FromUTF8(args[++i]);
        else if (args[i] == "--open")
            open = true;
        else
            out = args[i];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: vask-tool report html [--title T] [--open] OUT\n");
        return 2;
    }
    const int result = WriteReport(true, title, wxString::FromUTF8(out));
    if (result == 0 && open) {
        // As the program opens its reports; waited for so a script can check what ran.
        const pid_t pid = Kivo::CXdgDocumentOpener::Launch(wxString::FromUTF8(out));
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
    }
    return result;
}

int Csv(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool report csv OUT\n");
        return 2;
    }
    return WriteReport(false, wxString(), wxString::FromUTF8(args[0]));
}

VaskTool::CRegister reportHtml("report html",
                               "[--title T] [--open] OUT   tab-separated rows from stdin as an HTML page", Html);
VaskTool::CRegister reportCsv("report csv", "OUT   tab-separated rows from stdin as a CSV file (Windows-1252)", Csv);

}  // namespace
