// Backup-archive checks and conversions of the Tovin 2 and Tovin 3.
#include <array>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "kivo/filesystem/SafeWrite.h"
#include "kivo/product/ModelsTovin.h"

namespace Kivo::Product {

namespace {

// Joins with one native separator and does no normalising, so folder should come without a
// trailing separator.
wxString Path(const wxString& folder, const wxString& name) { return folder + wxFileName::GetPathSeparator() + name; }

const wxString kArchiveError(wxS("An error ocurred while converting backup archive: "));

}  // namespace

// Gives each EPiano2 file of main type 3 the lowest of 15 locations not yet used and writes it to
// the file's header with bank 2. Locations found in EPiano1 count as used: with 0, 1 and 3 taken,
// the first such file gets 2 and the next gets 4. A missing EPiano2 folder is a success with
// nothing to do. Any failure stops the loop with m_lastError set, and files already handled keep
// their new location.
bool CTovin2::ReassignWurlitzerLocations(const wxString& folder)
{
    ILocalFileServices& files = GetLocalFileServices();
    std::array<bool, 15> taken{};
    const wxString piano = Path(folder, wxS("Piano"));
    const wxString first = Path(piano, wxS("EPiano1"));
    if (wxDirExists(first)) {
        for (const wxString& file : files.CollectFiles(first, false)) {
            int32_t bank = -1, location = -1;
            // The range test protects the array index. Files whose header cannot be read, or whose
            // location lies outside 0 to 14, reserve nothing.
            if (files.ReadBankLocation(file, bank, location) && location >= 0 && location < 15)
                taken[static_cast<size_t>(location)] = true;
        }
    }
    const wxString second = Path(piano, wxS("EPiano2"));
    if (!wxDirExists(second)) return true;
    for (const wxString& file : files.CollectFiles(second, false)) {
        int32_t mainType = 0;
        if (!files.GetPackageMainType(file, mainType)) {
            m_lastError = kArchiveError + wxS("Unable to get main type for file.");
            return false;
        }
        if (mainType != 3) continue;
        size_t free = 0;
        while (free < taken.size() && taken[free]) ++free;
        if (free == taken.size()) {
            m_lastError = kArchiveError + wxS("Unable to reassign Wurlitzer location, unable to get free location.");
            return false;
        }
        // Marked at once so that the next file in this loop cannot receive the same location.
        taken[free] = true;
        if (files.SetLocalFileLocation(file, 2, static_cast<int32_t>(free)) != 0) {
            m_lastError = kArchiveError + wxS("Unable to reassign Wurlitzer location, unable to update meta data.");
            return false;
        }
    }
    return true;
}

// Returns 0 when the content can be used, 1 for a version mismatch and 2 when a conversion failed.
// Bundles are only compared, while a backup archive may also be converted in place under folder.
// Versions 4 and 5 convert both ways, 3 to 4 only needs file names cleaned, and other differences,
// such as 3 to 5, are a mismatch.
int CTovin3::CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion)
{
    // A bundle without a version counts as version 3, so it matches an instrument at 3 and is
    // refused by one at 4. An archive keeps its -1.
    const int v = isBundle && archiveContentVersion == -1 ? 3 : archiveContentVersion;
    const uint32_t uv = static_cast<uint32_t>(v);
    const uint32_t uc = static_cast<uint32_t>(m_contentVersion);
    if (uv == uc) return 0;
    const bool layoutChange = (uv == 4 && uc == 5) || (uv == 5 && uc == 4);
    if (isBundle) {
        if (layoutChange) return 0;
        m_lastError = wxS("The bundle you have selected does not match the content version of the connected instrument") +
                      wxString::Format(wxS(" (bundle is v%d, instrument is v%d)"), v, m_contentVersion) +
                      wxS(".\n\nMake sure you are using the latest version of both Vask Sound Manager and the "
                          "instrument OS.") +
                      GetDownloadSentence();
        return 1;
    }
    if (layoutChange) return Backup_ConvertProgramBanks(folder, v, m_contentVersion);
    if (uv == 3 && uc == 4) {
        ILocalFileServices& files = GetLocalFileServices();
        wxString failed;
        // All three folders are tried even after a failure, so the message can name each one that
        // failed, for example "Program, Song".
        for (const wxChar* sub : {wxS("Program"), wxS("Synth"), wxS("Song")})
            if (!files.SanitizeFileNames(folder, sub)) failed += failed.empty() ? wxString(sub) : wxS(", ") + wxString(sub);
        if (failed.empty()) return 0;
        m_lastError = kArchiveError + wxS("Unable to rename the files in ") + failed + wxS(".");
        return 2;
    }
    m_lastError = ContentVersionMismatchText(v);
    return 1;
}

// Regroups programs between 50 per bank (version 4) and 25 per bank (version 5) while keeping
// their linear position. Going to 5, bank 1 location 30 is position 80 and becomes bank 3 location
// 5, in folder "Bank D"; going back, 3 * 25 + 5 is again 80, giving bank 1 location 30.
int CTovin3::Backup_ConvertProgramBanks(const wxString& folder, int, int instrumentVersion)
{
    const wxString program = Path(folder, wxS("Program"));
    const wxString moved = Path(folder, wxS("Program_X"));
    // Old and new layouts use the same folder name, so the source is moved aside first. With
    // overwrite off, the rename fails if Program_X already exists.
    if (!wxRenameFile(program, moved, false)) {
        m_lastError = wxString::Format(wxS("Backup_ConvertProgramBanks: Failed to rename directory: %s"),
                                       wxSysErrorMsgStr(wxSysErrorCode()));
        return 2;
    }
    ILocalFileServices& files = GetLocalFileServices();
    const bool toV5 = instrumentVersion == 5;
    const uint32_t oldSize = toV5 ? 50 : 25, newSize = toV5 ? 25 : 50, highestBank = toV5 ? 16 : 8;
    for (const wxString& file : files.CollectFiles(moved, true)) {
        int32_t bank = 0, location = 0;
        if (!files.ReadBankLocation(file, bank, location)) {
            m_lastError = wxS("Backup_ConvertProgramBanks: Failed to get file meta data for ") + file;
            return 2;
        }
        // The arithmetic is unsigned, so a bank of -1 with location 0 wraps to a huge position and
        // is caught by the bank limit below.
        const uint32_t linear = static_cast<uint32_t>(bank) * oldSize + static_cast<uint32_t>(location);
        const uint32_t newBank = linear / newSize, newLocation = linear % newSize;
        // The limit is inclusive: bank 16 ("Bank Q") is the last in version 5, and bank 8 ("Bank
        // I") in version 4. Both begin at position 400.
        if (newBank > highestBank) {
            m_lastError = wxS("Backup_ConvertProgramBanks: Failed to translate file meta data for ") + file;
            return 2;
        }
        const wxString dir = Path(program, wxString::Format(wxS("Bank %c"), static_cast<int>('A' + newBank)));
        if (!wxDirExists(dir) && !wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
            m_lastError = wxS("Backup_ConvertProgramBanks: Unable to create dir ") + dir;
            return 2;
        }
        const wxString target = Path(dir, wxFileName(file).GetFullName());
        wxString reason;
        if (!Kivo::FileSystem::CopyFileSafely(file, target, false, &reason)) {
            m_lastError = wxS("Backup_ConvertProgramBanks: Unable to copy file ") + target + wxS(": ") + reason;
            return 2;
        }
        // Only the copy's header is rewritten; the file under Program_X keeps its old bank and
        // location.
        if (files.SetLocalFileLocation(target, static_cast<int32_t>(newBank), static_cast<int32_t>(newLocation)) != 0) {
            m_lastError = wxS("Backup_ConvertProgramBanks: Unable to update meta data for file ") + target;
            return 2;
        }
    }
    // Reached only after the loop has finished without an error. The failure returns above leave
    // Program_X on disk.
    wxFileName::Rmdir(moved, wxPATH_RMDIR_RECURSIVE);
    return 0;
}

}  // namespace Kivo::Product
