#pragma once
// The program converter's front end: per target model, which local file types convert into
// which of its types, and runs of conversions over lists of local files with their error
// box and summary. One process-wide object; GUI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/zip/Archive.h"

namespace Kivo::ProtocolManager {
class IProgress;
}

namespace Kivo::FileManager::Feature {
class CBundleMeta;
}

namespace Programs::programConverter {

class IBundleLibrary;

struct SConversionRule {
    std::string m_sourceExt;
    std::string m_targetExt;
    int32_t m_isBundle = 0;
    // Bundles: 1 when the converted bundle refers to its samples through the sound
    // library, 0 when it carries copies of its dependency files.
    int32_t m_relinkDependencies = 1;
};

class CProgramConverter : public Kivo::Zip::IZip {
public:
    static constexpr int kModelCount = 127;
    // The progress record's command number for archive work.
    static constexpr int32_t kProgressCommand = 20;

    // The converter installed in the registry's slot (kivo/app/Services.h); while none is, a
    // stand-in made with the rule table on first use. Installs the sound library's sound
    // identifier unless another one is.
    static CProgramConverter& GetInstance();

    // A converter of its own (tests); the program uses GetInstance.
    CProgramConverter();
    virtual ~CProgramConverter() = default;
    CProgramConverter(const CProgramConverter&) = delete;
    CProgramConverter& operator=(const CProgramConverter&) = delete;

    // Not owned; null for none.
    void SetProgress(Kivo::ProtocolManager::IProgress* progress) { m_progress = progress; }

    // Extensions compare byte for byte (case matters); model ids outside 0 to 126 have no rules.
    bool CanConvert(int modelId, const std::string& ext) const;
    std::string GetTargetExtension(int modelId, const std::string& ext) const;
    bool IsBundleExtension(int modelId, const std::string& ext) const;
    bool KeepsBundleDependencies(int modelId, const std::string& ext) const;
    std::vector<std::string> GetSourceExtensions(int modelId, const std::string& targetExt) const;
    const std::vector<SConversionRule>& GetRules(int modelId) const;

    // Converts the inputs one by one; every produced file is appended to outputs. The first
    // failing file ends the run with its code and an error box; programs converted show the
    // summary (Cancel there answers 6). A call while a run is going on answers 5 and leaves
    // that run alone.
    int ConvertFiles(const wxString& noun, int modelId, const Kivo::FileManager::CLocalFileCollection& inputs,
                     Kivo::FileManager::CLocalFileCollection& outputs);
    // Unpacks the bundle, converts every program its "meta.xml" lists, copies or relinks
    // their dependencies, and packs a new bundle with its own "meta.xml" and
    // "conversion-report.html" into a folder kept until the program exits; its path is
    // appended to outputs. The input is only read; nothing is written outside the
    // run's folders, and the new bundle exists only when complete. 0 or 1, else the
    // failing code (5, 6 cancelled, or a program's 3, 4, 5).
    int ConvertBundle(int modelId, const Kivo::FileManager::CLocalFileRef& bundleFile,
                      Kivo::FileManager::CLocalFileCollection& outputs);
    // Why the last bundle conversion stopped at one of its own steps (unpacking, a folder,
    // a copy, the report, the meta document, packing) or at writing a program, with the
    // system's reason where known; empty when it did not, or when a program's conversion
    // failed.
    const wxString& GetBundleFailure() const { return m_bundleFailure; }

    // Archive progress of a bundle's unpacking or packing: lets the GUI handle its events,
    // then hands the shown percentage to the reporter; 1 when the user cancelled.
    int OnZipProgress(double percent) override;
    // Which phase of a bundle's archive work runs (set by the bundle conversion).
    void SetArchivePhase(bool unpacking, bool twoPhase)
    {
        m_unpacking = unpacking;
        m_twoPhaseProgress = twoPhase;
    }
    bool IsRunning() const { return m_running; }

    // Hands one unpacked dependency file of a relinking bundle to the sound library's
    // local cache, once per run and only when the library neither lists nor holds it.
    void OfferToLibrary(const wxString& dependencyPath);
    // The library a relinking bundle asks; not owned, null for the process-wide one.
    void SetBundleLibrary(IBundleLibrary* library) { m_library = library; }

    // What OnZipProgress runs to let the GUI handle pending events; empty restores the
    // event loop's yield. Tests install a hook that does nothing (or one that re-enters).
    using YieldHook = std::function<void()>;
    static void SetYieldHook(YieldHook hook);

protected:
    // Seam for tests: writes the new bundle's meta document.
    virtual bool SaveBundleMeta(const Kivo::FileManager::Feature::CBundleMeta& meta);
    // Names a failed step of the bundle conversion (unless one was named already); 5.
    int FailBundle(const wxString& reason);
    // The same for a file of the run that could not be written: the error box names it.
    int FailBundleWrite(const wxString& reason);

private:
    int ConvertBundleInRun(int modelId, const Kivo::FileManager::CLocalFileRef& bundleFile,
                           Kivo::FileManager::CLocalFileCollection& outputs);
    const std::vector<SConversionRule>* RulesOf(int modelId) const;
    IBundleLibrary& Library();
    // A relinking bundle's new name for a dependency: the library's file in the old folder,
    // the old name when the library does not know it, none when it knows it without a file.
    std::optional<wxString> RelinkedName(const wxString& dep, int modelId);

    Kivo::ProtocolManager::IProgress* m_progress = nullptr;
    std::array<std::vector<SConversionRule>, kModelCount> m_rules;
    bool m_unpacking = false;
    bool m_twoPhaseProgress = false;
    std::set<std::wstring> m_handledFiles;
    bool m_running = false;
    IBundleLibrary* m_library = nullptr;
    wxString m_bundleFailure;
    wxString m_writeFailure;  // the run's file that could not be written, and why
};

// Answers the file manager's download chooser from the converter's rule table.
class CSourceExtensionsAdapter : public Kivo::FileManager::Util::ISourceExtensions {
public:
    // Without a converter it asks the one GetInstance answers at each call.
    CSourceExtensionsAdapter() = default;
    explicit CSourceExtensionsAdapter(const CProgramConverter& converter) : m_converter(&converter) {}
    void GetSourceExtensions(const wxString& extension, int32_t modelId, wxArrayString& out) override;

private:
    const CProgramConverter* m_converter = nullptr;
};

// The adapter over the installed converter, for InstallServices.
Kivo::FileManager::Util::ISourceExtensions& GetSourceExtensionsAdapter();

}  // namespace Programs::programConverter
