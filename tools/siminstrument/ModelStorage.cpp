/*
 * Builds an empty store from the catalogue's partitions for a model and picks the content version
 * that model can report. BuildModelStorage creates the product, sorts pointers to its partitions
 * and passes each through Describe, which takes its banks from BanksOf. Partition order matters
 * because the host addresses partitions by index.
 */
#include "tools/siminstrument/ModelStorage.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "kivo/product/LibraryBanks.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace SimInstrument {
namespace {

using Kivo::Product::SPartition;

constexpr const char* kPianoBanks[] = {"Grand", "Upright", "Electric", "Clav/Harpsi", "Organ", "Other"};

// The bank of one packed library category (category << 16 | subcategory).
std::string LibraryBankName(uint32_t packed)
{
    const auto category = int32_t(packed >> 16);
    const auto sub = uint8_t(packed & 0xFFFF);
    std::string name = Kivo::Product::GetCategoryName(category, false);
    if (Kivo::Product::GetSubCategoryCount(category) > 1) {
        const std::string subName = Kivo::Product::GetSubCategoryName(category, sub, false);
        if (!subName.empty())
            name = subName + " " + name;
    }
    return name.empty() ? "Other" : name;
}

// In bank mode the kind picks the bank set, and kinds other than 0 and 1 get eight numbered banks.
// Without bank mode there is one bank whatever the kind.
std::vector<SSimBank> BanksOf(const SPartition& p)
{
    std::vector<SSimBank> banks;
    if (p.m_bankMode && p.GetKind() == 1) {
        // One bank per sound category, in the order the host places samples.
        for (uint32_t packed : Kivo::Product::GetLibraryCategoryTable())
            banks.push_back({LibraryBankName(packed), 64});
    } else if (p.m_bankMode && p.GetKind() == 0) {
        for (const char* name : kPianoBanks)
            banks.push_back({name, 16});
    } else if (p.m_bankMode) {
        for (int b = 1; b <= 8; ++b)
            banks.push_back({"Bank " + std::to_string(b), 16});
    } else {
        banks.push_back({p.m_soundPartition ? "Library" : "User", 128});
    }
    return banks;
}

// Sizes and name limit depend only on whether this is a sound partition. Flags 10 and 11 go
// together: both are set when the partition has dependency information.
SSimPartition Describe(const SPartition& p)
{
    SSimPartition out;
    out.name = std::string(p.GetName().ToAscii());
    const bool sound = p.m_soundPartition;
    const bool hasDependencies = p.GetDependencyInfo().m_count > 0;
    out.unit = sound ? 8192 : 4096;
    out.overhead = sound ? 128 : 64;
    out.granule = sound ? 4096 : 512;
    out.capacity = sound ? 16384 : 2048;
    out.fourth = sound ? kSoundNameLength : kOtherNameLength;
    out.flags[8] = p.m_compareTimes;  // comparable times
    out.flags[9] = !sound;             // usage counted in files
    out.flags[10] = hasDependencies;   // deleted space waits for an erase
    out.flags[11] = hasDependencies;   // dependency lists
    out.flags[12] = sound;             // CRC in file information
    out.banks = BanksOf(p);
    return out;
}

}  // namespace

CStorage BuildModelStorage(int32_t modelId)
{
    const std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(modelId));
    if (!product || product->GetPartitions().empty())
        return CStorage::DefaultLayout();
    // The partitions the user sees first, the user's own before the sound partitions, each
    // group by kind and then name, so that indexes stay stable.
    std::vector<const SPartition*> parts;
    // These pointers come from the product, which must stay alive until the last Describe below.
    for (const auto& [name, partition] : product->GetPartitions())
        parts.push_back(partition);
    // Tuples compare left to right and false sorts before true, so a hidden partition comes after
    // each visible one, even when it is not a sound partition.
    auto rank = [](const SPartition* p) { return std::make_tuple(p->m_hidden, p->m_soundPartition, p->GetKind()); };
    // The rank leaves out the name: partitions of equal rank keep the order GetPartitions gave
    // them, which a plain sort could change.
    std::stable_sort(parts.begin(), parts.end(),
                     [&](const SPartition* a, const SPartition* b) { return rank(a) < rank(b); });
    CStorage storage;
    for (const SPartition* p : parts)
        storage.Partitions().push_back(Describe(*p));
    return storage;
}

uint32_t ModelContentVersion(int32_t modelId, uint32_t preferred)
{
    const std::unique_ptr<Kivo::Product::CProductBase> product(Kivo::Product::CreateProduct(modelId));
    if (!product)
        return preferred;
    // The signed 64-bit counter holds any uint32_t and can step below 0 to end the loop; an
    // unsigned one would wrap. With 5 preferred and 3 the highest version handled, it tries 5, 4,
    // 3 and returns 3. If none down to 0 fits, the preferred version is returned.
    for (int64_t v = preferred; v >= 0; --v)
        if (product->IsContentVersionSupported(int(v)))
            return uint32_t(v);
    return preferred;
}

}  // namespace SimInstrument
