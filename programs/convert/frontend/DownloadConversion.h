#pragma once
// Older programs offered for a bank download or dropped on the librarian, converted by a
// program converter for the model of the current product, and the summary of a converted
// bundle's programs.

#include "kivo/filemanager/feature/ProgramConversion.h"
#include "programs/convert/frontend/ProgramConverter.h"

namespace Programs::programConverter {

class CDownloadConversion final : public Kivo::FileManager::Feature::IProgramConversion {
public:
    // Without a converter it uses the one GetInstance answers at each call.
    CDownloadConversion() = default;
    explicit CDownloadConversion(CProgramConverter& converter) : m_converter(&converter) {}

    bool CanConvert(const wxString& extension) override;
    bool LeavesSoundsToLibrary(const wxString& extension) override;
    // The converter shows its own error box or summary; what it made is appended either way.
    int Convert(const wxString& noun, const Kivo::FileManager::CLocalFileCollection& inputs,
                Kivo::FileManager::CLocalFileCollection& outputs) override;

    // The current product's model id, -1 without a product.
    static int CurrentModelId();

private:
    CProgramConverter& Converter() const { return m_converter ? *m_converter : CProgramConverter::GetInstance(); }

    CProgramConverter* m_converter = nullptr;
};

// The summary through the installed prompt (ShowConversionSummary).
class CBundleConversionSummary final : public Kivo::FileManager::Feature::IConversionSummary {
public:
    void ShowSummary(const wxString& noun, const wxString& reportPath, size_t total, size_t withIssues) override;
};

// The conversion over the installed converter, for InstallServices.
Kivo::FileManager::Feature::IProgramConversion& GetDownloadConversion();
// The process-wide summary, for InstallServices.
Kivo::FileManager::Feature::IConversionSummary& GetConversionSummary();

}  // namespace Programs::programConverter
