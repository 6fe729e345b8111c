/*
 * Turns a model id and capability record into a product object through a table of creator
 * functions, and owns one such object as the current product. SetCurrentProduct and the bare-id
 * helpers all end in the virtual Create, so an installed factory that overrides it also changes
 * what CreateProduct and GetModelVersionRange answer. The free functions at the end forward to
 * whichever factory Get returns at that moment. Replacing the current product deletes the old one,
 * so a pointer from GetCurrentProduct must not be kept across SetCurrentProduct.
 */
#include "kivo/product/ProductFactory.h"

#include "kivo/app/Services.h"

#include "kivo/filestream/SharedConstants.h"
#include "kivo/product/ModelsBasic.h"
#include "kivo/product/ModelsDolv.h"
#include "kivo/product/ModelsMerko.h"
#include "kivo/product/ModelsSarvel.h"
#include "kivo/product/ModelsTovin.h"
#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

namespace {

// Ownership of the new object passes to the caller through out. Nothing is checked here, so
// classes listed with plain Build accept whatever OS version the caps carry.
template <class T>
int Build(const SCaps& caps, CProductBase*& out)
{
    out = new T(caps);
    return 0;
}

// Builds the class and refuses it (2) when the OS version is below its minimum.
template <class T>
int BuildWithMinimum(const SCaps& caps, CProductBase*& out)
{
    return KeepIfServed(new T(caps), caps, false, out);
}

using TCreate = int (*)(const SCaps&, CProductBase*&);

struct SModelEntry {
    int32_t m_modelId;
    TCreate m_create;
};

// Refuses with 1 and leaves out untouched, unlike CreateTovin3, which nulls out and returns 2.
// Callers should therefore test the result, not the pointer.
int CreateSarvel4(const SCaps& caps, CProductBase*& out)
{
    const uint32_t variant = caps.m_keyboardVariant;
    if (variant < 1 || variant > 3) return 1;  // nothing is built
    return Build<CSarvel4>(caps, out);
}

int CreateTovin3(const SCaps& caps, CProductBase*& out)
{
    if (!IsTovin3VariantSupported(caps.m_keyboardVariant)) {
        out = nullptr;
        return 2;
    }
    return Build<CTovin3>(caps, out);
}

// Create takes the first entry with a matching id, so ids must stay unique. A model that needs a
// check before or instead of plain construction gets its own Create function or BuildWithMinimum.
const SModelEntry kModels[] = {
    {3, CreateTovin},           {5, Build<CRibo>},     {7, CreateSarvel3},   {8, CreateTovin},
    {9, Build<CDolv>},          {11, Build<CSarvel3HP>}, {12, Build<CDolvD>}, {32, Build<CMerko>},
    {33, Build<CTovin2>},       {34, CreateMerko2},    {35, CreateSarvel4},  {36, CreateZerk4},
    {37, Build<CNimb>},         {38, CreateTovin3},    {39, BuildWithMinimum<CSarvel5>},
    {40, Build<CMerko3>},       {41, Build<CSarvel6>}, {42, Build<CMerko4>}, {43, Build<CUlvar>},
    {44, Build<CRibo2>},        {45, BuildWithMinimum<CMerko5>}, {46, Build<CTovin4>},
    {56, Build<CUlvar2>},       {57, Build<CMerko6>},  {58, Build<CIvra3>},  {59, Build<CSarvel7>},
};

SCaps OpenIdentity(int32_t modelId)
{
    SCaps caps;
    caps.m_modelId = modelId;
    caps.m_osVersion = kOpenVersion;
    caps.m_build = kOpenVersion;
    caps.m_ftVersion = 0;
    // CreateSarvel4 refuses variant 0, so a lookup by bare id 35 needs a variant from 1 to 3 to
    // get an object at all.
    caps.m_keyboardVariant = modelId == 35 ? 1 : 0;
    return caps;
}

}  // namespace

CProductFactory::CProductFactory() : m_product(CreateGeneric()) {}

CProductFactory::~CProductFactory() { DeleteProduct(); }

CProductFactory& CProductFactory::Get()
{
    // The local static is constructed on the first call, even when a factory is installed. It
    // holds its own current product and flags, which do not carry over to a factory installed
    // later.
    static CProductFactory standIn;
    return Kivo::TService<CProductFactory>::GetOr(standIn);
}

CProductBase* CProductFactory::CreateGeneric()
{
    const Kivo::FileStream::SProductIdValues& id = Kivo::FileStream::kGenericProductId;
    SCaps caps;
    caps.m_modelId = id.modelId;
    caps.m_osVersion = static_cast<uint32_t>(id.osVersion);
    caps.m_build = static_cast<uint32_t>(id.build);
    caps.m_ftVersion = static_cast<uint32_t>(id.fileTransferVersion);
    caps.m_keyboardVariant = static_cast<uint32_t>(id.keyboardVariant);
    return new CProductBase(Kivo::FileStream::kGenericProductName, caps);
}

int CProductFactory::Create(const SCaps& caps, CProductBase*& out) const
{
    for (const SModelEntry& entry : kModels)
        if (entry.m_modelId == caps.m_modelId) return entry.m_create(caps, out);
    // The fallback covers only ids that are absent from the table; a listed model that its creator
    // refuses stays refused.
    if (m_allowGeneric) return Build<CGeneric>(caps, out);
    return 1;
}

int CProductFactory::CreateForModel(int32_t modelId, CProductBase*& out) const
{
    return Create(OpenIdentity(modelId), out);
}

int CProductFactory::GetVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended) const
{
    // These three lookups answer for their models without building a product. The remaining models
    // are built temporarily just to be asked, and deleted again below.
    if (GetTovinVersionRange(modelId, lowest, recommended) || GetSarvel3VersionRange(modelId, lowest, recommended) ||
        GetZerk4VersionRange(modelId, lowest, recommended))
        return 0;
    CProductBase* product = nullptr;
    const int result = CreateForModel(modelId, product);
    if (result != 0) return result;
    lowest = product->GetMinVersion();
    recommended = product->GetRecommendedVersion();
    delete product;
    return 0;
}

int CProductFactory::SetCurrentProduct(const SCaps& caps)
{
    // The old product goes before the new one is created, so product pointers held by callers
    // dangle from here on, even if the new identity is then refused.
    DeleteProduct();
    CProductBase* product = nullptr;
    const int result = Create(caps, product);
    if (result == 0) {
        m_product = product;
        m_product->SetKeyboardVariant(static_cast<uint16_t>(caps.m_keyboardVariant));
    } else {
        // A refused instrument leaves the plain "Generic" product current, so callers never see null.
        m_product = CreateGeneric();
    }
    // Recorded after a refusal too, so the model id can name an instrument whose current product
    // is the generic one.
    m_modelId = caps.m_modelId;
    return result;
}

void CProductFactory::DeleteProduct()
{
    // Nulling the pointer makes a second call harmless, because deleting null does nothing.
    // GetProduct returns null until SetCurrentProduct runs again.
    delete m_product;
    m_product = nullptr;
}

CProductBase* GetCurrentProduct()
{
    return CProductFactory::Get().GetProduct();
}

Kivo::FileStream::IConvert* GetCurrentProductConverter() { return GetCurrentProduct()->GetConvert(); }

int32_t GetCurrentModelId() { return CProductFactory::Get().GetModelId(); }

int SetCurrentProduct(const SCaps& caps) { return CProductFactory::Get().SetCurrentProduct(caps); }

CProductBase* CreateProduct(int32_t modelId)
{
    CProductBase* product = nullptr;
    return CProductFactory::Get().CreateForModel(modelId, product) == 0 ? product : nullptr;
}

bool GetModelVersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended)
{
    return CProductFactory::Get().GetVersionRange(modelId, lowest, recommended) == 0;
}

}  // namespace Kivo::Product
