#pragma once
// The description of one instrument model: identity, OS-version bounds,
// partitions, keyboard range, backup naming, content version and conversion.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include <wx/string.h>

#include "kivo/filestream/Convert.h"
#include "kivo/product/LibraryBanks.h"
#include "kivo/product/Partition.h"

namespace Kivo::Product {

// Identity of a connected instrument.
struct SCaps {
    int32_t m_modelId = 0;
    uint32_t m_osVersion = 0;  // x100; 0xEFFFFFFF any
    uint32_t m_build = 0;      // 0xEFFFFFFF any
    uint32_t m_ftVersion = 0;  // file-transfer protocol version
    uint32_t m_keyboardVariant = 0;
};

constexpr uint32_t kOpenVersion = 0xEFFFFFFFu;

// Keyboard range of one keyboard variant.
struct SKeyRange {
    uint16_t m_variant;
    int32_t m_lowest;
    int32_t m_highest;
};

struct SBundleOptions {
    bool m_flag = false;
    int32_t m_setDependencies = 0;  // 1: write dependency lists after a bundle download
};

// "\n\nDownload the latest software from " + the maker's address + ".".
wxString GetDownloadSentence();

class CProductBase {
public:
    CProductBase(const wxString& name, const SCaps& caps);
    CProductBase(const CProductBase&) = delete;
    CProductBase& operator=(const CProductBase&) = delete;

    virtual ~CProductBase();
    virtual wxString GetName() const { return m_name; }
    virtual uint32_t GetMinVersion() const { return m_minVersion; }
    virtual uint32_t GetRecommendedVersion() const { return m_recommendedVersion; }
    virtual uint32_t GetMaxVersion() const { return m_maxVersion; }
    // Never null: the null partition stands for a missing one.
    virtual SPartition* GetPartition(const wxString& name) const { return FindPartition(name); }
    virtual SPartition* GetPartitionAt(uint32_t index) const;
    virtual bool HasPartition(const wxString& name) const { return m_partitions.count(name) != 0; }
    // Sound-library categories of an instrument category choice; 0 when the list is valid.
    virtual int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list);
    virtual void GetAlternativeCategories(uint32_t code, TCategoryList& list) {}
    virtual bool IsCapacityCheckExempt(int archiveContentVersion) const { return false; }
    virtual bool UsesUniqueFileNames() const { return false; }
    virtual bool SupportsTranscode() const { return false; }
    virtual bool SupportsCurrentSampleFormat() const { return false; }
    // True when the local sample file must be converted before a download.
    virtual bool NeedsTranscode(const wxString& localPath) const { return false; }
    virtual const wxString& GetBackupExtension() const { return m_backupExtension; }
    virtual wxString GetBackupTitle() const { return m_backupTitle; }
    // 0, or 5 for a variant the model does not know.
    virtual int SetKeyboardVariant(uint16_t variant) { return 0; }
    virtual int32_t GetLowestKey() const { return m_lowestKey; }
    virtual int32_t GetHighestKey() const { return m_highestKey; }
    virtual Kivo::FileStream::IConvert* GetConvert() { return Kivo::FileStream::IConvert::GetDefault(); }
    virtual bool IsContentVersionSupported(int version) const { return version == 0; }
    virtual void SetContentVersion(int version) { m_contentVersion = version; }
    // 0: the archive may be used; otherwise GetLastError says why.
    virtual int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion);
    virtual void OnPartitionList(const IPartitionList& list) { ArrangePartitions(list); }
    virtual SBundleOptions GetBundleOptions() const { return SBundleOptions(); }

    const SCaps& GetProductId() const { return m_productId; }
    void AddPartition(SPartition* partition);
    SPartition* FindPartition(const wxString& name) const;
    void ArrangePartitions(const IPartitionList& list);
    const std::map<wxString, SPartition*>& GetPartitions() const { return m_partitions; }
    bool HasSoundPartitions() const;
    wxString GetFileTypeDescription(const wxString& extension) const;
    wxString GetFileTypeDescriptionByTag(const CTag& type) const;
    bool SetFileSpecVersionRange(const wxString& partition, const wxString& extension, int32_t lowest,
                                 int32_t highest, const wxString& displayName);
    wxString GetLastError() const { return m_lastError; }
    int GetContentVersion() const { return m_contentVersion; }

protected:
    void SetVersions(uint32_t minVersion, uint32_t recommended, uint32_t maxVersion);
    void SetBackup(const wxString& extension, const wxString& title);
    void SetKeys(int32_t lowest, int32_t highest);
    // Sets the keys of the variant's row and answers 0; an unknown variant answers 5
    // and leaves the range, or sets 21..108 when fullRangeWhenUnknown.
    int ApplyKeyTable(uint16_t variant, std::initializer_list<SKeyRange> table, bool fullRangeWhenUnknown);
    // The text of a refused backup whose content version does not fit.
    wxString ContentVersionMismatchText(int archiveVersion) const;

    SCaps m_productId;
    wxString m_name;
    uint32_t m_minVersion = 0;
    uint32_t m_recommendedVersion = 0;
    uint32_t m_maxVersion = kOpenVersion;
    std::map<wxString, SPartition*> m_partitions;
    std::vector<SPartition*> m_indexedPartitions;
    wxString m_backupExtension;
    wxString m_backupTitle;
    wxString m_lastError;
    int32_t m_contentVersion = 0;
    int32_t m_highestKey = 0;
    int32_t m_lowestKey = 0;
};

}  // namespace Kivo::Product
