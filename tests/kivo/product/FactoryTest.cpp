/*
 * Checks which product object is chosen for a device's model id and OS version, and what depends
 * on that choice. A factory always has a current product: it starts with the generic one and
 * returns to it when a model is unknown (result 1) or its OS is too old (result 2). The free
 * functions work on one shared current product, which also supplies the file stream converter.
 * Products may attach hooks to a partition list that outlives them, so replacing or destroying a
 * product has to detach these.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "kivo/app/Services.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/ModelsBasic.h"
#include "kivo/product/ModelsSarvel.h"
#include "kivo/product/ModelsTovin.h"
#include "kivo/product/ProductFactory.h"

using namespace Kivo::Product;

namespace {
// Most tests care only about model and OS version, so build, ft and variant have defaults; variant
// matters for the Tovin 3 hook.
SCaps FactoryCaps(int32_t id, uint32_t os, uint32_t build = 1, uint32_t ft = 0, uint32_t variant = 0)
{
    return ProductTest::MakeCaps(id, os, build, ft, variant);
}
}  // namespace

TEST(Factory, StartsWithGenericAndNeverAnswersNull)
{
    CProductFactory factory;
    CProductBase* start = factory.GetProduct();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetName(), "Generic");
    // The generic product has the id -2, while the factory's own model id is 0 until a device has
    // been set.
    EXPECT_EQ(start->GetProductId().m_modelId, -2);
    EXPECT_EQ(start->GetProductId().m_osVersion, 0xFFFFFFFFu);
    EXPECT_EQ(start->GetProductId().m_build, 0xFFFFFFFFu);
    EXPECT_TRUE(start->GetPartitions().empty());
    EXPECT_EQ(factory.GetModelId(), 0);

    EXPECT_EQ(factory.SetCurrentProduct(FactoryCaps(39, 140)), 0);
    EXPECT_EQ(factory.GetProduct()->GetName(), "Vask Sarvel 5");
    EXPECT_EQ(factory.SetCurrentProduct(FactoryCaps(39, 99)), 2);
    ASSERT_NE(factory.GetProduct(), nullptr);
    EXPECT_EQ(factory.GetProduct()->GetName(), "Generic");
    // The factory remembers the id it was asked for even when it falls back to the generic
    // product, so the two ids can differ.
    EXPECT_EQ(factory.GetModelId(), 39);
    EXPECT_EQ(factory.SetCurrentProduct(FactoryCaps(4, 100)), 1);
    EXPECT_EQ(factory.GetProduct()->GetName(), "Generic");
    EXPECT_EQ(factory.GetModelId(), 4);

    // With generic products allowed, model 60 counts as a success and yields a CGeneric, not an
    // error code.
    factory.SetAllowGeneric(true);
    EXPECT_EQ(factory.SetCurrentProduct(FactoryCaps(60, 100)), 0);
    EXPECT_NE(dynamic_cast<CGeneric*>(factory.GetProduct()), nullptr);
}

TEST(Factory, CreateAndVersionRanges)
{
    // The caller owns what CreateProduct returns, hence the unique_ptr. For an unknown id such as
    // 4 the result is null, unlike GetProduct, which falls back to the generic product.
    std::unique_ptr<CProductBase> zerk(CreateProduct(36));
    EXPECT_NE(dynamic_cast<CZerk4_FTv7*>(zerk.get()), nullptr);
    std::unique_ptr<CProductBase> sarvel4(CreateProduct(35));
    ASSERT_NE(sarvel4, nullptr);
    EXPECT_EQ(sarvel4->GetBackupExtension(), "vs4db");
    EXPECT_EQ(CreateProduct(4), nullptr);
    std::unique_ptr<CProductBase> tovin(CreateProduct(3));
    EXPECT_NE(dynamic_cast<CTovin*>(tovin.get()), nullptr);

    struct Case { int32_t id; uint32_t lowest, recommended; };
    const Case ranges[] = {{3, 312, 508}, {8, 400, 608}, {7, 100, 314}, {36, 100, 130}, {59, 100, 100},
                           {35, 100, 120}, {44, 80, 100}, {46, 90, 100}, {5, 200, 214}};
    for (const Case& c : ranges) {
        uint32_t lowest = 0, recommended = 0;
        EXPECT_TRUE(GetModelVersionRange(c.id, lowest, recommended)) << c.id;
        EXPECT_EQ(lowest, c.lowest) << c.id;
        EXPECT_EQ(recommended, c.recommended) << c.id;
    }
    uint32_t lowest = 7, recommended = 7;
    EXPECT_FALSE(GetModelVersionRange(4, lowest, recommended));
    // Each family function answers only for its own models: 5, 3 and 7 are all known to
    // GetModelVersionRange above but refused here.
    EXPECT_FALSE(GetTovinVersionRange(5, lowest, recommended));
    EXPECT_FALSE(GetSarvel3VersionRange(3, lowest, recommended));
    EXPECT_FALSE(GetZerk4VersionRange(7, lowest, recommended));

    CProductFactory factory;
    // A marker address that is never dereferenced; it shows whether Create left the pointer alone
    // or set it to null.
    CProductBase* untouched = reinterpret_cast<CProductBase*>(0x1);
    EXPECT_EQ(factory.Create(FactoryCaps(35, 100, 1, 0, 0), untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<CProductBase*>(0x1));
    CProductBase* refused = reinterpret_cast<CProductBase*>(0x1);
    // The two failures treat the output differently: result 1 leaves the pointer as it was, result
    // 2 sets it to null. Callers have to look at the result before using the pointer.
    EXPECT_EQ(factory.Create(FactoryCaps(45, 50), refused), 2);
    EXPECT_EQ(refused, nullptr);
    uint32_t lo, rec;
    EXPECT_EQ(factory.GetVersionRange(4, lo, rec), 1);
}

TEST(Factory, CurrentProductDrivesTheFileStreamConverter)
{
    // Installs the function as the converter service for this test, so the file stream code asks
    // for the current product's converter each time and follows a switch.
    Kivo::TScopedService<Kivo::FileStream::IConvert*()> install(GetCurrentProductConverter);
    EXPECT_EQ(SetCurrentProduct(FactoryCaps(7, 300)), 0);
    Kivo::FileStream::IConvert* conv = Kivo::FileStream::GetCurrentConverter();
    EXPECT_EQ(conv, GetCurrentProduct()->GetConvert());
    // Both start at -1 to show that they are written: the 7 passed in becomes bank 4, while 12
    // comes back unchanged as the location.
    int32_t bank = -1, location = -1;
    EXPECT_EQ(conv->Convert(CTag("vpno"), 1, 0, 7, 12, &bank, &location), 0);
    EXPECT_EQ(bank, 4);
    EXPECT_EQ(location, 12);

    // A failed switch still replaces the product, so the converter changes to the default one as
    // well.
    EXPECT_EQ(SetCurrentProduct(FactoryCaps(4, 300)), 1);
    EXPECT_EQ(Kivo::FileStream::GetCurrentConverter(), Kivo::FileStream::IConvert::GetDefault());
    EXPECT_EQ(GetCurrentModelId(), 4);
    EXPECT_EQ(GetCurrentProduct()->GetName(), "Generic");
}

TEST(Factory, Tovin3HookIsDetachedWhenTheProductGoes)
{
    // Declared outside the inner block so that the list, and the hook it holds, outlive the
    // product. Of the two partitions named Piano only the first gets a hook.
    ProductTest::CFakePartitionList list({wxS("Program"), wxS("Piano"), wxS("Piano")});
    ProductTest::CFakeDescriptor descriptor;
    {
        CTovin3 tovin(FactoryCaps(38, 254, 1, 0, 4));
        tovin.OnPartitionList(list);
        ASSERT_NE(list.m_hooks[1], nullptr);
        EXPECT_EQ(list.m_hooks[0], nullptr);
        EXPECT_EQ(list.m_hooks[2], nullptr);
        list.m_hooks[1]->OnPartitionInfo(descriptor);
        EXPECT_EQ(descriptor.m_labels[3], "Clav");
        EXPECT_EQ(descriptor.m_labels[5], "Misc");
        EXPECT_TRUE(descriptor.m_labels[4].empty());
    }
    // The file manager's partition still holds the hook; calling it is harmless now.
    ProductTest::CFakeDescriptor later;
    list.m_hooks[1]->OnPartitionInfo(later);
    EXPECT_TRUE(later.m_labels[3].empty());

    ProductTest::CFakePartitionList other({wxS("Piano")});
    // Variant 2 attaches no hook, unlike 4 and 5, but the partition list is taken over all the
    // same.
    CTovin3 plain(FactoryCaps(38, 254, 1, 0, 2));
    plain.OnPartitionList(other);
    EXPECT_EQ(other.m_hooks[0], nullptr);
    EXPECT_EQ(plain.GetPartitionAt(0)->GetName(), "Piano");

    // Through the factory: replacing the current product detaches as well.
    ProductTest::CFakePartitionList current({wxS("Piano")});
    ASSERT_EQ(SetCurrentProduct(FactoryCaps(38, 254, 1, 0, 5)), 0);
    GetCurrentProduct()->OnPartitionList(current);
    ASSERT_NE(current.m_hooks[0], nullptr);
    SetCurrentProduct(FactoryCaps(59, 100));
    // A fresh descriptor, so a label found in it could only come from this last call to the
    // detached hook.
    ProductTest::CFakeDescriptor afterReplace;
    current.m_hooks[0]->OnPartitionInfo(afterReplace);
    EXPECT_TRUE(afterReplace.m_labels[5].empty());
}
