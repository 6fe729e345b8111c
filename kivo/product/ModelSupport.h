#pragma once
// Building blocks shared by the model classes: category lists, bank maps and
// library rows, partition-building helpers, the table-driven bank conversion,
// the converting and transcoding model bases and the sample-piano record.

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
extern const TCategoryEntries kCategoriesTovin4;   // the Sarvel 7 list and "Seq/Arp"
extern const TCategoryEntries kCategoriesOrgan;     // Dolv, Dolv D, Tovin 4 organ presets

SBundleInfo MakeBundle(const wxString& name, const wxString& extension);
// A pedal partition with the old-pedal-sounds check in front of its own checks.
SPartition* MakePedalWithOldSounds();
SPartition* MakePianoV5OrV6(bool v6);
// SPartitionSampLibV2 from the given OS version and build on, SPartitionSampLibV1 below.
SPartition* MakeSampLibV1OrV2(const SCaps& caps, uint32_t fromOsVersion, uint32_t fromBuild);

// A hidden "vsmp3" wave partition that takes part in nothing: no backup, listing by
// location, banks, categories or time comparison.
SPartition* MakeHiddenWaves(const wxString& name);

// Gives a program partition its "Program Bundle", dependency layout and categories and adds it.
void AddBundledProgram(CProductBase& product, SPartition* program, const wxString& bundleExtension,
                       const SDependencyLayout& layout, const TCategoryEntries& categories);
// "Live", "Settings" and, when asked, "E2P FFS".
void AddLiveAndSettings(CProductBase& product, const CTag& liveType, const CTag& settingsType, bool e2pFfs);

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

// Piano bank maps and library-category rows shared by several models.
extern const SPianoBankMap kPianoBanksSarvel5;  // Sarvel 5, Merko 3
extern const SPianoBankMap kPianoBanksSarvel6;  // Sarvel 6, Merko 4
extern const SPianoBankMap kPianoBanksModern;   // Ulvar, Ulvar 2, Sarvel 7, Merko 5 and 6
extern const TLibraryRows kLibraryRowsSarvel5;  // Sarvel 5, Tovin 2, Merko 2 and 3
extern const TLibraryRows kLibraryRowsModern;   // Ulvar 2, Sarvel 7, Tovin 4, Merko 5 and 6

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

// A model with its own bank and location conversion. Its library categories come
// from a row table; without one it gives the base answer.
class CConvertingProduct : public CProductBase, public CTableConvert {
public:
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    Kivo::FileStream::IConvert* GetConvert() override { return this; }

protected:
    CConvertingProduct(const wxString& name, const SCaps& caps, const SPianoBankMap* pianoBanks,
                       ESampleBanks sampleBanks, const TLibraryRows* libraryRows);

    const TLibraryRows* m_libraryRows;
};

// The sample-library generations of the models that transcode older samples.
enum class ESampLibKind {
    kV3,  // format 3; format-2 files after transcoding, known by their extension
    kV4,  // format 4 in banks, no categories; format-2 and -3 files after transcoding, confirmed by a peek
};

// A piano with a transcoding sample library, as far as it is data: its identity
// and conversion tables, the sound partitions, the bundled program, "Live",
// "Settings" and "E2P FFS".
struct SSamplePianoModel {
    const char* m_name;
    uint32_t m_minVersion;
    uint32_t m_recommendedVersion;
    const char* m_backupExtension;
    const char* m_backupTitle;
    const SPianoBankMap* m_pianoBanks;
    ESampleBanks m_sampleBanks;
    const TLibraryRows* m_libraryRows;  // null: the base answer
    uint32_t m_currentFormatOs;         // the current sample format from this OS version
    uint32_t m_currentFormatBuild;      // and build on
    int64_t m_pianoV5UpToOs;            // SPartitionPianoV5 up to this OS version; -1: always V6
    ESampLibKind m_sampLib;
    SPartition* (*m_makeProgram)(const CFileSpec& spec);
    const char* m_programType;
    const char* m_bundleExtension;
    int32_t m_programSlots;  // slots of the piano and sample dependencies
    const TCategoryEntries* m_categories;
    const char* m_liveType;
    const char* m_settingsType;
};

template <class TProgram>
SPartition* MakeProgram(const CFileSpec& spec)
{
    return new TProgram(spec);
}

// A model that takes older sample files after converting them into its own format.
class CTranscodingProduct : public CConvertingProduct {
public:
    bool UsesUniqueFileNames() const override { return true; }
    bool SupportsTranscode() const override { return true; }
    bool SupportsCurrentSampleFormat() const override;
    bool NeedsTranscode(const wxString& localPath) const override;

protected:
    using CConvertingProduct::CConvertingProduct;
    // Builds the whole model the record describes; m_program is its program partition.
    CTranscodingProduct(const SSamplePianoModel& model, const SCaps& caps);
    // Builds the sample library of the kind (not yet added) and keeps it for NeedsTranscode.
    SPartition* MakeSampLib(ESampLibKind kind);
    // "Piano (Native)", the piano, "Pedal (Native)", the pedal with the old-sounds
    // check, "Samp Lib (Native)" and a new sample library of the kind.
    void AddSoundPartitions(SPartition* piano, ESampLibKind kind);
    // The current sample format is supported from this OS version and build on (default: always).
    void SetCurrentSampleFormatFrom(uint32_t osVersion, uint32_t build);

    SPartition* m_sampLib = nullptr;
    SPartition* m_program = nullptr;

private:
    bool m_peekSamples = false;
    uint32_t m_currentFormatOs = 0;
    uint32_t m_currentFormatBuild = 0;
};

// OS version 1 with build 1: the identity that the newest class of a model always serves.
bool IsNewestIdentity(const SCaps& caps);
// True when the product serves the identity's OS version (or the newest identity, when newestPasses).
bool ServesOsVersion(const CProductBase& product, const SCaps& caps, bool newestPasses);
// Stores the product and answers 0 when it serves the identity; otherwise destroys it, stores null, answers 2.
int KeepIfServed(CProductBase* product, const SCaps& caps, bool newestPasses, CProductBase*& out);

// An identity for version queries: the model id, OS version and build as given, the rest 0.
SCaps QueryCaps(int32_t modelId, uint32_t osVersion, uint32_t build);
// The minimum OS version of the oldest class and the recommended one of the newest.
template <class TOldest, class TNewest>
void GetClassVersionRange(const SCaps& caps, uint32_t& lowest, uint32_t& recommended)
{
    lowest = TOldest(caps).GetMinVersion();
    recommended = TNewest(caps).GetRecommendedVersion();
}

// True when the local file's extension is a transcode spec of the partition.
bool NeedsTranscodeByExtension(const SPartition* sampLib, const wxString& localPath);
// As above, and the file peeks as a sample file of format 1 to 4.
bool NeedsTranscodeWithPeek(const SPartition* sampLib, const wxString& localPath);

// Moves folder/from to folder/to, replacing an existing target. True when from is
// absent or the move succeeded; otherwise error names the failure.
bool MoveSubFolder(const wxString& folder, const wxString& from, const wxString& to, wxString& error);

}  // namespace Kivo::Product
