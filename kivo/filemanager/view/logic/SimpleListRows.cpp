/*
 * Turns partition models into display rows for a plain list. BuildPartitionRows lists a
 * partition's files, while BuildFileRows goes to UserRows or DependencyRows for the files linked
 * to one file. All of them reach the models through the context's command, and take the users
 * look-up and the icon map from the context when it has them. Each call returns a fresh
 * SSimpleFill whose texts are already formatted; problems show up as a flag, a special row name or
 * a highlight, not as a failed call.
 */
#include "kivo/filemanager/view/logic/SimpleListRows.h"

#include <utility>

#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"

namespace Kivo::FileManager::View {

namespace {

int32_t ModelImage(int32_t partition) { return Kivo::FileManager::Util::ModelPartition(partition).GetImageIndex(); }

// With an icon map, an image stays as first looked up until the map is cleared; without one, the
// model is asked for each row.
int32_t ImageOf(const SSimpleFillContext& context, int32_t partition)
{
    return context.images ? context.images->Get(partition) : ModelImage(partition);
}

// A bank of -1, or one past the end of the list, gives an empty label.
wxString BankLabel(const CPartition& partition, int32_t bank)
{
    const auto& banks = partition.GetBanks().m_banks;
    return bank >= 0 && size_t(bank) < banks.size() ? banks[size_t(bank)].GetLabel() : wxString();
}

int32_t LookUpUsers(const SSimpleFillContext& context, const SFileLocation& location, TLocations& users)
{
    if (context.users)
        return context.users(location, users);
    return Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(context.command), location, users);
}

bool IsValidPartition(ICommandEx* command, int32_t partition)
{
    return Kivo::FileManager::Util::CCommandRef(command).IsValidPartition(partition);
}

SSimpleFill UserRows(const SSimpleFillContext& context, const CFile& file, const SSimpleListOptions& options)
{
    SSimpleFill fill;
    TLocations users;
    // A failed look-up only sets the flag; rows are still built for whatever locations it
    // delivered.
    if (LookUpUsers(context, file.GetFileLocation(), users) != 0)
        fill.lookupError = true;
    // Counts the locations found, including those that turn into error rows below.
    fill.count = int32_t(users.size());
    for (const SFileLocation& at : users) {
        SSimpleRow row;
        CFile* user = nullptr;
        // The order matters: the partition is fetched only once its index is known to be valid,
        // and user is tested only after the call that fills it.
        if (!IsValidPartition(context.command, at.m_partition) ||
            context.command->GetPartitionConst(at.m_partition).GetFileAtLocation(at, user) != 0 || user == nullptr) {
            row.image = 2;
            row.name = wxS("ERROR: refPart.GetFile failed");
            // This row keeps its location unset, so it refers to no file.
            fill.rows.push_back(std::move(row));
            continue;
        }
        const CPartition& partition = context.command->GetPartitionConst(at.m_partition);
        const auto& descriptor = Kivo::FileManager::Util::ModelPartition(at.m_partition);
        row.image = ImageOf(context, at.m_partition);
        row.bank = BankLabel(partition, user->GetBank());
        row.loc = wxS(" ") + descriptor.FormatLocation(uint32_t(user->GetLocation()));
        row.name = user->GetName();
        // Passing through uint32_t first stops sign extension: a 32-bit size of -2147483648 is
        // formatted as 2147483648.
        row.size = wxS(" ") + descriptor.FormatSize(uint64_t(uint32_t(user->GetSize())));
        row.category = wxS(" ") + descriptor.FormatCategory(uint32_t(user->GetCategory()));
        row.location = at;
        fill.rows.push_back(std::move(row));
    }
    return fill;
}

SSimpleFill DependencyRows(const SSimpleFillContext& context, const CFile& file, const SSimpleListOptions& options)
{
    using Kivo::FileManager::Util::CDependency;
    SSimpleFill fill;
    const auto& home = Kivo::FileManager::Util::ModelPartition(file.GetPartition());
    const auto& info = home.GetDependencyInfo();
    // The slot heading comes from the partition of the file itself, not from those of its
    // dependencies, and is set even when no row follows.
    fill.slotLabels = info.m_hasLabels;
    fill.slotTitle = info.m_slotLabel;
    const auto& deps = file.GetDependencies();
    for (size_t i = 0; i < deps.size(); ++i) {
        const auto& spec = deps[i];
        if (spec.m_partition == -1)
            continue;
        SSimpleRow row;
        // The position in the file's full list, not the row number. If the second of three
        // dependencies has partition -1, the two rows carry 0 and 2.
        row.dependencyIndex = int32_t(i);
        const bool known = IsValidPartition(context.command, spec.m_partition);
        const wxString partitionName =
            known ? context.command->GetPartitionConst(spec.m_partition).GetName() : wxString();
        const auto& target = Kivo::FileManager::Util::ModelPartition(spec.m_partition);
        const CDependency dependency(context.command, &spec, partitionName, target.GetItemNoun());
        CFile* found = nullptr;
        bool present = dependency.IsPresent();
        bool isFound = false;
        if (present) {
            // Counts present dependencies whether or not their file is found, so count can be
            // smaller than the number of rows.
            ++fill.count;
            isFound = dependency.FindFile(&found) && found != nullptr;
            if (isFound) {
                const CPartition& partition = context.command->GetPartitionConst(spec.m_partition);
                row.bank = BankLabel(partition, found->GetBank());
                row.loc = wxS(" ") + target.FormatLocation(uint32_t(found->GetLocation()));
                row.size = wxS(" ") + target.FormatSize(uint64_t(uint32_t(found->GetSize())));
                if (options.showCategory)
                    row.category = wxS(" ") + target.FormatCategory(uint32_t(found->GetCategory()));
                row.location = found->GetFileLocation();
            }
        }
        const wxString text = dependency.GetText();
        // Three outcomes: present without a file, found but incomplete, and everything else. The
        // last includes dependencies that are not present, which show their plain text without a
        // highlight.
        if (present && !isFound) {
            row.name = wxS("Not found: ") + text;
            row.highlight = true;
        } else if (isFound && context.command->GetPartitionConst(spec.m_partition).GetDescriptor().HasDependencyLists() &&
                   !dependency.IsComplete()) {
            row.name = text + wxS(" missing piano/sample");
            row.highlight = true;
        } else {
            row.name = text;
        }
        // Slots are matched by the dependency's index, so skipped entries do not shift the labels.
        // The smaller of the two counts keeps the index inside m_entries, and the label index is
        // checked separately.
        if (info.m_hasLabels && i < std::min<size_t>(info.m_count, info.m_entries.size())) {
            const int32_t label = info.m_entries[i].m_labelIndex;
            if (label >= 0 && size_t(label) < info.m_labels.size())
                row.slot = info.m_labels[size_t(label)];
        }
        row.image = ImageOf(context, spec.m_partition);
        fill.rows.push_back(std::move(row));
    }
    return fill;
}

}  // namespace

uint64_t RoundToUnit(uint64_t size, uint64_t unit, uint64_t overhead)
{
    // Returns the bare size here, with no overhead added, and avoids a division by zero.
    if (unit == 0)
        return size;
    const uint64_t total = size + overhead;
    // Adding unit - 1 before the whole-number division rounds up. With unit 512 and overhead 24,
    // size 1000 gives 1024, already a multiple, and size 1001 gives 1025, which becomes 1536.
    return (total + unit - 1) / unit * unit;
}

// A null command or an invalid partition gives an empty fill. The fill's count stays 0 here; the
// number of files listed is the number of rows.
SSimpleFill BuildPartitionRows(const SSimpleFillContext& context, int32_t partitionIndex,
                               const SSimpleListOptions& options)
{
    SSimpleFill fill;
    if (context.command == nullptr || !IsValidPartition(context.command, partitionIndex))
        return fill;
    const CPartition& partition = context.command->GetPartitionConst(partitionIndex);
    // Usage is worked out only when the info column is wanted and the partition's name is exactly
    // this text.
    const bool checkUsers = options.showInfo && partition.GetName() == wxS("Samp Lib");
    const auto& banks = partition.GetBanks();
    const auto& descriptor = Kivo::FileManager::Util::ModelPartition(partitionIndex);
    // One pass over every dependency list for the whole fill, unless a look-up was given.
    std::optional<Kivo::FileManager::Util::CUsedNames> used;
    // Left empty when the context brings its own look-up; the loop then asks that look-up once per
    // file and can set lookupError.
    if (checkUsers && !context.users)
        used.emplace(Kivo::FileManager::Util::CCommandRef(context.command), partitionIndex);
    for (const auto& [location, file] : partition.GetFileMap()) {
        if (file == nullptr)
            continue;
        SSimpleRow row;
        if (used) {
            // This way matches by file name, whereas the look-up below goes by location.
            if (!used->IsUsed(file->GetName()))
                row.info = wxS("Not used by any program");
        } else if (checkUsers) {
            TLocations users;
            if (LookUpUsers(context, file->GetFileLocation(), users) != 0)
                fill.lookupError = true;
            if (users.empty())
                row.info = wxS("Not used by any program");
        }
        if (options.showCategory)
            row.category = wxS(" ") + descriptor.FormatCategory(uint32_t(file->GetCategory()));
        // Shows the space taken in whole blocks including the file overhead, unlike the user and
        // dependency rows, which format the plain size.
        row.size = wxS(" ") + descriptor.FormatSize(RoundToUnit(uint64_t(uint32_t(file->GetSize())), banks.m_blockSize,
                                                                banks.m_fileOverhead));
        row.name = file->GetName();
        row.loc = wxS(" ") + Kivo::FileManager::Util::ModelPartition(file->GetPartition())
                                 .FormatLocation(uint32_t(file->GetLocation()));
        row.bank = BankLabel(partition, file->GetBank());
        row.image = ImageOf(context, file->GetPartition());
        row.location = file->GetFileLocation();
        fill.rows.push_back(std::move(row));
    }
    return fill;
}

SSimpleFill BuildFileRows(const SSimpleFillContext& context, const CFile& file, int32_t mode,
                          const SSimpleListOptions& options)
{
    if (context.command == nullptr)
        return {};
    // The mode argument alone decides; options.mode is not consulted.
    return mode == 1 ? UserRows(context, file, options) : DependencyRows(context, file, options);
}

// An empty function is replaced by the model's look-up, so Get can call m_lookup without a test.
CPartitionImages::CPartitionImages(TLookup lookup) : m_lookup(lookup ? std::move(lookup) : TLookup(&ModelImage)) {}

int32_t CPartitionImages::Get(int32_t partition)
{
    const auto it = m_images.find(partition);
    if (it != m_images.end())
        return it->second;
    const int32_t image = m_lookup(partition);
    // Whatever the look-up returned is kept, even a negative index, and is not asked for again
    // until Clear.
    m_images.emplace(partition, image);
    return image;
}

}  // namespace Kivo::FileManager::View
