// The simulated store of a model, laid out after the catalogue's description of it.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "kivo/product/LibraryBanks.h"
#include "kivo/product/ProductFactory.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/ModelStorage.h"
#include "tools/siminstrument/SimInstrument.h"

using namespace SimInstrument;

TEST(ModelStorage, EveryPartitionOfTheModelWithItsBanksAndNameLength)
{
    for (int32_t model : {5, 35, 41, 56, 57, 59}) {
        SCOPED_TRACE(model);
        const std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(model));
        ASSERT_TRUE(product);
        const CStorage storage = BuildModelStorage(model);
        ASSERT_EQ(storage.Partitions().size(), product->GetPartitions().size());
        std::set<std::string> names;
        for (const SSimPartition& p : storage.Partitions()) {
            SCOPED_TRACE(p.name);
            names.insert(p.name);
            const Kivo::Product::SPartition* described = product->GetPartition(wxString::FromAscii(p.name.c_str()));
            ASSERT_TRUE(product->HasPartition(described->GetName()));
            EXPECT_GT(p.fourth, 0u);  // names can be given
            EXPECT_GT(p.capacity, 0u);
            ASSERT_FALSE(p.banks.empty());
            EXPECT_EQ(p.flags[11], described->GetDependencyInfo().m_count > 0);
            std::set<std::string> bankNames;
            for (const SSimBank& b : p.banks) {
                EXPECT_GT(b.locations, 0u);
                bankNames.insert(b.name);
            }
            EXPECT_EQ(bankNames.size(), p.banks.size()) << "bank names repeat";
            // A sample library in bank mode has a bank for every category bank the host picks.
            if (described->m_bankMode && described->GetKind() == 1) {
                for (int32_t category = 0; category <= 18; ++category)
                    EXPECT_LT(Kivo::Product::FindSampLibBank(category, -1), p.banks.size()) << category;
            }
        }
        EXPECT_EQ(names.size(), storage.Partitions().size());
    }
}

TEST(ModelStorage, ModelOutsideTheCatalogueGetsTheFixedLayout)
{
    EXPECT_TRUE(BuildModelStorage(9999) == CStorage::DefaultLayout());
    const CStorage ulvar2 = BuildModelStorage(56);
    EXPECT_FALSE(ulvar2 == CStorage::DefaultLayout());
    const auto sampLib = std::find_if(ulvar2.Partitions().begin(), ulvar2.Partitions().end(),
                                      [](const SSimPartition& p) { return p.name == "Samp Lib"; });
    ASSERT_NE(sampLib, ulvar2.Partitions().end());
    EXPECT_EQ(sampLib->banks.size(), Kivo::Product::GetLibraryCategoryTable().size());
    EXPECT_EQ(sampLib->fourth, kSoundNameLength);
}

// The instrument built with its model's store reports a content layout the program's catalogue
// accepts for that model; otherwise the host refuses the connection as outdated.
TEST(ModelStorage, ModelStoreReportsAContentVersionTheModelHandles)
{
    struct SCase {
        int32_t model;
        uint32_t expected;
    };
    const SCase cases[] = {
        {38, 5},    // the newer layout family handles the default
        {56, 0},    // sample models that handle only the first layout
        {57, 0},
        {5, 0},
        {9999, 5},  // unknown to the catalogue: left as it is
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(ModelContentVersion(c.model, 5), c.expected);
        SIdentity identity;
        identity.modelId = c.model;
        identity.modelStore = true;
        CSimInstrument sim(identity);
        ASSERT_NE(sim.GetFileTransfer(), nullptr);
        EXPECT_EQ(sim.GetFileTransfer()->GetContentVersion(), c.expected);
        const std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(c.model));
        if (product) {
            EXPECT_TRUE(product->IsContentVersionSupported(int(c.expected)));
        }
    }
    // Without the model's store the instrument keeps what a test sets.
    SIdentity fixed;
    fixed.modelId = 57;
    CSimInstrument plain(fixed);
    EXPECT_EQ(plain.GetFileTransfer()->GetContentVersion(), 5u);
}
