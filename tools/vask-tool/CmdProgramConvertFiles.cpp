// program convert-files: the converter's front end over local files, the summary answered
// from the command line; every box's caption and text is printed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/defs.h>

#include "kivo/app/AppExit.h"
#include "kivo/app/DocumentOpener.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "programs/Archive.h"
#include "programs/convert/frontend/ProgramConverter.h"
#include "tools/vask-tool/Command.h"

namespace {

using VaskTool::Utf8;

// Prints every box and answers the summary's three-button box with the chosen button.
class CPrintingPrompt : public Kivo::IUserPrompt {
public:
    explicit CPrintingPrompt(int summaryAnswer) : m_summaryAnswer(summaryAnswer) {}

    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        Print(title, text);
        return (style & wxYES_NO) ? m_summaryAnswer : wxOK;
    }
    int LabelledBox(const Kivo::SLabelledBox& box) override
    {
        Print(box.m_title, box.m_text);
        std::printf("buttons=");
        const int answers[] = {wxOK, wxYES, wxNO, wxCANCEL};
        const long flags[] = {wxOK, wxYES, wxNO, wxCANCEL};
        const char* separator = "";
        for (size_t i = 0; i < 4; ++i) {
            if (box.m_style & flags[i]) {
                std::printf("%s%s", separator, Utf8(box.LabelOf(answers[i])).c_str());
                separator = "|";
            }
        }
        std::printf("\n");
        m_viewLog = m_viewLog || m_summaryAnswer == wxYES;
        return m_summaryAnswer;
    }
    // "View Log" was the answer to a summary.
    bool ChoseViewLog() const { return m_viewLog; }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }

private:
    static void Print(const wxString& title, const wxString& text)
    {
        std::printf("caption=%s\n", Utf8(title).c_str());
        std::string body = Utf8(text);
        // One line of output per box: line feeds shown as \n.
        std::string escaped;
        for (char c : body)
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::printf("text=%s\n", escaped.c_str());
    }

    int m_summaryAnswer;
    bool m_viewLog = false;
};

class CRememberingOpener : public Kivo::IDocumentOpener {
public:
    void OpenDocument(const wxString& path) override { m_paths.push_back(path); }
    std::vector<wxString> m_paths;
};

int ConvertFilesUsage()
{
    std::fprintf(stderr,
                 "usage: vask-tool program convert-files --model ID [--summary view-log|ok|cancel] "
                 "[--report OUT.html] FILE...\n");
    return 2;
}

int ConvertFiles(const VaskTool::Args& args)
{
    long model = -1;
    int summary = wxNO;
    std::string report;
    Kivo::FileManager::CLocalFileCollection inputs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--model" && hasValue) {
            char* end = nullptr;
            model = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || args[i].empty())
                return ConvertFilesUsage();
        } else if (a == "--summary" && hasValue) {
            const std::string& answer = args[++i];
            if (answer == "view-log")
                summary = wxYES;
            else if (answer == "ok")
                summary = wxNO;
            else if (answer == "cancel")
                summary = wxCANCEL;
            else
                return ConvertFilesUsage();
        } else if (a == "--report" && hasValue) {
            report = args[++i];
        } else if (a.rfind("--", 0) == 0) {
            return ConvertFilesUsage();
        } else {
            // Only program files are converted yet: none is larger than an archive.
            const wxString path = wxString::FromUTF8(a);
            const uint64_t limit = Programs::CArchive::kMaxFileBytes;
            const auto check = Kivo::FileSystem::CheckInputFile(path, limit);
            if (check.result != Kivo::FileSystem::EInputFile::kOk) {
                std::fprintf(stderr, "vask-tool: %s: %s\n", a.c_str(),
                             Utf8(Kivo::FileSystem::DescribeInputFile(check, limit)).c_str());
                return 1;
            }
            inputs.Add(path);
        }
    }
    if (model < 0 || inputs.Size() == 0)
        return ConvertFilesUsage();

    CPrintingPrompt prompt(summary);
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    CRememberingOpener opener;
    Kivo::TScopedService<Kivo::IDocumentOpener> openerGuard(opener);
    Programs::programConverter::CProgramConverter::SetYieldHook([] {});
    Kivo::FileManager::CLocalFileCollection outputs;
    const int code = Programs::programConverter::CProgramConverter::GetInstance().ConvertFiles(
        wxS("program"), int(model), inputs, outputs);
    for (uint32_t i = 0; i < outputs.Size(); ++i)
        std::printf("output=%s\n", Utf8(outputs.At(i)->GetFullPath()).c_str());
    for (const wxString& path : opener.m_paths)
        std::printf("opened=%s\n", Utf8(path).c_str());
    std::printf("code=%d\n", code);
    int status = code <= 1 ? 0 : 1;
    // The box told why the log could not be viewed; the run fails.
    if (prompt.ChoseViewLog() && opener.m_paths.empty())
        status = 1;
    if (!report.empty()) {
        std::vector<uint8_t> page;
        wxString error = opener.m_paths.empty() ? wxString("no report was opened") : wxString();
        if (!error.empty() ||
            !Kivo::FileSystem::ReadInputFile(opener.m_paths.back(), uint64_t(1) << 30, page, error) ||
            !Kivo::FileSystem::WriteFileSafely(wxString::FromUTF8(report), page.data(), page.size(), &error)) {
            std::fprintf(stderr, "vask-tool: no report written to %s: %s\n", report.c_str(), Utf8(error).c_str());
            status = 1;
        }
    }
    // The library the converter asked stops its worker before the exit hooks free what the
    // worker uses (it would make them again, after the toolkit has gone).
    Kivo::SoundLibrary::CSoundLibrary::FreeInstance();
    // The converted files and the report live in temporary folders, removed at exit.
    Kivo::CAppExit::RunAll();
    return status;
}

const VaskTool::CRegister programConvertFiles("program convert-files",
                                         "--model ID [--summary view-log|ok|cancel] [--report OUT.html] FILE...",
                                         ConvertFiles);

}  // namespace
