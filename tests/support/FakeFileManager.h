/*
 * Takes the place of the real file manager, so a test can run code against it and then compare the
 * log of what was asked, in order. Operations turn their arguments into text with small helpers
 * and pass through one private method, which appends the line and looks up the answer by operation
 * name. Simple queries read public fields and leave no line, so a test sets those fields
 * beforehand. No operation transfers a file or calls a callback; a test that needs a notification
 * has to send it itself.
 */
#pragma once
// A scripted file manager: every call is written as a line of text with its arguments,
// and answers what the test set for that operation (0 or true by default).

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivo/filemanager/Partition.h"
#include "kivo/protocolmanager/FileManagerSeam.h"

namespace PMTest {

// Partition, bank and location as stored, joined by dots: 1, 0 and 5 give "1.0.5". Tests compare
// these texts literally, so a change of format breaks their expectations.
inline std::string Loc(const Kivo::Protocol::FileTransfer::SFileLocation& l)
{
    return std::to_string(l.m_partition) + "." + std::to_string(l.m_bank) + "." + std::to_string(l.m_location);
}

// Two locations give "[1.0.5 1.0.6]" and an empty list gives "[]".
inline std::string Locs(const Kivo::FileManager::TLocations& list)
{
    std::string s = "[";
    for (const auto& l : list) {
        // A length above 1 means that an entry already follows the bracket, so a space is due.
        if (s.size() > 1)
            s += ' ';
        s += Loc(l);
    }
    return s + "]";
}

// The instrument's partitions by name; none unless scripted.
class CNamedPartitionList : public Kivo::Product::IPartitionList {
public:
    int32_t GetPartitionCount() const override { return int32_t(m_names.size()); }
    // An index out of range throws std::out_of_range; a negative one turns into a huge size_t and
    // throws as well.
    wxString GetPartitionName(int32_t i) const override { return m_names.at(size_t(i)); }
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}
    std::vector<wxString> m_names;
};

class CFakeFileManager : public Kivo::ProtocolManager::IFileManager {
public:
    using TLocations = Kivo::FileManager::TLocations;
    using SFileLocation = Kivo::Protocol::FileTransfer::SFileLocation;

    // Lines of all operations in the order of the calls. The fake never clears it, so a test that
    // checks one step clears it first.
    std::vector<std::string> m_calls;
    // The key is the bare operation word without arguments, so an entry holds for every later call
    // of that operation: "Delete" set to 4 makes each Delete answer 4.
    std::map<std::string, int32_t> m_answers;  // by operation name
    wxString m_lastError = "fake last error";
    wxString m_checkText;  // the refusal text the checks give
    // Handed out by CheckSpaceForFile whatever that call answers; a test of a shortage sets the
    // answer as well.
    Kivo::ProtocolManager::SSpaceShortage m_shortage;
    bool m_available = true;
    int32_t m_partitionCount = 0;
    bool m_updating = false;
    bool m_ready = true;  // IsReady's answer
    int m_cmpKeep = -1;   // CmpFiles keeps only the first files; -1 keeps all
    Kivo::FileManager::ICallback* m_listener = nullptr;  // SetListener's
    int32_t m_bundlePartition = -1;  // FindBundlePartition's answer; -1: no bundle extension
    uint8_t m_flagByte = 0;          // every partition's flag bytes
    std::map<std::pair<int32_t, int32_t>, uint8_t> m_flagBytes;  // by (partition, byte), over m_flagByte
    bool m_missingDependency = false;  // SplitDependencies finds one missing for every file
    std::vector<int32_t> m_refusingPartitions;  // CheckFileExtensions answers false for these
    int32_t m_fileTransferVersion = 10;  // as a new client starts
    CNamedPartitionList m_partitionList;
    // Must stay declared before m_partitionFiles, which is constructed from it; members are
    // initialized in the order of declaration.
    Kivo::FileManager::CPartition m_partition;
    Kivo::FileManager::CPartitionFiles m_partitionFiles{m_partition};

    // The callback is neither kept nor logged; only the partition shows in the line.
    int32_t AddCallback(int32_t p, Kivo::FileManager::ICallback*) override { return Note("AddCallback", N(p)); }
    int32_t DownloadFiles(const SFileLocation& l, const Kivo::FileManager::CLocalFileCollection&,
                          int32_t mode) override
    {
        // The collection is left out of this line, whereas Download adds the number of files.
        return Note("DownloadFiles", Loc(l) + " " + N(mode));
    }
    int32_t Download(const Kivo::FileManager::SDownloadDestination& d, const Kivo::FileManager::CLocalFileCollection& f,
                     int32_t mode) override
    {
        // The file count brings its own leading space, so a line reads like "Download 1.0.5 0 2
        // files=3".
        return Note("Download", Loc(d.m_location) + " " + N(d.m_otherBank) + " " + N(mode) + Files(f));
    }
    int32_t Upload(const TLocations& l, int32_t mode, const wxString& folder) override
    {
        return Note("Upload", Locs(l) + " " + N(mode) + " " + folder.ToStdString());
    }
    int32_t UploadStream(const SFileLocation& l, Kivo::Stream::IOutput* out) override
    {
        // Nothing is written to the stream; the line tells only whether one was passed.
        return Note("UploadStream", Loc(l) + (out ? " stream" : " none"));
    }
    int32_t Delete(const TLocations& l) override { return Note("Delete", Locs(l)); }
    int32_t Swap(const TLocations& a, const TLocations& b) override { return Note("Swap", Locs(a) + " " + Locs(b)); }
    int32_t Move(const TLocations& a, const TLocations& b) override { return Note("Move", Locs(a) + " " + Locs(b)); }
    int32_t Copy(const TLocations& a, const TLocations& b) override { return Note("Copy", Locs(a) + " " + Locs(b)); }
    int32_t SetFileProps(int32_t flags, const TLocations& l, const wxArrayString& names,
                         const std::vector<int32_t>& categories) override
    {
        // Names follow the locations as they are and categories carry a #, which keeps the two
        // lists apart: "SetFileProps 3 [1.0.5] Piano #7".
        std::string s = N(flags) + " " + Locs(l);
        for (const wxString& n : names) {
            s += ' ';
            s += n.ToStdString();
        }
        for (int32_t c : categories)
            s += " #" + N(c);
        return Note("SetFileProps", s);
    }
    int32_t Convert(const TLocations& l) override { return Note("Convert", Locs(l)); }
    int32_t Erase(int32_t p) override { return Note("Erase", N(p)); }
    int32_t Format(int32_t p) override { return Note("Format", N(p)); }
    int32_t GetDependency(const TLocations& l) override { return Note("GetDependency", Locs(l)); }
    int32_t SetDependency(const SFileLocation& l, const Kivo::FileManager::TDepSpecs& deps) override
    {
        // Only the number of dependencies is logged, not what they are.
        return Note("SetDependency", Loc(l) + " " + N(int(deps.size())));
    }
    int32_t GetPartitionState(int32_t p) override { return Note("GetPartitionState", N(p)); }
    wxString GetResultText(int32_t code) override
    {
        static const std::map<int32_t, const char*> texts = {
            {0, "Success"}, {1, "Instrument is not ready"}, {4, "Generic error"}, {5, "Input argument error"}};
        // A code outside the table gives "Unknown error". The lookup leaves no line in the log.
        auto it = texts.find(code);
        return it == texts.end() ? "Unknown error" : it->second;
    }
    int32_t SetFocus(const SFileLocation& l) override { return Note("SetFocus", Loc(l)); }
    int32_t GetFocus(int32_t p) override { return Note("GetFocus", N(p)); }
    wxString GetErrorText() override { return m_lastError; }

    bool IsAvailable() override { return m_available; }
    int32_t GetPartitionCount() override { return m_partitionCount; }
    wxString GetSubFolderName(int32_t, int32_t, int32_t) override { return {}; }
    wxString GetUploadFolder() override { return {}; }
    void SetUploadFolder(const wxString&) override {}
    // Every index answers the one scripted partition model.
    Kivo::FileManager::CPartition& GetPartition(int32_t) override { return m_partition; }
    const Kivo::FileManager::CPartition& GetPartitionConst(int32_t) override { return m_partition; }
    int32_t RefreshPartitionStates() override { return Note("RefreshPartitionStates", ""); }
    bool HasProgress(int32_t) override { return false; }
    bool IsUpdating() override { return m_updating; }
    // The fallback of 1 makes the update calls succeed unless a test scripts 0. They do not touch
    // m_updating, so IsUpdating changes only when the test sets that field.
    bool BeginUpdate() override { return Note("BeginUpdate", "", 1) != 0; }
    bool EndUpdate() override { return Note("EndUpdate", "", 1) != 0; }
    bool CancelUpdate() override { return Note("CancelUpdate", "", 1) != 0; }
    bool CheckFileExtensions(int32_t p, const Kivo::FileManager::CLocalFileCollection&, wxString&) override
    {
        // The list only picks the fallback: a scripted answer for CheckFileExtensions wins over it
        // for every partition. The caller's text is left as it was.
        const bool refused = std::find(m_refusingPartitions.begin(), m_refusingPartitions.end(), p) !=
                             m_refusingPartitions.end();
        return Note("CheckFileExtensions", N(p), refused ? 0 : 1) != 0;
    }
    int32_t DownloadBank(const Kivo::FileManager::CLocalFileCollection& f, int32_t p, int32_t bank) override
    {
        return Note("DownloadBank", N(p) + " " + N(bank) + Files(f));
    }

    int32_t OnInstrumentConnected() override { return Note("OnInstrumentConnected", ""); }
    int32_t QueryContentVersion() override { return Note("QueryContentVersion", ""); }
    int32_t GetFileInfo(const TLocations& l) override { return Note("GetFileInfo", Locs(l)); }
    int32_t EnableInvalidation() override { return Note("EnableInvalidation", ""); }
    int32_t DisableInvalidation() override { return Note("DisableInvalidation", ""); }
    int32_t UploadBank(int32_t p, int32_t bank, const wxString& folder, int32_t mode) override
    {
        // The mode comes last here, after the folder, while Upload writes it before the folder.
        return Note("UploadBank", N(p) + " " + N(bank) + " " + folder.ToStdString() + " " + N(mode));
    }
    void GetCacheInfo(Kivo::ProtocolManager::SCacheInfo&) override {}
    void SetReservedPartition(int32_t) override {}
    uint8_t GetPartitionFlagByte(int32_t partition, int32_t index) override
    {
        // A scripted byte wins even when it is 0; m_flagByte answers only for pairs that have no
        // entry.
        const auto it = m_flagBytes.find({partition, index});
        return it != m_flagBytes.end() ? it->second : m_flagByte;
    }
    void SetBankMode(int32_t partition, bool on) override
    {
        // Logged directly, as there is no answer to look up; the switch appears as 1 or 0.
        m_calls.push_back("SetBankMode " + std::to_string(partition) + " " + std::to_string(on));
    }
    bool IsReady() override { return m_ready; }
    void SetConverter(Kivo::FileStream::IConvert*) override {}
    void SetBackChannel(Kivo::FileManager::Hack_IFileManager*) override {}
    // Kept so that a test can call the listener itself; a later call replaces the earlier one.
    void SetListener(Kivo::FileManager::ICallback* listener) override { m_listener = listener; }
    void SetFileTransferVersion(int32_t v) override { m_fileTransferVersion = v; }
    bool FindBundlePartition(const wxString&, int32_t& p) override
    {
        // p is overwritten in both cases, so the caller sees -1 when the answer is false.
        p = m_bundlePartition;
        return p >= 0;
    }
    int32_t CheckFileTypes(const CLocalFileCollection& f, const SFileLocation& l, wxString& text) override
    {
        // The text is set before the answer is looked up and regardless of it, so a passing check
        // also overwrites what the caller had there.
        text = m_checkText;
        return Note("CheckFileTypes", Loc(l) + Files(f));
    }
    Kivo::FileManager::SDownloadDestination GetDownloadLocation(const SFileLocation& l) override
    {
        // The scripted answer is ignored here: the location always comes back as given, with 0 as
        // the second member.
        Note("GetDownloadLocation", Loc(l));
        return {l, 0};
    }
    int32_t CheckSpaceForFile(const Kivo::FileManager::CLocalFileRef&, const SFileLocation& l, int32_t replace,
                              Kivo::ProtocolManager::SSpaceShortage& shortage) override
    {
        shortage = m_shortage;
        return Note("CheckSpaceForFile", Loc(l) + " " + N(replace));
    }
    int32_t CmpFiles(int32_t p, const CLocalFileCollection& f, CLocalFileCollection& toSend, CLocalFileCollection&,
                     int32_t mode, Kivo::FileManager::Util::SCmpRes& result) override
    {
        // As the real comparison: the files to send are added to toSend.
        const uint32_t first = m_cmpKeep >= 0 && f.Size() > uint32_t(m_cmpKeep) ? f.Size() - uint32_t(m_cmpKeep) : 0;
        // With five files and m_cmpKeep at 2 the loop starts at 3 and sends the last two. A value
        // of 0 sends none; -1, or a number not below the file count, sends all.
        for (uint32_t i = first; i < f.Size(); ++i)
            toSend.AddRef(f.At(i));
        result.m_text = m_checkText;
        return Note("CmpFiles", N(p) + " " + N(mode) + Files(f));
    }
    bool CheckMoveAllowed(const TLocations& a, const TLocations& b, wxString& text) override
    {
        // Moves are allowed by default, and the text is filled in even then.
        text = m_checkText;
        return Note("CheckMoveAllowed", Locs(a) + " " + Locs(b), 1) != 0;
    }
    int32_t SplitDependencies(const Kivo::Protocol::FileTransfer::CFile& file, Kivo::Protocol::FileTransfer::TDepList&,
                              Kivo::Protocol::FileTransfer::TDepList& missing) override
    {
        // Appends one default entry and keeps those already in the list. The answer is independent
        // of this, and the other list is not touched.
        if (m_missingDependency)
            missing.emplace_back();
        return Note("SplitDependencies", Loc(file.GetFileLocation()));
    }
    const Kivo::Product::IPartitionList& GetPartitionList() override { return m_partitionList; }
    const Kivo::Product::IPartitionFiles& GetPartitionFiles(int32_t) override { return m_partitionFiles; }

private:
    static std::string N(int v) { return std::to_string(v); }
    static std::string Files(const Kivo::FileManager::CLocalFileCollection& f) { return " files=" + N(int(f.Size())); }
    // Logs first, then answers the scripted value or the fallback. The lookup uses find because
    // operator[] would insert a 0, which would replace a fallback of 1 from the next call on.
    int32_t Note(const std::string& op, const std::string& args, int32_t fallback = 0)
    {
        // Without arguments no space is added, so the line is exactly the operation name.
        m_calls.push_back(args.empty() ? op : op + " " + args);
        auto it = m_answers.find(op);
        return it == m_answers.end() ? fallback : it->second;
    }
};

}  // namespace PMTest
