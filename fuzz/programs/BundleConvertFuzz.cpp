// Converts arbitrary bytes as a program bundle, the whole run: unpacking, the meta document,
// each program's conversion, the report and the new bundle. Whatever it made is removed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

#include "FuzzScratch.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "programs/convert/frontend/ProgramConverter.h"

namespace {

class CQuietPrompt : public Kivo::IUserPrompt {
public:
    int MessageBox(const wxString&, const wxString&, long) override { return wxOK; }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static CQuietPrompt prompt;
    static Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    static const std::string bundle = FuzzScratch::Path("in.vm5pbundle");
    wxLogNull quiet;
    if (FILE* f = std::fopen(bundle.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    using Programs::programConverter::CProgramConverter;
    CProgramConverter::SetYieldHook([] {});
    for (int model : {57, 45}) {
        CProgramConverter converter;
        Kivo::FileManager::CLocalFileCollection outputs;
        converter.ConvertBundle(model, Kivo::FileManager::CLocalFile::Create(wxString::FromUTF8(bundle)), outputs);
        // The new bundle's folder is kept for the program's exit: it goes now.
        for (uint32_t i = 0; i < outputs.Size(); ++i) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(outputs.At(i)->GetFullPath().utf8_string()).parent_path(),
                                        ec);
        }
    }
    std::remove(bundle.c_str());
    return 0;
}
