/*
 * Keeps the partitions of one instrument model and answers questions about them by name, by
 * instrument index or by file type. AddPartition hands a partition over to the name map, which
 * owns it; ArrangePartitions later builds the index list from the order the connected instrument
 * reports. Lookups that miss return the shared null partition, so callers need no null test.
 * Refused backup checks leave their reason in m_lastError.
 */
#include "kivo/product/ProductBase.h"

#include "kivo/filestream/FileTypes.h"

namespace Kivo::Product {

namespace {

// Raises the first letter after the start or a space, so "sample file" becomes "Sample File"; a
// letter after "/" stays as it is.
wxString CapitaliseWords(const wxString& text)
{
    wxString out = text;
    bool start = true;
    for (size_t i = 0; i < out.length(); ++i) {
        const wxUniChar c = out[i];
        if (start && c != ' ') out[i] = wxString(c).Upper()[0];
        start = c == ' ';
    }
    return out;
}

}  // namespace

wxString GetDownloadSentence() { return wxS("\n\nDownload the latest software from ") + kMakerWebAddress + wxS("."); }

// The error text begins as "Success" and is not reset by a later check that passes, so it tells
// something only after a call has failed.
CProductBase::CProductBase(const wxString& name, const SCaps& caps)
    : m_productId(caps), m_name(name), m_lastError(wxS("Success"))
{
}

CProductBase::~CProductBase()
{
    // Only the map is deleted. The index list holds the same pointers and possibly the shared null
    // partition, which must survive.
    for (auto& entry : m_partitions) delete entry.second;
}

SPartition* CProductBase::GetPartitionAt(uint32_t index) const
{
    // Before ArrangePartitions has run the list is empty, and every index gives the null
    // partition.
    return index < m_indexedPartitions.size() ? m_indexedPartitions[index] : GetNullPartition();
}

// The default answer is a valid list holding only -1; earlier contents of the list are discarded.
int CProductBase::GetLibraryCategories(int, uint32_t, TCategoryList& list)
{
    list.clear();
    list.push_back(-1);
    return 0;
}

wxString CProductBase::ContentVersionMismatchText(int archiveVersion) const
{
    return wxString::Format(wxS("The backup archive you have selected does not match the content version of the "
                                "connected instrument (archive is v%d, instrument is v%d).\n\nMake sure you are using "
                                "the latest version of both Vask Sound Manager and the instrument OS."),
                            archiveVersion, m_contentVersion) +
           GetDownloadSentence();
}

int CProductBase::CheckBackupContentVersion(bool isBundle, const wxString&, int archiveContentVersion)
{
    if (isBundle) {
        // For a bundle, -1 passes without a version test. For a full backup -1 goes to
        // IsContentVersionSupported like other values, and the base version of that accepts only
        // 0.
        if (archiveContentVersion == -1 || IsContentVersionSupported(archiveContentVersion)) return 0;
        // The bundle feature shows this text in its error box.
        m_lastError = wxString::Format(wxS("The bundle you have selected does not match the content version of the "
                                           "connected instrument (bundle is v%d, instrument is v%d).\n\nMake sure you "
                                           "are using the latest version of both Vask Sound Manager and the "
                                           "instrument OS."),
                                       archiveContentVersion, m_contentVersion) +
                      GetDownloadSentence();
        return 1;
    }
    if (IsContentVersionSupported(archiveContentVersion)) return 0;
    m_lastError = ContentVersionMismatchText(archiveContentVersion);
    return 1;
}

// Takes ownership in every case. After a duplicate name the caller's pointer is dangling, so look
// the partition up again by name before using it.
void CProductBase::AddPartition(SPartition* partition)
{
    // The map keeps the first partition of a name; a second one is not kept.
    if (!m_partitions.emplace(partition->GetName(), partition).second) delete partition;
}

SPartition* CProductBase::FindPartition(const wxString& name) const
{
    const auto it = m_partitions.find(name);
    return it == m_partitions.end() ? GetNullPartition() : it->second;
}

void CProductBase::ArrangePartitions(const IPartitionList& list)
{
    // Starts afresh, so a repeated partition list does not append to the old one. A name the model
    // does not know still takes a place: with three names and the second unknown, index 1 is the
    // null partition and index 2 is still the third name.
    m_indexedPartitions.clear();
    const int32_t count = list.GetPartitionCount();
    for (int32_t i = 0; i < count; ++i) m_indexedPartitions.push_back(FindPartition(list.GetPartitionName(i)));
}

bool CProductBase::HasSoundPartitions() const
{
    return m_partitions.count(Kivo::FileStream::kPartitionPiano) != 0 ||
           m_partitions.count(Kivo::FileStream::kPartitionSampLib) != 0;
}

wxString CProductBase::GetFileTypeDescription(const wxString& extension) const
{
    // Partitions are tried in the order of their names and the first match answers; the backup
    // extension is compared only when none of them matches.
    for (const auto& [name, partition] : m_partitions) {
        if (partition->m_fileSpecs.FindByExtension(extension) == 0)
            return m_name + wxS(" ") + CapitaliseWords(partition->GetItemNoun());
        if (partition->HasBundle() && partition->GetBundleExtension() == extension)
            return m_name + wxS(" ") + CapitaliseWords(partition->GetItemNoun()) + wxS(" Bundle");
    }
    if (extension == m_backupExtension) return m_name + wxS(" Backup");
    return wxS("Unsupported File Extension: ") + extension;
}

wxString CProductBase::GetFileTypeDescriptionByTag(const CTag& type) const
{
    // The item noun is used as it stands here, without the capitals that the lookup by extension
    // adds.
    for (const auto& [name, partition] : m_partitions)
        if (partition->m_fileSpecs.FindByType(type) == 0) return m_name + wxS(" ") + partition->GetItemNoun();
    return wxS("Unknown File Type: ") + type.ToString();
}

bool CProductBase::SetFileSpecVersionRange(const wxString& partitionName, const wxString& extension, int32_t lowest,
                                           int32_t highest, const wxString& displayName)
{
    // Searches the map directly, because FindPartition would give the null partition for an
    // unknown name and the new spec would then land in that shared object.
    const auto it = m_partitions.find(partitionName);
    if (it == m_partitions.end()) return false;
    CFileSpecList& specs = it->second->m_fileSpecs;
    // The type tag is the first four characters of the extension, so "vsmp3" gets the tag "vsmp".
    const CTag tag(extension.Left(4));
    // An extension that is already accepted has its old spec removed first, so that the new
    // version range replaces it and does not stand beside it.
    if (specs.FindByExtension(extension) == 0) specs.Remove(CFileSpec(extension, tag));
    specs.Add(CFileSpec(extension, tag, lowest, highest, displayName));
    return true;
}

void CProductBase::SetVersions(uint32_t minVersion, uint32_t recommended, uint32_t maxVersion)
{
    m_minVersion = minVersion;
    m_recommendedVersion = recommended;
    m_maxVersion = maxVersion;
}

void CProductBase::SetBackup(const wxString& extension, const wxString& title)
{
    m_backupExtension = extension;
    m_backupTitle = title;
}

void CProductBase::SetKeys(int32_t lowest, int32_t highest)
{
    m_lowestKey = lowest;
    m_highestKey = highest;
}

int CProductBase::ApplyKeyTable(uint16_t variant, std::initializer_list<SKeyRange> table, bool fullRangeWhenUnknown)
{
    // The first row of the variant decides. An unknown variant falls through the loop and answers
    // 5 even when the fallback range of 88 keys is set, so a result of 5 does not mean the keys
    // are unchanged.
    for (const SKeyRange& row : table) {
        if (row.m_variant == variant) {
            SetKeys(row.m_lowest, row.m_highest);
            return 0;
        }
    }
    if (fullRangeWhenUnknown) SetKeys(21, 108);
    return 5;
}

}  // namespace Kivo::Product
