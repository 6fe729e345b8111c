#include "programs/convert/frontend/DownloadConversion.h"

#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Programs::programConverter {

bool CDownloadConversion::CanConvert(const wxString& extension)
{
    return Converter().CanConvert(CurrentModelId(), extension.utf8_string());
}

void CDownloadConversion::Convert(const wxString& noun, const Kivo::FileManager::CLocalFileCollection& inputs,
                                  Kivo::FileManager::CLocalFileCollection& outputs)
{
    Converter().ConvertFiles(noun, CurrentModelId(), inputs, outputs);
}

int CDownloadConversion::CurrentModelId()
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    return product ? product->GetProductId().m_modelId : -1;
}

Kivo::FileManager::Feature::IProgramConversion& GetDownloadConversion()
{
    static CDownloadConversion conversion;
    return conversion;
}

}  // namespace Programs::programConverter
