// Reads arbitrary bytes as the program reads its settings file (SettingsFileText, then the
// toolkit's store), saves what was read back into the store and reads that again: the
// second read must give the same settings (the two levels aside, which are written
// rounded).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include "FuzzScratch.h"
#include "src/main/settings/Settings.h"

namespace {

bool Same(const CSettings& a, const CSettings& b)
{
    return a.GetWorkingDir() == b.GetWorkingDir() && a.GetMediaFilesDir() == b.GetMediaFilesDir() &&
           a.GetProjectFileDir() == b.GetProjectFileDir() && a.GetDefaultProjectDir() == b.GetDefaultProjectDir() &&
           a.GetToolTipEnable() == b.GetToolTipEnable() && a.GetPlayKbdEnable() == b.GetPlayKbdEnable() &&
           a.GetOutputCodec() == b.GetOutputCodec() && a.GetConsolidateAtSave() == b.GetConsolidateAtSave() &&
           a.GetRecordTrig() == b.GetRecordTrig() && a.GetRecordCountIn() == b.GetRecordCountIn() &&
           a.GetInputMono() == b.GetInputMono() && a.GetCreateProjectFolder() == b.GetCreateProjectFolder();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    // The toolkit's own parser asserts on some malformed lines and reads on; its reports
    // would be most of each run's output.
    static const auto noAsserts = wxSetAssertHandler(nullptr);
    (void)noAsserts;
    static const std::string documents = FuzzScratch::Path("documents");
    wxLogNull quiet;
    std::error_code ec;
    std::filesystem::create_directories(documents, ec);
    const auto folders = [](CSettings& settings) {
        settings.SetFolderQueries([] { return wxString::FromUTF8(documents); },
                                  [] { return wxString::FromUTF8(documents); });
    };
    wxStringInputStream in(SettingsFileText(std::vector<uint8_t>(data, data + size)));
    wxFileConfig store(in);
    CSettings first(&store);
    folders(first);
    first.LoadSettings();

    // Saved over what was read, and read back.
    first.SaveSettings();
    CSettings second(&store);
    folders(second);
    second.LoadSettings();
    if (!Same(first, second))
        std::abort();
    std::filesystem::remove_all(documents, ec);
    return 0;
}
