#pragma once
// Older programs offered for a bank download, converted by a program converter for the
// model of the current product.

#include "kivo/filemanager/feature/ProgramConversion.h"
#include "programs/convert/frontend/ProgramConverter.h"

namespace Programs::programConverter {

class CDownloadConversion final : public Kivo::FileManager::Feature::IProgramConversion {
public:
    // Without a converter it uses the one GetInstance answers at each call.
    CDownloadConversion() = default;
    explicit CDownloadConversion(CProgramConverter& converter) : m_converter(&converter) {}

    bool CanConvert(const wxString& extension) override;
    // The converter shows its own error box or summary; what it made is appended either way.
    void Convert(const wxString& noun, const Kivo::FileManager::CLocalFileCollection& inputs,
                 Kivo::FileManager::CLocalFileCollection& outputs) override;

    // The current product's model id, -1 without a product.
    static int CurrentModelId();

private:
    CProgramConverter& Converter() const { return m_converter ? *m_converter : CProgramConverter::GetInstance(); }

    CProgramConverter* m_converter = nullptr;
};

// The conversion over the installed converter, for InstallServices.
Kivo::FileManager::Feature::IProgramConversion& GetDownloadConversion();

}  // namespace Programs::programConverter
