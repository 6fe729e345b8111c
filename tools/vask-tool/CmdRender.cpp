// Rendering commands: a zone's stroke through the processing chain into a WAV file.
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "audio/MediaSource.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeExport.h"
#include "project/FileReader.h"
#include "project/FileResult.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Zone.h"
#include "tools/vask-tool/ActiveStroke.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/InputCheck.h"

namespace {

using VaskTool::ActiveStroke;

// Loads the project, finds the zone by its root key, takes that zone's active stroke and exports
// it to the WAV file. Each step runs only if the one before succeeded, and the first failure
// prints its own message.
int Render(const VaskTool::Args& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vask-tool render PROJECT ZONEKEY OUT.wav\n");
        return 2;
    }
    wxFileName in(wxString::FromUTF8(args[0]));
    wxFileName out(wxString::FromUTF8(args[2]));
    // Done while the caller's directory is still current, since the change below would give a
    // relative output path another meaning.
    in.MakeAbsolute();
    out.MakeAbsolute();
    const wxString cwd = wxGetCwd();
    // Media paths are resolved against the project file's own folder.
    wxSetWorkingDirectory(in.GetPath());
    // One pass through one stroke: its media is read from the file as the render asks.
    struct SStreamedMedia {
        // The initializer installs the streaming opener and keeps the previous one, which the
        // destructor puts back on leaving the function. Being declared before the project and the
        // audio objects, it outlives both.
        NAudio::TMediaOpener old = NAudio::SetMediaOpener(NAudio::OpenMediaStream);
        ~SStreamedMedia() { NAudio::SetMediaOpener(std::move(old)); }
    } streamed;
    Project::CProject project;
    const int rc = Project::ReadProjectFile(in.GetFullPath(), project);
    // Stays 1 unless the export succeeds, so the failing branches need no return and all reach the
    // directory restore at the end.
    int result = 1;
    if (rc != Project::kFileOk) {
        std::fprintf(stderr, "render: %s: %s\n", args[0].c_str(),
                     static_cast<const char*>(Project::GetFileResultText(rc).utf8_str()));
        if (rc == Project::kFileOpenError)
            VaskTool::ReportUnreadable("render", args[0], Project::kMaxProjectFileBytes);
    } else if (const Project::CZone* zone = project.GetZoneByRootKey(std::atoi(args[1].c_str())); !zone) {
        std::fprintf(stderr, "no zone at key %s\n", args[1].c_str());
    } else if (const Project::CStroke* stroke = ActiveStroke(*zone); !stroke) {
        std::fprintf(stderr, "the zone has no stroke\n");
    } else {
        NAudio::CProjectAccess access(project);
        NAudio::CAStroke audio(access, uint32_t(stroke->GetId()), "vask-tool");
        NAudio::SExportInfo info;
        // Unreadable media gives only a warning. The export is still tried, and its outcome alone
        // decides the exit status.
        if (!audio.HasMedia())
            std::fprintf(stderr, "media not readable: %s\n",
                         static_cast<const char*>(access.GetStrokeMediaPath(stroke->GetId()).utf8_str()));
        if (NAudio::ExportStroke(audio, out.GetFullPath(), info)) {
            std::printf("stroke %d rate %.3f channels %d frames %d peak %.6f", stroke->GetId(), info.rate,
                        info.channels, info.frames, info.peak);
            // The loop values are printed only for a looping export, so a line without "loop"
            // means there is none.
            if (info.looping)
                std::printf(" loop %d %d", info.loopStart, info.loopLength);
            std::printf("\n");
            result = 0;
        } else {
            std::fprintf(stderr, "%s\n", static_cast<const char*>(info.error.utf8_str()));
        }
    }
    wxSetWorkingDirectory(cwd);
    return result;
}

VaskTool::CRegister render("render", "PROJECT ZONEKEY OUT.wav", Render);

}  // namespace
