/*
 * Resolves dependency records against the partitions and files behind the command interface. A
 * record refers to its file by name or by bank and location, and its state tells whether the name,
 * only a hash of it, or nothing is known. CDependency answers for one record and SplitDependencies
 * sorts the records of one file, while GetUsers and CUsedNames search the lists of other files for
 * the users of a name. Those two have to decide alike for a record, so a change to one matching
 * rule belongs in both.
 */
#include "kivo/filemanager/util/Dependency.h"

#include <string_view>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/protocol/filetransfer/records/WireName.h"
#include "tumo/NameHash.h"

namespace Kivo::FileManager::Util {

namespace {

constexpr int kReplyFlagDependencies = 10;

// Whether a record names the target. Named records compare bytes and hash-only records
// compare hashes first; both then agree with comparing GetText, which decides the rest.
class CTargetMatch {
public:
    CTargetMatch(ICommandEx* command, const wxString& partitionName, const wxString& name)
        : m_command(command), m_partitionName(partitionName), m_name(name)
    {
        // Record hashes are compared with a hash of the Windows-1252 bytes. When the name does not
        // convert, m_bytesKnown is false and Matches goes by the text alone.
        m_bytesKnown = Tumo::WideToWindows1252(name.ToStdWstring(), m_bytes);
        m_hash = Tumo::MurmurHash2(m_bytes);
    }

    bool Matches(const SDepSpec& record) const
    {
        if (m_bytesKnown && record.m_mode == kDepByName && record.m_state == kDepNamed)
            return std::string_view(record.m_name, record.GetNameLength()) == m_bytes;
        // A different hash settles the matter without a look into the name table. An equal hash
        // does not, since two names can share one, so the text is still compared below.
        if (m_bytesKnown && record.m_mode == kDepByName && record.m_state == kDepHashOnly &&
            static_cast<uint32_t>(record.m_reserved) != m_hash)
            return false;
        return CDependency(m_command, &record, m_partitionName, wxString()).GetText() == m_name;
    }

private:
    ICommandEx* m_command;
    wxString m_partitionName;
    wxString m_name;
    std::string m_bytes;
    bool m_bytesKnown = false;
    uint32_t m_hash = 0;
};

bool IsValidIndex(ICommandEx* command, int32_t partition)
{
    return CCommandRef(command).IsValidPartition(partition);
}

wxString PartitionName(const CCommandRef& command, int32_t partition)
{
    return command.IsValidPartition(partition) ? command.GetPartition(partition).GetName() : wxString();
}

}  // namespace

wxString GetDependencyName(const SDepSpec& spec)
{
    return Kivo::Protocol::FileTransfer::FromWireName(std::string_view(spec.m_name, spec.GetNameLength()));
}

CDependency::CDependency(ICommandEx* command, const SDepSpec* spec, const wxString& partitionName,
                         const wxString& noun)
    : m_command(command), m_spec(spec), m_partitionName(partitionName), m_noun(noun)
{
}

bool CDependency::IsKnownPartition() const { return IsValidIndex(m_command, m_spec->m_partition); }

wxString CDependency::EmptyText() const
{
    // Indices are stored from zero, so bank 0 and location 4 read as "(1:5 is empty)".
    return wxString::Format("(%d:%d is empty)", m_spec->m_bank + 1, m_spec->m_location + 1);
}

bool CDependency::FindFile(CFile** file) const
{
    // A hash-only record is not looked up, so it counts as not found even when GetText can show a
    // name for it. The partition index is checked here because the model is fetched with it below.
    if (m_spec->m_state != kDepNamed || !IsKnownPartition())
        return false;
    const CPartition& partition = m_command->GetPartitionConst(m_spec->m_partition);
    CFile* found = nullptr;
    // Starts as a failure, so that a record of an unknown kind, which reaches neither lookup, is
    // reported as not found.
    int32_t answer = 1;
    if (m_spec->m_mode == kDepByName)
        answer = partition.GetFile(GetDependencyName(*m_spec), found, false);
    else if (m_spec->m_mode == kDepByLocation)
        answer = partition.GetFileAtLocation({m_spec->m_partition, m_spec->m_bank, m_spec->m_location}, found);
    if (answer != 0 || !found)
        return false;
    if (file)
        *file = found;
    return true;
}

// The kind is tested before the status, so an unknown kind shows as an error even for an absent
// record. A named record of kind kDepByName gives its stored name without asking the model, so its
// text does not tell whether the file is there.
wxString CDependency::GetText() const
{
    const int32_t kind = m_spec->m_mode;
    const int32_t status = m_spec->m_state;
    if (kind != kDepByName && kind != kDepByLocation)
        return wxString::Format("ERROR: Unknown dep type: %d", kind);
    if (status == kDepNone)
        return "(No " + m_noun + ")";
    if (status != kDepNamed && status != kDepHashOnly)
        return wxString::Format("ERROR: Status %d", status);
    if (kind == kDepByName) {
        if (status == kDepNamed)
            return GetDependencyName(*m_spec);
        int table = 0;
        // A hash leads to a name only through the table chosen by the partition's name. An unknown
        // partition, a missing table and a hash without an entry all end in the same text.
        if (!IsKnownPartition() || !CSniffedNames::GetTable(m_partitionName, table))
            return "(Unknown)";
        const std::string name = CSniffedNames::Get().GetName(table, static_cast<uint32_t>(m_spec->m_reserved));
        return name.empty() ? wxString("(Unknown)") : Kivo::Protocol::FileTransfer::FromWireName(name);
    }
    CFile* file = nullptr;
    // A record by location shows the name of the file now at that place, so its text changes when
    // another file is put there.
    if (status == kDepNamed && FindFile(&file))
        return file->GetName();
    return EmptyText();
}

// Asks the flag of the partition and not the referenced file, so the answer can be true while that
// file is missing.
bool CDependency::TargetHasDependencies() const
{
    if (m_spec->m_state == kDepNone || m_spec->m_partition == -1 || !IsKnownPartition())
        return false;
    return m_command->GetPartitionConst(m_spec->m_partition).GetDescriptor().GetReplyFlag(kReplyFlagDependencies);
}

bool CDependency::IsComplete() const
{
    CFile* file = nullptr;
    if (!FindFile(&file))
        return false;
    const CCommandRef command(m_command);
    for (const SDepSpec& record : file->GetDependencies()) {
        const CDependency dependency(m_command, &record, PartitionName(command, record.m_partition),
                                     ModelPartition(record.m_partition).GetItemNoun());
        // An absent record asks for no file and cannot make the list incomplete. The lists of the
        // files found here are not followed, so files that refer to each other cause no endless
        // walk.
        if (record.m_state != kDepNone && !dependency.FindFile())
            return false;
    }
    return true;
}

int32_t SplitDependencies(const CCommandRef& command, const CFile& file, TDepList& found, TDepList& missing)
{
    if (file.GetValidity() == Kivo::Protocol::FileTransfer::kDepsNotAsked)
        return 1;
    const uint32_t count = static_cast<uint32_t>(command.GetPartitionCount());
    for (const SDepSpec& record : file.GetDependencies()) {
        // Absent records go to found, so that after an answer of 0 the two lists together hold
        // each record of the file.
        if (record.m_state == kDepNone) {
            found.push_back(record);
            continue;
        }
        // The cast turns a negative index into a very large one, so this one comparison refuses
        // both -1 and an index past the end.
        if (static_cast<uint32_t>(record.m_partition) >= count)
            return 3;
        const CDependency dependency(command.Get(), &record, PartitionName(command, record.m_partition), wxString());
        (dependency.FindFile() ? found : missing).push_back(record);
    }
    return 0;
}

int32_t GetUsers(const CCommandRef& command, const Kivo::Protocol::FileTransfer::SFileLocation& location,
                 TLocations& users)
{
    if (!command.IsValidPartition(location.m_partition))
        return 3;
    const CPartition& home = command.GetPartition(location.m_partition);
    CFile* target = nullptr;
    if (home.GetFileAtLocation(location, target) != 0 || !target)
        return 3;
    // The location serves only to find the target's name. From here on records are matched by
    // partition and name, and a record by location matches when the file at its place carries that
    // name.
    const CTargetMatch match(command.Get(), home.GetName(), target->GetName());
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        const CPartition& partition = command.GetPartition(i);
        if (!partition.GetDescriptor().GetReplyFlag(kReplyFlagDependencies))
            continue;
        for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it) {
            const CFile& user = *it->second;
            // Only a list that was read can show a use; a file in another state is passed over,
            // whatever it may refer to.
            if (user.GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
                continue;
            for (const SDepSpec& record : user.GetDependencies()) {
                // The partition is compared first, because an equal name in another partition is a
                // different file.
                if (record.m_state == kDepNone || record.m_partition != location.m_partition)
                    continue;
                if (match.Matches(record)) {
                    users.push_back(user.GetFileLocation());
                    // One match is enough. Leaving the loop here keeps a file with two records for
                    // the target from being listed twice.
                    break;
                }
            }
        }
    }
    return 0;
}

CUsedNames::CUsedNames(const CCommandRef& command, int32_t partition)
{
    // The sets stay empty for an invalid partition, and IsUsed then answers false for each name.
    if (!command.IsValidPartition(partition))
        return;
    const wxString home = command.GetPartition(partition).GetName();
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        const CPartition& users = command.GetPartition(i);
        if (!users.GetDescriptor().GetReplyFlag(kReplyFlagDependencies))
            continue;
        for (auto it = users.FilesBegin(); it != users.FilesEnd(); ++it) {
            const CFile& user = *it->second;
            if (user.GetValidity() != Kivo::Protocol::FileTransfer::kDepsRead)
                continue;
            for (const SDepSpec& record : user.GetDependencies()) {
                if (record.m_state == kDepNone || record.m_partition != partition)
                    continue;
                const wxString text = CDependency(command.Get(), &record, home, wxString()).GetText();
                // Records are filed by the way CTargetMatch tests them. The texts are kept beside
                // the bytes and hashes for names that do not convert to Windows-1252.
                if (record.m_mode == kDepByName && record.m_state == kDepNamed) {
                    m_namedBytes.emplace(record.m_name, record.GetNameLength());
                    m_namedTexts.insert(text);
                } else if (record.m_mode == kDepByName && record.m_state == kDepHashOnly) {
                    m_hashTexts.emplace(static_cast<uint32_t>(record.m_reserved), text);
                    m_hashOnlyTexts.insert(text);
                } else {
                    m_texts.insert(text);
                }
            }
        }
    }
}

// The same decisions as CTargetMatch, looked up instead of tried record by record.
bool CUsedNames::IsUsed(const wxString& name) const
{
    // These records match by text whether or not the name converts, so they are tried before the
    // conversion.
    if (m_texts.contains(name))
        return true;
    std::string bytes;
    // The pair holds hash and text and both have to agree, as in CTargetMatch; an equal hash with
    // another text is no use of the name.
    if (Tumo::WideToWindows1252(name.ToStdWstring(), bytes))
        return m_namedBytes.contains(bytes) || m_hashTexts.contains({Tumo::MurmurHash2(bytes), name});
    return m_namedTexts.contains(name) || m_hashOnlyTexts.contains(name);
}

bool UsesFileTimes(int32_t partition) { return ModelPartition(partition).m_compareTimes; }

}  // namespace Kivo::FileManager::Util
