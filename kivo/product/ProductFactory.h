#pragma once
// Chooses the model class for the identity a connected instrument reports and
// keeps the process-wide current product. GUI thread only.

#include <cstdint>

#include "kivo/product/ProductBase.h"

namespace Kivo::Product {

class CProductFactory {
public:
    // Starts with the plain "Generic" product current.
    CProductFactory();
    virtual ~CProductFactory();
    CProductFactory(const CProductFactory&) = delete;
    CProductFactory& operator=(const CProductFactory&) = delete;

    // 0 created, 1 model not supported, 2 OS version below the oldest class; other codes
    // are refusals of a factory standing in for this one.
    // On 1 out is left as it was; on 2 it is null.
    virtual int Create(const SCaps& caps, CProductBase*& out) const;
    // Create with the open identity (any OS and build; keyboard variant 1 for model 35).
    int CreateForModel(int32_t modelId, CProductBase*& out) const;
    // 0 with the lowest and recommended OS versions, else the refusal of Create.
    int GetVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended) const;
    // A plain product named "Generic" with model id -2, no partitions.
    static CProductBase* CreateGeneric();

    // Replaces the current product; after a refusal the "Generic" product is current.
    int SetCurrentProduct(const SCaps& caps);
    CProductBase* GetProduct() const { return m_product; }
    int32_t GetModelId() const { return m_modelId; }
    void DeleteProduct();

    void SetAllowGeneric(bool allow) { m_allowGeneric = allow; }
    bool GetSkipFileChecks() const { return m_skipFileChecks; }
    void SetSkipFileChecks(bool skip) { m_skipFileChecks = skip; }

    // The installed factory (a service of the registry, kivo/app/Services.h), or a shared
    // one while none is installed.
    static CProductFactory& Get();

private:
    CProductBase* m_product = nullptr;
    int32_t m_modelId = 0;
    bool m_allowGeneric = false;
    bool m_skipFileChecks = false;
};

// The current product; never null.
CProductBase* GetCurrentProduct();
// The model id of the last identity given to SetCurrentProduct (also when refused); 0 before.
int32_t GetCurrentModelId();
int SetCurrentProduct(const SCaps& caps);
// The current product's converter: the file streams' current-converter provider, which
// the program installs at start-up (Kivo::FileStream::SetCurrentConverterProvider).
Kivo::FileStream::IConvert* GetCurrentProductConverter();
// A new product for a bare model id, owned by the caller; null when refused.
CProductBase* CreateProduct(int32_t modelId);
bool GetModelVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended);

}  // namespace Kivo::Product
