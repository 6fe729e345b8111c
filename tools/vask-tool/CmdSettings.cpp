// "vask-tool settings show [--config FILE]": the program's "/Global" settings as it loads them
// (after the folder fix-ups), then the stored "/Window" and "/FileHistory" entries.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/sstream.h>
#include <wx/utils.h>

#include "kivo/filesystem/InputFile.h"
#include "src/framework/AppIdentity.h"
#include "src/main/settings/Settings.h"
#include "tools/vask-tool/Command.h"

namespace {

// Where the program keeps its configuration file: $XDG_CONFIG_HOME (when absolute) or
// ~/.config, then the vendor folder and the application name.
wxString DefaultConfigPath()
{
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || base.empty() || !wxIsAbsolutePath(base))
        base = wxFileName::GetHomeDir() + "/.config";
    return base + "/Ostrel/" + GetAppIdentity().GetAppName() + ".conf";
}

// Larger files are no settings the program wrote.
constexpr uint64_t kMaxConfigBytes = 16 * 1024 * 1024;

void PrintSetting(const wxString& key, const wxString& value)
{
    std::printf("%s=%s\n", static_cast<const char*>(key.utf8_str()), static_cast<const char*>(value.utf8_str()));
}

wxString BoolText(bool value)
{
    return value ? "1" : "0";
}

wxString LongText(long value)
{
    return wxString::Format("%ld", value);
}

void PrintGroup(wxConfigBase& config, const wxString& group)
{
    std::printf("[%s]\n", static_cast<const char*>(group.Mid(1).utf8_str()));
    if (!config.HasGroup(group))
        return;
    config.SetPath(group);
    wxString key;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie)) {
        wxString value;
        if (ReadSetting(config, key, value))
            PrintSetting(key, value);
    }
    config.SetPath("/");
}

int Show(const VaskTool::Args& args)
{
    wxString path;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--config" && i + 1 < args.size()) {
            path = wxString::FromUTF8(args[++i]);
        } else {
            std::fprintf(stderr, "settings show: unknown argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (path.empty())
        path = DefaultConfigPath();
    // Only a look: the file is read here and never written. Entries without a name are
    // left out, as the store cannot hold them.
    // A missing file gives the defaults, as it does for the program.
    std::vector<uint8_t> bytes;
    wxString error;
    if (Kivo::FileSystem::CheckInputFile(path, kMaxConfigBytes).result != Kivo::FileSystem::EInputFile::kMissing &&
        !Kivo::FileSystem::ReadInputFile(path, kMaxConfigBytes, bytes, error)) {
        std::fprintf(stderr, "settings show: %s: %s\n", static_cast<const char*>(path.utf8_str()),
                     static_cast<const char*>(error.utf8_str()));
        return 1;
    }
    int dropped = 0;
    wxStringInputStream text(SettingsFileText(bytes, &dropped));
    if (dropped > 0)
        std::fprintf(stderr, "settings show: %d entries without a name in %s are ignored\n", dropped,
                     static_cast<const char*>(path.utf8_str()));
    wxFileConfig config(text);

    CSettings settings(&config);
    settings.LoadSettings();
    std::printf("config: %s\n[Global]\n", static_cast<const char*>(path.utf8_str()));
    PrintSetting("WorkingDir", settings.GetWorkingDir());
    PrintSetting("MediaFilesDir", settings.GetMediaFilesDir());
    PrintSetting("ProjectFileDir", settings.GetProjectFileDir());
    PrintSetting("AudioLevel", CSettings::FormatReal(settings.GetAudioLevel()));
    PrintSetting("ToolTipEnable", BoolText(settings.GetToolTipEnable()));
    PrintSetting("PlayKbdEnable", BoolText(settings.GetPlayKbdEnable()));
    PrintSetting("OutputCodec", LongText(settings.GetOutputCodec()));
    PrintSetting("DefaultProjectDir", settings.GetDefaultProjectDir());
    PrintSetting("ConsolidateAtSave", BoolText(settings.GetConsolidateAtSave()));
    PrintSetting("RecordTrig", LongText(settings.GetRecordTrig()));
    PrintSetting("RecordCountIn", LongText(settings.GetRecordCountIn()));
    PrintSetting("RecordThreshold", CSettings::FormatReal(double(settings.GetRecordThreshold())));
    PrintSetting("InputMono", BoolText(settings.GetInputMono()));
    PrintSetting("CreateProjectFolder", BoolText(settings.GetCreateProjectFolder()));
    PrintGroup(config, "/Window");
    PrintGroup(config, CSettings::kFileHistoryGroup);
    return 0;
}

VaskTool::CRegister settingsShow("settings show", "[--config FILE]", Show);
}  // namespace
