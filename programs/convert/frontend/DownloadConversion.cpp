/*
 * Adapts the program converter and the summary dialog to the interfaces the file manager calls.
 * The converter and the current product's model are looked up on each call, so a change of product
 * takes effect at the next one.
 */
#include "programs/convert/frontend/DownloadConversion.h"

#include <string>

#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "programs/convert/frontend/ConversionSummary.h"

namespace Programs::programConverter {

bool CDownloadConversion::CanConvert(const wxString& extension)
{
    return Converter().CanConvert(CurrentModelId(), extension.utf8_string());
}

bool CDownloadConversion::LeavesSoundsToLibrary(const wxString& extension)
{
    const int model = CurrentModelId();
    const std::string ext = extension.utf8_string();
    // True only for a bundle whose rule relinks: vt3fb on kModelTovin4 qualifies, vm5pbundle on
    // kModelMerko6 does not, since its dependencies are copied.
    return Converter().IsBundleExtension(model, ext) && !Converter().KeepsBundleDependencies(model, ext);
}

int CDownloadConversion::Convert(const wxString& noun, const Kivo::FileManager::CLocalFileCollection& inputs,
                                 Kivo::FileManager::CLocalFileCollection& outputs)
{
    return Converter().ConvertFiles(noun, CurrentModelId(), inputs, outputs);
}

int CDownloadConversion::CurrentModelId()
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    return product ? product->GetProductId().m_modelId : -1;
}

void CBundleConversionSummary::ShowSummary(const wxString& noun, const wxString& reportPath, size_t total,
                                           size_t withIssues)
{
    // The result, which tells whether the report was opened, is dropped because this interface
    // returns nothing.
    ShowConversionSummary(noun, reportPath, total, withIssues);
}

Kivo::FileManager::Feature::IProgramConversion& GetDownloadConversion()
{
    static CDownloadConversion conversion;
    return conversion;
}

Kivo::FileManager::Feature::IConversionSummary& GetConversionSummary()
{
    static CBundleConversionSummary summary;
    return summary;
}

}  // namespace Programs::programConverter
