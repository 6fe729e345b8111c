// vask-tool import-run: the import page's common run over a project file (add, by name or to
// a key), with its result text, application state and the new media ids.
#include <cstdio>
#include <set>
#include <string>

#include <wx/filename.h>

#include "import/Importer.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "project/MediaFile.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncHandler.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/tab/logic/ImportRun.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"
#include "tools/vask-tool/StderrPrompt.h"

namespace {

// Runs the import page's logic on a project without a window and prints what came of it.
// ImportPageRun parses the words, installs the prompt, opens the project if its file exists and
// lets CImportRun import the files in the way the mode option chose. Media ids collected before
// the run are compared with those after it to list the new ones. Once the run has been reached,
// the project is written even if the import failed.
const char kImportPageUsage[] = "PROJECT (--add | --by-name | --key N) FILES...";


// The project manager is given a view to report to, and this one ignores its events. ImportPageRun
// declares it before the manager, so it outlives the manager that holds its address.
class CNoView : public Project::IView {
public:
    void OnSync(Project::CProject&, const Project::CSyncInfo&) override {}
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}
};

std::set<int32_t> MediaIds(const Project::CProject& project)
{
    std::set<int32_t> ids;
    for (auto it = project.MediaFileBegin(); it != project.MediaFileEnd(); ++it)
        ids.insert((*it)->GetId());
    return ids;
}

int ImportPageRun(const VaskTool::Args& args)
{
    std::string project, how;
    int32_t key = -1;
    wxArrayString files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--add" || a == "--by-name") {
            how = a;
        } else if (a == "--key" && i + 1 < args.size()) {
            how = a;
            char* end = nullptr;
            const long k = std::strtol(args[++i].c_str(), &end, 10);
            // Clearing the mode is how a bad key is refused: the check after the loop then prints
            // the usage text. Keys 0 to 126 pass, 127 does not.
            if (*end != '\0' || k < 0 || k > 126)
                how.clear();
            key = int32_t(k);
        } else if (a.rfind("--", 0) == 0) {
            // Leaving the loop at once matters, because a later mode option would set the mode
            // again and hide the unknown word.
            how.clear();
            break;
        } else if (project.empty()) {
            // The first plain word is the project; the plain words after it are files to import.
            project = a;
        } else {
            wxFileName file(wxString::FromUTF8(a));
            file.MakeAbsolute();
            files.Add(file.GetFullPath());
        }
    }
    if (project.empty() || how.empty()) {
        std::fprintf(stderr, "usage: vask-tool import-run %s\n", kImportPageUsage);
        return 2;
    }
    wxFileName name(wxString::FromUTF8(project));
    name.MakeAbsolute();
    VaskTool::CStderrPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> installPrompt(prompt);
    CNoView view;
    Project::CProjectManager manager(&view);
    // A path with no file yet is no error. The open is skipped, the run works on the manager's
    // initial project, and that is written to the path at the end.
    if (name.FileExists() && manager.OpenProject(name.GetFullPath()) != Project::CProjectManager::kDone) {
        std::fprintf(stderr, "import-run: cannot open %s\n", project.c_str());
        return 1;
    }
    const VaskTool::CProjectFolder folder(std::string(name.GetFullPath().utf8_str()));
    Project::CProject& current = manager.GetProject();
    const std::set<int32_t> before = MediaIds(current);

    ImportRun::CImportRun run;
    bool ok = true;
    // Without files no import runs and no result line is printed, but the project is still
    // written.
    if (!files.empty()) {
        if (how == "--by-name") {
            ok = run.AddFiles(files, false);
        } else if (how == "--add") {
            // Takes over the page's settings and then fixes the mode, so the files are added
            // whatever mode the page held.
            SImportSettings settings = run.SettingsFromPage();
            settings.m_mode = int32_t(EImportMode::kAdd);
            ok = run.RunImport(files, wxArrayString(), settings);
        } else {
            run.AssignFilesToKey(key, files, false);
            // Success is read from the last result here, where the two other ways use the return
            // value of their call.
            ok = run.GetLastResult() == 0;
        }
        const int32_t result = run.GetLastResult();
        if (result < 0) {
            std::printf("result none\n");
        } else {
            std::printf("result %d %s\n", result,
                        static_cast<const char*>(ImportRun::ResultText(result, run.GetLastSettings().m_mode).utf8_str()));
            // Results 0 and 7 both leave the application idle; the other results from 1 up are
            // shown as an error state with their text.
            if (result != 0 && result != 7)
                std::printf("state %d Import Failed: %s\n", int(kError),
                            static_cast<const char*>(GetImportResultText(result).utf8_str()));
            else
                std::printf("state %d\n", int(kIdle));
        }
    }
    std::printf("media");
    for (int32_t id : MediaIds(current))
        if (!before.count(id))
            std::printf(" %d", id);
    std::printf("\n");
    if (!folder.Write(current))
        return 1;
    return ok ? 0 : 1;
}

VaskTool::CRegister importRun("import-run", kImportPageUsage, ImportPageRun);

}  // namespace
