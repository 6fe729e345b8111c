// vask-tool import: one import run into a project file, as the import page would make it.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

#include <wx/filename.h>

#include "import/ImportList.h"
#include "import/Importer.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/SyncScope.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/ProjectFolder.h"
#include "tools/vask-tool/StderrPrompt.h"

namespace {

// Imports files or one folder into a project file and prints the strokes that were added.
// ParseImportRequest walks the arguments and hands each option to ParseOption, which writes
// straight into the settings of SImportRequest. Import then reads the project if it exists, runs
// an ImportList with those settings inside a sync scope, and saves. The highest stroke id and the
// media count taken before the run tell what it brought in. A run that fails without adding
// anything ends before the save.
const char kImportRunUsage[] =
    "PROJECT --mode add|single|selection|multi|auto|manual|split [--kind 0|1|2|3] [--start-key K] "
    "[--interval N] [--root-from-name] [--rule name|number] [--detect-pitch] [--threshold DB] "
    "[--loop-percent P] [--exact-cut] [--continuous] [--two-segments] [--selection B E] (FILES... | --folder DIR)";

// Message boxes and status texts go to stderr.

class CStderrProgress : public IImportProgress {
public:
    bool OnImportProgress(int32_t) override { return true; }
    void OnImportMessage(const wxString& text) override
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    }
};

// Writes value only on success, so a refused text leaves the setting as it was.
bool ToInt(const std::string& text, int32_t& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}

// Files and folder exclude each other: ParseImportRequest accepts a request only if exactly one of
// them is filled.
struct SImportRequest {
    wxString project;
    SImportSettings settings;
    wxArrayString files;
    wxString folder;
};

// Moves i onto the value it takes, so the caller's loop does not read that word again. At the end
// of the list it returns false and leaves i alone.
bool TakeValue(const VaskTool::Args& args, size_t& i, std::string& value)
{
    if (i + 1 >= args.size())
        return false;
    value = args[++i];
    return true;
}

// Shares i with the loop in ParseImportRequest. On success i stands on the last word the option
// used, and the loop's increment goes on from there: --selection 10 20 at index 3 leaves i at 5.
// On failure the settings may be partly filled, and the caller drops the request.
bool ParseOption(const VaskTool::Args& args, size_t& i, SImportRequest& r)
{
    static const std::map<std::string, EImportMode> modes = {
        {"add", EImportMode::kAdd},       {"single", EImportMode::kSingle}, {"selection", EImportMode::kSelection},
        {"multi", EImportMode::kMulti},   {"auto", EImportMode::kAuto},     {"manual", EImportMode::kManual},
        {"split", EImportMode::kSplit}};
    // Pointers to members tie each option word to the setting it fills, so another option with a
    // plain integer value needs only a row here. The flags below work the same way for options
    // without a value.
    static const std::map<std::string, int32_t SImportSettings::*> numbers = {
        {"--kind", &SImportSettings::m_importerKind},    {"--start-key", &SImportSettings::m_startKey},
        {"--interval", &SImportSettings::m_keyInterval}, {"--threshold", &SImportSettings::m_thresholdDb},
        {"--loop-percent", &SImportSettings::m_loopLengthPercent}};
    static const std::map<std::string, bool SImportSettings::*> flags = {
        {"--root-from-name", &SImportSettings::m_rootFromName},
        {"--detect-pitch", &SImportSettings::m_detectPitch},
        {"--two-segments", &SImportSettings::m_allowTwoSegments}};
    SImportSettings& s = r.settings;
    // Bound to the option word before TakeValue moves i, so it goes on naming the option and not
    // its value.
    const std::string& a = args[i];
    std::string v;
    if (flags.count(a)) {
        s.*flags.at(a) = true;
    } else if (a == "--exact-cut" || a == "--continuous") {
        (a == "--exact-cut" ? s.m_exactCut : s.m_continuous) = 1;
    } else if (numbers.count(a)) {
        return TakeValue(args, i, v) && ToInt(v, s.*numbers.at(a));
    } else if (a == "--mode") {
        if (!TakeValue(args, i, v) || !modes.count(v))
            return false;
        s.m_mode = int32_t(modes.at(v));
    } else if (a == "--rule") {
        if (!TakeValue(args, i, v) || (v != "name" && v != "number"))
            return false;
        s.m_nameRule = v == "number" ? 1 : 0;
    } else if (a == "--selection") {
        std::string e;
        return TakeValue(args, i, v) && TakeValue(args, i, e) && ToInt(v, s.m_selectionBegin) &&
               ToInt(e, s.m_selectionEnd);
    } else if (a == "--folder") {
        if (!TakeValue(args, i, v))
            return false;
        // DirName takes the whole text as a directory. A plain wxFileName would split the last
        // component off as a file name, and GetPath would then lose it.
        wxFileName folder = wxFileName::DirName(wxString::FromUTF8(v));
        folder.MakeAbsolute();
        r.folder = folder.GetPath();
    } else {
        return false;
    }
    return true;
}

bool ParseImportRequest(const VaskTool::Args& args, SImportRequest& r)
{
    // The mode has no default on the command line; a request without --mode is refused.
    bool haveMode = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--", 0) == 0) {
            haveMode = haveMode || args[i] == "--mode";
            if (!ParseOption(args, i, r))
                return false;
        } else if (r.project.empty()) {
            r.project = wxString::FromUTF8(args[i]);
        } else {
            wxFileName file(wxString::FromUTF8(args[i]));
            file.MakeAbsolute();
            r.files.Add(file.GetFullPath());
        }
    }
    // The two empty tests differ only if exactly one of files and folder is filled. With both or
    // neither given they are equal and the request fails.
    return haveMode && !r.project.empty() && (r.files.empty() != r.folder.empty());
}

// The key is passed in separately because it is read from the zone, not from the stroke.
void PrintStroke(int key, const Project::CStroke& s)
{
    using namespace Project;
    std::printf("key %d begin %.3f start %.3f stop %.3f end %.3f loop %.3f %.3f xfade %.3f strength %d warn %d\n", key,
                s.GetNumber(kStrokeBegin), s.GetNumber(kStrokeStart), s.GetNumber(kStrokeStop),
                s.GetNumber(kStrokeEnd), s.GetNumber(kStrokeLoopStart), s.GetNumber(kStrokeLoopLengthLong),
                s.GetNumber(kStrokeLoopXFadeLengthLong), s.GetInt(kStrokeStrength), s.GetInt(kStrokeStrokeWarnInfo));
}

int Import(const VaskTool::Args& args)
{
    SImportRequest r;
    if (!ParseImportRequest(args, r)) {
        std::fprintf(stderr, "usage: vask-tool import %s\n", kImportRunUsage);
        return 2;
    }
    wxFileName projectName(r.project);
    projectName.MakeAbsolute();
    r.project = projectName.GetFullPath();
    const VaskTool::CProjectFolder folder(std::string(r.project.utf8_str()));
    Project::CProject project;
    // A project file that does not exist is no error: the import starts from an empty project,
    // which is saved under that path. An existing file that cannot be read ends the command before
    // anything is changed.
    if (wxFileName::FileExists(r.project) && !folder.Read(project))
        return 1;
    VaskTool::CStderrPrompt prompt;
    CStderrProgress progress;
    // The prompt and the progress object are declared before their users, so both outlive this
    // guard and the import below.
    Kivo::TScopedService<Kivo::IUserPrompt> installPrompt(prompt);
    r.settings.Assign(r.settings, &progress);
    // Strokes with an id above this mark were made by this run. It serves both the test for an
    // empty run and the choice of strokes to print.
    const int32_t before = project.GetMaxStrokeId();
    const size_t mediaBefore = size_t(std::distance(project.MediaFileBegin(), project.MediaFileEnd()));
    int32_t result = 0;
    // A missing folder gets its result without an import being started. As nothing was added, it
    // ends in the failure branch below and no project is written.
    if (!r.folder.empty() && !wxFileName::DirExists(r.folder)) {
        result = kImportDirAccess;
    } else {
        // The scope ends with this block, so the counts that follow are taken after it has closed.
        Project::CSyncScope scope(project, 0);
        // In selection mode only the first file is analysed and further files are ignored. Index 0
        // exists there, since a request without a folder has at least one file.
        ImportList list(r.settings);
        if (!r.folder.empty())
            result = list.AddFolder(r.folder, project);
        else if (r.settings.m_mode == int32_t(EImportMode::kSelection))
            result = list.AnalyseFile(r.files[0], project);
        else
            result = list.AddFiles(r.files, project);
    }
    // A run that brought nothing in because its files were refused, or found none in a
    // folder, is a failure: no project is written. Files the project holds already are no
    // refusal.
    const bool nothing = project.GetMaxStrokeId() == before &&
                         size_t(std::distance(project.MediaFileBegin(), project.MediaFileEnd())) == mediaBefore;
    // Success with nothing added counts as an empty folder only if the project held no media
    // before. If it did, the folder's files may be in it already, and the run stays a success.
    if (nothing && result == kImportSuccess && !r.folder.empty() && mediaBefore == 0)
        result = kImportDirEmpty;
    // Both conditions are needed. A run that reports an error but still added something goes on to
    // be saved, prints that result with its new strokes and returns 0.
    if (nothing && result != kImportSuccess) {
        std::fprintf(stderr, "result %d %s\n", result, static_cast<const char*>(GetImportResultText(result).utf8_str()));
        return 1;
    }
    // The result is told once the project is saved, so a failed save never follows "Success".
    if (!folder.Write(project))
        return 1;
    std::printf("result %d %s\n", result, static_cast<const char*>(GetImportResultText(result).utf8_str()));
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s)
            if ((**s).GetId() > before)
                PrintStroke((**z).GetInt(Project::kZoneRootKey), **s);
    return 0;
}

VaskTool::CRegister import("import", kImportRunUsage, Import);

}  // namespace
