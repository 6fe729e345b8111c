/*
 * Decides which offered files go to the instrument, into one bank or all banks, and whether they
 * fit, and keeps the dialog's state in step. SetSources converts and checks the files, then
 * Refresh filters them into the download list and UpdateState runs CheckCapacity, sets the warning
 * and button state and calls the listener. CheckCapacity may switch between one-bank and all-banks
 * mode; it then runs one nested Refresh and takes over its result. The destination is held as an
 * entry index, which GetSelectedBank turns into a bank number for the filter and the capacity
 * sums.
 */
#include "kivo/filemanager/feature/BankPlan.h"

#include <wx/filename.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/feature/ModelPartition.h"
#include "kivo/filemanager/feature/RestorePlan.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/FileStatus.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Kivo::FileManager::Feature {

using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {


wxString Plural(uint64_t count) { return count == 1 ? wxString() : wxString("s"); }

// The file's header; null when it cannot be read (the file keeps an empty header then).
const Kivo::FileStream::CMetaData* ReadHeader(const CLocalFileRef& file)
{
    int32_t error = 0;
    const Kivo::FileStream::CMetaData* meta = file->GetMetaData(&error);
    return error == 0 ? meta : nullptr;
}

// A same-named instrument file counts as present only outside the bank being replaced.
class CCmpFile final : public Util::ICmpFilesEx {
public:
    explicit CCmpFile(int32_t bank) : m_bank(bank) {}
    bool Accept(const SFileLocation& location) override { return location.m_bank != m_bank; }

private:
    int32_t m_bank;
};

uint64_t Allocated(uint64_t size, const SPartitionInfo& info)
{
    // A block size of 0 counts as 1, so the unit is never zero. The block count is multiplied back
    // so that callers can add and compare bytes.
    const uint64_t unit = info.m_blockSize == 0 ? 1 : info.m_blockSize;
    return UnitsNeeded({size}, info.m_fileOverhead, unit) * unit;
}

}  // namespace

double ShortfallMegabytes(uint64_t needed, uint64_t available)
{
    // The test comes before the unsigned subtraction, which would wrap when there is room to
    // spare. 3145728 needed and 1572864 available give 1.5.
    return needed > available ? double(needed - available) / 1024.0 / 1024.0 : 0.0;
}

// ---- CFileList ----

void CFileList::Filter(bool allBanks, bool replace, int32_t bank)
{
    m_downloadList.Clear();
    m_differing.Clear();
    // With all banks every source is sent without comparing it to the instrument, so the differing
    // list stays empty.
    if (allBanks) {
        for (uint32_t i = 0; i < m_sources.Size(); ++i)
            m_downloadList.AddRef(m_sources.At(i));
        return;
    }
    const CPartition& partition = m_command->GetPartitionConst(int32_t(m_partition));
    Util::SCmpRes result;
    if (replace) {
        // The bank about to be replaced is left out of the comparison: its files give way, so a
        // same-named one there must not cause a source to be skipped.
        CCmpFile compare(bank);
        compare.Compare(partition, m_sources, m_downloadList, m_differing, ICommand::kReplaceNoAsk, result);
    } else {
        Util::CmpFiles(partition, m_sources, m_downloadList, m_differing, ICommand::kReplaceNoAsk, result);
    }
}

int32_t CFileList::CheckFileTypes()
{
    const CPartition& partition = m_command->GetPartitionConst(int32_t(m_partition));
    if (partition.GetDescriptor().IsExcludedFromDownloadChecks())
        return 0;
    const Util::CCommandRef ref(m_command);
    const Kivo::Product::SPartition* description = DescribePartition(m_command, int32_t(m_partition));
    const bool mixedAllowed = description && description->m_mixedTypes;
    if (!mixedAllowed && !Util::HaveSameExtension(ref, m_sources)) {
        Kivo::GetUserPrompt().MessageBox(
            "The files you are trying to download are of different file types:\n " +
                Util::JoinFileTypeNames(ref, m_sources) +
                ".\n\nPlease make sure you download one file type at a time, and try again.",
            "Download Error", wxOK | wxICON_INFORMATION);
        return 1;
    }
    wxString text;
    if (!m_command->CheckFileExtensions(int32_t(m_partition), m_sources, text)) {
        Kivo::GetUserPrompt().MessageBox(text, "Download Error", wxOK | wxICON_INFORMATION);
        return 1;
    }
    return 0;
}

int32_t CFileList::CheckSourceBanks(SSourceBanks& banks)
{
    banks.m_foldersMatchBanks = FoldersMatchBanks();
    banks.m_bankMode = false;
    banks.m_bank = -1;
    if (m_sources.Size() == 0 || !m_command->GetPartitionConst(int32_t(m_partition)).IsBankMode())
        return 0;
    banks.m_bankMode = true;
    for (uint32_t i = 0; i < m_sources.Size(); ++i) {
        CLocalFileRef file = m_sources.At(i);
        const Kivo::FileStream::CMetaData* meta = ReadHeader(file);
        if (!meta) {
            Kivo::GetUserPrompt().MessageBox(file->GetOpenErrorMessage(), "Download Error", wxOK | wxICON_ERROR);
            return 3;
        }
        const int32_t bank = meta->GetBank();
        // Headers without a bank neither set nor contradict the result: banks -1, 2, 2 give 2,
        // while 2, 3 stop with code 2 and m_bank left at the first, 2.
        if (bank == -1)
            continue;
        if (banks.m_bank == -1)
            banks.m_bank = bank;
        else if (bank != banks.m_bank)
            return 2;
    }
    return 0;
}

bool CFileList::FoldersMatchBanks()
{
    const SPartitionInfo& info = m_command->GetPartitionConst(int32_t(m_partition)).GetDescriptor();
    // An empty list passes and counts as matching; one file out of place is enough to fail.
    for (uint32_t i = 0; i < m_sources.Size(); ++i) {
        CLocalFileRef file = m_sources.At(i);
        const Kivo::FileStream::CMetaData* meta = ReadHeader(file);
        if (!meta) {
            Kivo::GetUserPrompt().MessageBox(file->GetOpenErrorMessage(), "File Error", wxOK | wxICON_ERROR);
            return false;
        }
        const int32_t bank = meta->GetBank();
        // A bank number outside the descriptor is compared as "Unknown", so only a folder of that
        // very name matches it.
        const wxString bankName = bank >= 0 && bank < info.m_bankCount && size_t(bank) < info.m_banks.size()
                                      ? info.m_banks[size_t(bank)].GetName()
                                      : wxString("Unknown");
        const wxArrayString dirs = wxFileName(file->GetFullPath()).GetDirs();
        if (dirs.empty() || dirs.Last() != bankName)
            return false;
    }
    return true;
}

// ---- CBankDownloadPlan ----

CBankDownloadPlan::CBankDownloadPlan(const wxString& noun, ICommandEx* command, uint32_t partition,
                                     int32_t initialBank, bool replace, IProgramConversion* conversion)
    : m_command(command), m_partition(partition), m_initialBank(initialBank), m_noun(noun),
      m_conversion(conversion ? conversion : Kivo::TService<IProgramConversion>::Get()), m_fileList(command, partition), m_replace(replace)
{
    const int32_t banks = Partition().GetDescriptor().m_bankCount;
    m_bankCount = banks > 0 ? uint32_t(banks) : 0;
    FillEntries();
    // A negative initial bank becomes a large unsigned number and falls back to entry 0. The file
    // lists stay empty until SetSources.
    m_selection = uint32_t(m_initialBank) < m_bankCount ? m_initialBank : 0;
}

const CPartition& CBankDownloadPlan::Partition() const { return m_command->GetPartitionConst(int32_t(m_partition)); }

uint32_t CBankDownloadPlan::FirstBankLocations() const
{
    const SPartitionInfo& info = Partition().GetDescriptor();
    return m_bankCount > 0 ? info.m_banks[0].GetLocationCount() : 0;
}

int32_t CBankDownloadPlan::EntryOfBank(int32_t bank) const
{
    // The all-banks entry follows the bank entries, so its index equals the bank count: 4 when the
    // banks are 0 to 3.
    if (bank == kAllBanks)
        return int32_t(m_bankCount);
    const Kivo::Product::SPartition* description = DescribePartition(m_command, int32_t(m_partition));
    return description ? description->MapIndex(uint32_t(bank)) : bank;
}

wxString CBankDownloadPlan::EntryText(uint32_t entry) const
{
    const Kivo::Product::SPartition* description = DescribePartition(m_command, int32_t(m_partition));
    const int32_t bank = description ? description->MapIndex(entry) : int32_t(entry);
    const SPartitionInfo& info = Partition().GetDescriptor();
    const wxString label =
        bank >= 0 && size_t(bank) < info.m_banks.size() ? info.m_banks[size_t(bank)].GetLabel() : wxString();
    const uint32_t count = CountFilesInBank(Partition(), bank);
    return wxString::Format("%s (%u %s%s)", label, count, m_noun, Plural(count));
}

void CBankDownloadPlan::FillEntries()
{
    m_entries.clear();
    for (uint32_t i = 0; i < m_bankCount; ++i)
        m_entries.push_back(EntryText(i));
    if (m_allBanks) {
        const uint32_t count = CountFilesInBank(Partition(), kAllBanks);
        m_entries.push_back(wxString::Format("All Banks (%u %s%s)", count, m_noun, Plural(count)));
    }
}

int32_t CBankDownloadPlan::GetSelectedBank() const
{
    if (m_selection == int32_t(m_bankCount))
        return kAllBanks;
    const Kivo::Product::SPartition* description = DescribePartition(m_command, int32_t(m_partition));
    return description ? description->UnmapIndex(m_selection) : m_selection;
}

uint32_t CBankDownloadPlan::CountFilesInBank(const CPartition& partition, int32_t bank) const
{
    uint32_t count = 0;
    for (const auto& entry : partition.GetFileMap())
        if (entry.second && (bank == kAllBanks || entry.second->GetBank() == bank))
            ++count;
    return count;
}

void CBankDownloadPlan::SetSources(const CLocalFileCollection& files)
{
    CLocalFileCollection sources;
    CLocalFileCollection convertible;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        CLocalFileRef file = files.At(i);
        if (m_conversion && m_conversion->CanConvert(file->GetExt()))
            convertible.AddRef(file);
        else
            sources.AddRef(file);
    }
    // Conversion runs before the checks, so whatever it puts into sources goes through the same
    // type and bank tests as the plain files.
    if (m_conversion && convertible.Size() > 0)
        m_conversion->Convert(m_noun, convertible, sources);

    m_fileList.m_sources = sources;
    m_fileList.m_downloadList.Clear();
    m_fileList.m_differing.Clear();
    int32_t check = m_fileList.CheckFileTypes();
    SSourceBanks banks;
    if (check == 0)
        check = m_fileList.CheckSourceBanks(banks);
    m_mixedBanks = false;
    m_addOnly = false;
    if (!m_allBanks)
        m_choiceEnabled = true;
    // A bank of -1 becomes a large unsigned number and fails this range test, so headers without a
    // definite bank do not move the selection.
    if (check == 0 && banks.m_bankMode && uint32_t(banks.m_bank) < m_bankCount) {
        // Files from one bank go back to that bank.
        m_selection = EntryOfBank(banks.m_bank);
        m_choiceEnabled = false;
    } else if (check == 2) {
        // Files from several banks make CheckCapacity choose all-banks mode. Replacing is ruled
        // out unless each file lies in a folder named after its bank.
        m_mixedBanks = true;
        m_addOnly = !banks.m_foldersMatchBanks;
    } else if (check == 1 || check == 3) {
        m_fileList.m_sources.Clear();
        m_fileList.m_downloadList.Clear();
        m_fileList.m_differing.Clear();
    }
    Refresh();
}

void CBankDownloadPlan::SelectEntry(int32_t entry)
{
    if (entry < 0 || size_t(entry) >= m_entries.size())
        return;
    m_selection = entry;
    Refresh();
}

void CBankDownloadPlan::SetReplace(bool replace)
{
    // In add-only mode the flag is stored but IsReplaceMode still gives false.
    m_replace = replace;
    Refresh();
}

void CBankDownloadPlan::Refresh()
{
    // Filtering comes first, because the capacity sums and the button state count what it puts
    // into the download list.
    m_fileList.Filter(m_allBanks, IsReplaceMode(), GetSelectedBank());
    UpdateState();
}

void CBankDownloadPlan::UpdateState()
{
    // CheckCapacity can run a nested UpdateState that writes m_result, so the outer pass works on
    // a local and stores it afterwards. On a mode switch the listener is called twice, by the
    // inner pass first.
    SPlanResult result;
    CheckCapacity(result);
    m_result = result;
    // Read after CheckCapacity, because a mode switch rebuilds the download list.
    const uint32_t n = m_fileList.m_downloadList.Size();
    m_downloadEnabled = n > 0 && result.m_ok;
    if (m_allBanks && !m_addOnly && m_replace && result.m_ok)
        m_warning = "This will replace all banks.";
    else if (!result.m_ok)
        m_warning = result.m_text;
    else
        m_warning.clear();
    if (m_listener)
        m_listener();
}

bool CBankDownloadPlan::ConfirmDownload() const
{
    if (!IsReplaceMode())
        return true;
    const wxString text = "This will replace all " + m_noun + "s in " +
                          (GetSelectedBank() == kAllBanks ? "all banks" : "the destination bank") +
                          ".\n\nDo you wish to continue?";
    return Kivo::GetUserPrompt().MessageBox(text, "Bank Download", wxYES_NO | wxICON_QUESTION) == wxYES;
}

void CBankDownloadPlan::CheckCapacity(SPlanResult& result)
{
    result = SPlanResult();
    const CPartition& partition = Partition();
    const SPartitionInfo& info = partition.GetDescriptor();
    const uint32_t firstLocations = FirstBankLocations();
    const uint64_t sources = m_fileList.m_sources.Size();
    const uint64_t n = m_fileList.m_downloadList.Size();

    // All-banks mode is wanted when the sources outnumber the first bank's locations or name
    // several banks: with a bank of 128, 129 sources switch it on and 128 do not.
    const bool wanted = sources > firstLocations || m_mixedBanks;
    if (wanted != m_allBanks && m_depth == 0) {
        if (wanted) {
            // The mode flag is set first because FillEntries reads it, and the selection follows
            // because the all-banks entry exists only then. Replace is turned on unless the
            // sources are add-only.
            m_allBanks = true;
            m_replace = !m_addOnly;
            FillEntries();
            m_selection = int32_t(m_bankCount);
            m_choiceEnabled = false;
        } else {
            m_allBanks = false;
            FillEntries();
            m_selection = 0;
            m_choiceEnabled = true;
        }
        // The depth blocks another switch inside the nested refresh, so the recursion ends after
        // one level.
        ++m_depth;
        Refresh();
        --m_depth;
        // The nested pass has already stored a finished result; returning here keeps the sums from
        // being repeated and a second period from being added.
        result = m_result;
        return;
    }

    // No sources at all is not an error: the plan stays ok, and the empty download list keeps the
    // button off.
    if (n == 0 && sources != 0) {
        result.m_ok = false;
        result.m_text = "All " + m_noun + "s are already downloaded.";
        return;
    }

    const int32_t selected = GetSelectedBank();
    const bool replace = IsReplaceMode();
    uint64_t free = 0;
    for (uint32_t bank = 0; bank < m_bankCount; ++bank) {
        if (selected != kAllBanks && int32_t(bank) != selected)
            continue;
        const uint64_t locations = info.m_banks[bank].GetLocationCount();
        // Replacing empties the bank, so its files do not count as used. Adding 8 files to a bank
        // of 100 with 95 used finds 5 free and asks for 3 more.
        const uint64_t used = replace ? 0 : CountFilesInBank(partition, int32_t(bank));
        free += locations > used ? locations - used : 0;
    }
    if (n > free) {
        result.m_ok = false;
        const wxString label = selected == kAllBanks ? "Partition" : "Bank";
        if (replace) {
            result.m_text = wxString::Format("%s can only contain %llu %ss", label, (unsigned long long)free, m_noun);
        } else {
            const uint64_t missing = n - free;
            const uint64_t capacity = selected == kAllBanks ? uint64_t(firstLocations) * m_bankCount : firstLocations;
            const char* format = missing > capacity ? "%s does not have %llu location%s"
                                                    : "%s requires %llu additional free location%s";
            result.m_text = wxString::Format(format, label, (unsigned long long)missing, missing > 1 ? "s" : "");
        }
    }

    if (!info.IsCountedInFiles()) {
        uint64_t needed = 0;
        for (uint32_t i = 0; i < n; ++i) {
            CLocalFileRef file = m_fileList.m_downloadList.At(i);
            const Kivo::FileStream::CMetaData* meta = ReadHeader(file);
            if (!meta) {
                Kivo::GetUserPrompt().MessageBox(file->GetOpenErrorMessage(), "File Error", wxOK | wxICON_ERROR);
                result.m_ok = false;
                break;
            }
            // Going through uint32_t keeps a 32-bit size with its top bit set from being
            // sign-extended into a huge 64-bit number.
            needed += Allocated(uint64_t(uint32_t(meta->GetSize())), info);
        }
        // Deleted blocks count as usable space alongside the free ones. Widening before the
        // multiplication keeps the product from overflowing 32 bits.
        uint64_t available = uint64_t(uint32_t(info.m_usage.m_freeBlocks)) * info.m_blockSize +
                             uint64_t(uint32_t(info.m_usage.m_deletedBlocks)) * info.m_blockSize;
        if (replace) {
            // Files about to be replaced give their space back, measured with the same Allocated
            // as the incoming ones so that files of equal size cancel out.
            for (const auto& entry : partition.GetFileMap())
                if (entry.second && (selected == kAllBanks || entry.second->GetBank() == selected))
                    available += Allocated(uint64_t(uint32_t(entry.second->GetSize())), info);
        }
        if (needed > available) {
            const double megabytes = ShortfallMegabytes(needed, available);
            // The flag still tells whether an earlier step failed, so it is tested before being
            // cleared below. After a location shortage the megabytes join that text on a second
            // line.
            if (result.m_ok)
                result.m_text = wxString::Format("%.1f MB additional free space required", megabytes);
            else
                result.m_text += wxString::Format("\nand %.1f MB additional free space", megabytes);
            result.m_ok = false;
        }
    }
    // The shortage texts are built without a period so that they can be joined; the closing one is
    // added here.
    if (!result.m_ok)
        result.m_text += ".";
}

wxString CBankDownloadPlan::GetSourceSummary() const
{
    const uint32_t sources = m_fileList.m_sources.Size();
    if (sources == 0)
        return "Please browse for " + m_noun + "s to download.";
    // The gap between the two lists is shown as already downloaded: 12 sources with 9 left to send
    // give "(3 already downloaded)".
    const uint32_t n = m_fileList.m_downloadList.Size();
    if (n == sources)
        return wxString::Format("%u %s%s", sources, m_noun, Plural(sources));
    return wxString::Format("%u %s%s (%u already downloaded)", sources, m_noun, Plural(sources), sources - n);
}

wxString CBankDownloadPlan::GetInfoText() const
{
    return wxString::Format("This will download %ss to the destination bank in instrument.", m_noun);
}

}  // namespace Kivo::FileManager::Feature
