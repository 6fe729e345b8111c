#pragma once
// Building blocks shared by the model classes: category lists, the table-driven
// bank conversion, bundle records and transcode tests.

#include <utility>
#include <vector>

#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductBase.h"

namespace Kivo::Product {

// A program category; a null name takes the name of the program-category table.
struct SCategoryEntry {
    int32_t m_code;
    const char* m_name = nullptr;
};
using TCategoryEntries = std::vector<SCategoryEntry>;

void AddCategories(SPartition& partition, const TCategoryEntries& entries);

// Program category lists shared by several models.
extern const TCategoryEntries kCategoriesSarvel3;   // Sarvel 3, 3 HP, 4, 5
extern const TCategoryEntries kCategoriesClassic;   // Ulvar, Sarvel 6, Tovin 2 and 3, Merko 4
extern const TCategoryEntries kCategoriesModern;    // Ulvar 2, Merko 5 and 6
extern const TCategoryEntries kCategoriesSarvel7;
extern const TCategoryEntries kCategoriesTovin4;
extern const TCategoryEntries kCategoriesOrgan;     // Dolv, Dolv D, Tovin 4 organ presets

SBundleInfo MakeBundle(const wxString& name, const wxString& extension);
// A pedal partition with the old-pedal-sounds check in front of its own checks.
SPartition* MakePedalWithOldSounds();

// The partitions of the synthesisers with performances and programs: both with
// a bundle type and the same categories, then the settings.
void AddPerformancePartitions(CProductBase& product, const CTag& performanceType, const CTag& programType,
                              const CTag& settingsType, const TCategoryEntries& categories);

// Piano bank numbering of older files: listed banks, and the target of every other bank.
struct SPianoBankMap {
    std::vector<std::pair<int32_t, int32_t>> m_banks;
    int32_t m_other;
    int32_t Map(int32_t bank) const;
};

// Which bank search places sample-library files from a container.
enum class ESampleBanks { kNone, kSampLib, kLibrary, kSampLib24 };

// Bank and location conversion driven by a piano bank map and a sample-bank search.
class CTableConvert : public Kivo::FileStream::IConvert {
public:
    CTableConvert(const SPianoBankMap* pianoBanks, ESampleBanks sampleBanks)
        : m_pianoBanks(pianoBanks), m_sampleBanks(sampleBanks)
    {
    }
    int32_t Convert(const CTag& type, int32_t streamKind, int32_t category, int32_t bank, int32_t location,
                    int32_t* newBank, int32_t* newLocation) override;

protected:
    virtual bool IsConvertedPianoType(const CTag& type) const { return type == GetPianoType(); }
    virtual int32_t MapPianoBank(int32_t bank) const { return m_pianoBanks->Map(bank); }
    virtual ESampleBanks GetSampleBanks() const { return m_sampleBanks; }

    const SPianoBankMap* m_pianoBanks;
    ESampleBanks m_sampleBanks;
};

// True when the local file's extension is a transcode spec of the partition.
bool NeedsTranscodeByExtension(const SPartition* sampLib, const wxString& localPath);
// As above, and the file peeks as a sample file of format 1 to 4.
bool NeedsTranscodeWithPeek(const SPartition* sampLib, const wxString& localPath);

// Moves folder/from to folder/to, replacing an existing target. True when from is
// absent or the move succeeded; otherwise error names the failure.
bool MoveSubFolder(const wxString& folder, const wxString& from, const wxString& to, wxString& error);

}  // namespace Kivo::Product
