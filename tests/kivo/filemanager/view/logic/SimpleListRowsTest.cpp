// The plain list's rows against partition models of a test instrument.
#include <gtest/gtest.h>

#include <cstring>

#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/logic/SimpleListRows.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tumo/NameHash.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::View;
using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SDepSpec;
using Kivo::Protocol::FileTransfer::TDepList;

namespace {

// Builds a record that refers to a file by name. It carries both the text and its hash, so a test
// that wants a reference by hash alone has to replace m_reserved afterwards.
SDepSpec NamedDep(int32_t partition, const char* name)
{
    SDepSpec spec;
    spec.m_state = Util::kDepNamed;
    spec.m_partition = partition;
    spec.m_mode = Util::kDepByName;
    spec.SetName(name, uint32_t(std::strlen(name)));
    spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
    return spec;
}

// The partition is valid but the state says there is no dependency. Such a record still gives a
// row, unlike one whose partition is -1.
SDepSpec NoDep(int32_t partition)
{
    SDepSpec spec;
    spec.m_state = Util::kDepNone;
    spec.m_partition = partition;
    return spec;
}

// The samples are chosen for their sizes and use. "Pad" with 1 byte and "Strings" with 5000 bytes
// are used by "Prog", while "Unused" with 4096 bytes is exactly one unit and has no user.
class SimpleListRows : public ::testing::Test {
protected:
    SimpleListRows()
    {
        Sample(0, 0, "Pad", 1);
        Sample(0, 1, "Strings", 5000);
        Sample(1, 3, "Unused", 4096);
        CFile program = CFakeCommand::MakeFile({kProgram, 0, 2}, "Prog");
        program.SetDependencies({NamedDep(kSampLib, "Pad"), NamedDep(kSampLib, "Strings")});
        // Marks the dependency list as read before the program goes into the partition.
        // DependenciesOfAFile sets no such flag: it hands its program straight to BuildFileRows
        // and still gets the rows.
        program.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        Partition(kProgram).AddFile(program);
    }

    // Returns a reference into the model, so changes made through it are seen by later fills that
    // use Context().
    CPartition& Partition(int32_t index) { return m_model.m_command.GetPartition(index); }
    void Sample(int32_t bank, int32_t location, const char* name, int32_t size)
    {
        CFile file(SFileLocation(kSampLib, bank, location), name, 0, size, Kivo::FileStream::CTag("vsmp"), 0, 0, 300,
                   1, 0);
        Partition(kSampLib).AddFile(file);
    }
    // Gives the plain set-up, with neither a users callback nor an icon map of the test's own.
    // Tests that need one set the member on their copy.
    SSimpleFillContext Context() { return {&m_model.m_command, {}}; }

    // The order of these members matters. The directory must exist before m_names takes a path in
    // it, and m_install refers to m_names. Destruction runs in reverse, so the service is
    // uninstalled before the names object goes, and the directory goes after both.
    VaskTest::CScratchDir m_dir;
    Util::CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<Util::CSniffedNames> m_install{m_names};
    CUtilModel m_model;
};

// Rows come in order of bank and location. Sizes are rounded up to whole units of 4096, so 1 byte
// shows as 4096 and 5000 bytes as 8192. Just the sample without a user gets an info text.
TEST_F(SimpleListRows, PartitionFill)
{
    SSimpleListOptions options(0);
    options.showInfo = true;
    options.showSize = true;
    Partition(kSampLib).GetBanks().m_blockSize = 4096;
    Partition(kSampLib).GetBanks().m_fileOverhead = 0;
    const auto& descriptor = Util::ModelPartition(kSampLib);

    const SSimpleFill fill = BuildPartitionRows(Context(), kSampLib, options);
    ASSERT_EQ(fill.rows.size(), 3u);
    EXPECT_EQ(fill.rows[0].name, "Pad");
    EXPECT_EQ(fill.rows[1].name, "Strings");
    EXPECT_EQ(fill.rows[2].name, "Unused");
    EXPECT_EQ(fill.rows[0].bank, "Bank A");
    EXPECT_EQ(fill.rows[2].bank, "Bank B");
    // The expected text comes from the same descriptor as the row, so this checks the leading
    // blank and the location used, whatever the format is.
    EXPECT_EQ(fill.rows[0].loc, " " + descriptor.FormatLocation(0));
    EXPECT_EQ(fill.rows[0].size, " " + descriptor.FormatSize(4096)) << "1 byte takes a whole unit";
    EXPECT_EQ(fill.rows[1].size, " " + descriptor.FormatSize(8192));
    EXPECT_EQ(fill.rows[0].info, "");
    EXPECT_EQ(fill.rows[2].info, "Not used by any program");
    EXPECT_EQ(fill.rows[2].location, SFileLocation(kSampLib, 1, 3));
    EXPECT_EQ(fill.rows[0].image, descriptor.GetImageIndex());
    EXPECT_FALSE(fill.lookupError);
    EXPECT_EQ(fill.rows[0].category, "") << "showCategory off";

    // A unit of 0 shows the plain size.
    Partition(kSampLib).GetBanks().m_blockSize = 0;
    // Fetched afresh because the rows of the earlier fill were formatted with the old unit.
    EXPECT_EQ(BuildPartitionRows(Context(), kSampLib, options).rows[0].size, " " + descriptor.FormatSize(1));
    EXPECT_EQ(RoundToUnit(1, 4096, 0), 4096u);
    // The overhead is added before rounding: 4096 + 1 = 4097 needs two units.
    EXPECT_EQ(RoundToUnit(4096, 4096, 1), 8192u);
    // A multiple of the unit beyond 32 bits must come back unchanged.
    EXPECT_EQ(RoundToUnit(uint64_t(5) << 32, 4096, 0), uint64_t(5) << 32);
    // With a unit of 0 the overhead is ignored too, so 7 stays 7 and not 107.
    EXPECT_EQ(RoundToUnit(7, 0, 100), 7u);
}

// The users check runs for just one partition, and there only if the info column is shown.
TEST_F(SimpleListRows, UsersLookUpOnlyWithInfo)
{
    int calls = 0;
    SSimpleFillContext context = Context();
    context.users = [&](const SFileLocation&, TLocations&) {
        ++calls;
        // Any result but 0 counts as a failed look-up. Here it fails for the three samples, which
        // sets lookupError but keeps their rows.
        return 3;
    };
    SSimpleListOptions options(0);
    options.showInfo = false;
    const SSimpleFill quiet = BuildPartitionRows(context, kSampLib, options);
    EXPECT_EQ(calls, 0);
    // "Unused" has no user, yet its text stays empty, as nothing was looked up.
    EXPECT_EQ(quiet.rows[2].info, "");
    options.showInfo = true;
    const SSimpleFill failing = BuildPartitionRows(context, kSampLib, options);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(failing.lookupError);
    EXPECT_EQ(failing.rows.size(), 3u) << "the fill goes on";
    // Only "Samp Lib" runs the check.
    calls = 0;
    BuildPartitionRows(context, kProgram, options);
    EXPECT_EQ(calls, 0);
}

// Mode 1 lists the files that use the given one. The sizes here are not rounded to units, in
// contrast to the partition fill.
TEST_F(SimpleListRows, UsersOfAFile)
{
    CFile* pad = nullptr;
    ASSERT_EQ(Partition(kSampLib).GetFileAtLocation({kSampLib, 0, 0}, pad), 0);
    SSimpleListOptions options(0);
    SSimpleFill fill = BuildFileRows(Context(), *pad, 1, options);
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.count, 1);
    EXPECT_EQ(fill.rows[0].name, "Prog");
    EXPECT_EQ(fill.rows[0].size, " " + Util::ModelPartition(kProgram).FormatSize(1000)) << "exact size";
    EXPECT_EQ(fill.rows[0].location, SFileLocation(kProgram, 0, 2));

    SSimpleFillContext context = Context();
    // Delivers two users and then reports an error. The fill must flag the error and still show
    // the users it was given.
    context.users = [](const SFileLocation&, TLocations& users) {
        users.push_back({kProgram, 1, 9});  // no file there
        users.push_back({kProgram, 0, 2});
        return 5;
    };
    fill = BuildFileRows(context, *pad, 1, options);
    EXPECT_TRUE(fill.lookupError);
    ASSERT_EQ(fill.rows.size(), 2u);
    // The user at bank 1, location 9 has no file. It becomes an error row with its own image and
    // no location, and the next user is still handled.
    EXPECT_EQ(fill.rows[0].image, 2);
    EXPECT_EQ(fill.rows[0].name, "ERROR: refPart.GetFile failed");
    EXPECT_FALSE(fill.rows[0].location.has_value());
    EXPECT_EQ(fill.rows[0].bank, "");
    EXPECT_EQ(fill.rows[1].name, "Prog");
}

// Mode 0 lists what a file depends on. Of the five records, the one with partition -1 gives no
// row, so dependencyIndex runs 0, 2, 3, 4: it is the place in the file's list and not the row
// number.
TEST_F(SimpleListRows, DependenciesOfAFile)
{
    SDepSpec skipped = NamedDep(kSampLib, "Pad");
    skipped.m_partition = -1;
    CFile program = CFakeCommand::MakeFile({kProgram, 0, 5}, "Deps");
    program.SetDependencies(
        {NamedDep(kSampLib, "Pad"), skipped, NamedDep(kSampLib, "Gone"), NoDep(kSampLib), NamedDep(kSampLib, "Strings")});
    SSimpleListOptions options(2);
    options.showCategory = true;
    const SSimpleFill fill = BuildFileRows(Context(), program, 0, options);
    ASSERT_EQ(fill.rows.size(), 4u);
    // The missing file "Gone" does count, as do "Pad" and "Strings". The NoDep record does not.
    EXPECT_EQ(fill.count, 3) << "the absent dependency is listed but not counted";
    const int32_t indices[] = {0, 2, 3, 4};
    for (size_t r = 0; r < 4; ++r)
        EXPECT_EQ(fill.rows[r].dependencyIndex, indices[r]) << r;
    EXPECT_EQ(fill.rows[0].name, "Pad");
    EXPECT_FALSE(fill.rows[0].highlight);
    EXPECT_EQ(fill.rows[0].size, " " + Util::ModelPartition(kSampLib).FormatSize(1)) << "exact size";
    EXPECT_EQ(fill.rows[0].location, SFileLocation(kSampLib, 0, 0));
    EXPECT_EQ(fill.rows[1].name, "Not found: Gone");
    // Only a dependency that names a file which can't be found is highlighted. The NoDep row has
    // no location either but stays plain.
    EXPECT_TRUE(fill.rows[1].highlight);
    EXPECT_FALSE(fill.rows[1].location.has_value());
    EXPECT_FALSE(fill.rows[2].highlight);
    EXPECT_FALSE(fill.rows[2].location.has_value());
    EXPECT_EQ(fill.rows[3].name, "Strings");
    EXPECT_FALSE(fill.slotLabels) << "the test program partition has no slot labels";
    for (const SSimpleRow& row : fill.rows)
        EXPECT_EQ(row.slot, "");
}

// A list's icon map asks its look-up once per partition until it is cleared; a fill without
// one asks the model for every row.
TEST_F(SimpleListRows, IconCacheAsksOncePerPartition)
{
    int lookups = 0;
    // Returning 100 + partition makes an image from the map easy to trace back to the partition it
    // was asked for.
    CPartitionImages images([&lookups](int32_t partition) {
        ++lookups;
        return 100 + partition;
    });
    EXPECT_EQ(images.Get(1), 101);
    EXPECT_EQ(images.Get(1), 101);
    EXPECT_EQ(images.Get(2), 102);
    EXPECT_EQ(lookups, 2);
    // Clearing drops the stored answers, so the next Get(1) asks again and raises the count from 2
    // to 3.
    images.Clear();
    EXPECT_EQ(images.Get(1), 101);
    EXPECT_EQ(lookups, 3);

    // Starts the fills from an empty map, so they add exactly one look-up, from 3 to 4, whichever
    // index kSampLib has.
    images.Clear();
    SSimpleFillContext context = Context();
    context.images = &images;
    SSimpleListOptions options(0);
    for (int pass = 0; pass < 2; ++pass) {
        const SSimpleFill fill = BuildPartitionRows(context, kSampLib, options);
        ASSERT_FALSE(fill.rows.empty());
        for (const SSimpleRow& row : fill.rows)
            EXPECT_EQ(row.image, 100 + kSampLib);
    }
    EXPECT_EQ(lookups, 4) << "the partition asked once over both fills";
    const SSimpleFill plain = BuildPartitionRows(Context(), kSampLib, options);
    ASSERT_FALSE(plain.rows.empty());
    EXPECT_EQ(plain.rows[0].image, Util::ModelPartition(kSampLib).GetImageIndex());
}

}  // namespace

namespace {

// The fill's one-pass answer agrees with the file manager's users look-up, file by file,
// for records by name, by hash alone and by location.
TEST_F(SimpleListRows, OnePassUsersAgreeWithTheLookUp)
{
    Sample(1, 4, "Hashed", 10);
    Sample(1, 5, "Placed", 10);
    Sample(1, 6, "Alone", 10);
    // The name is left empty and the hash is then replaced by that of "Hashed", so the hash alone
    // can lead to the file.
    SDepSpec hashed = NamedDep(kSampLib, "");
    hashed.m_state = Util::kDepHashOnly;
    hashed.m_reserved = int32_t(Tumo::MurmurHash2("Hashed"));
    // Refers to "Placed" by its bank and location and sets no name.
    SDepSpec placed(kSampLib, 1, 5);
    placed.m_state = Util::kDepNamed;
    CFile program = CFakeCommand::MakeFile({kProgram, 1, 0}, "Mixed");
    program.SetDependencies({hashed, placed});
    program.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
    Partition(kProgram).AddFile(program);

    const Util::CUsedNames used(Util::CCommandRef(&m_model.m_command), kSampLib);
    SSimpleListOptions options(0);
    options.showInfo = true;
    const SSimpleFill fill = BuildPartitionRows(Context(), kSampLib, options);
    // Walks along with the file map below. This holds only while the fill gives one row per file
    // in the map's order.
    size_t row = 0;
    for (const auto& [location, file] : Partition(kSampLib).GetFileMap()) {
        TLocations users;
        ASSERT_EQ(Util::GetUsers(Util::CCommandRef(&m_model.m_command), location, users), 0);
        // Compares the two ways of finding users: the look-up takes a location, the one-pass set
        // takes a name.
        EXPECT_EQ(used.IsUsed(file->GetName()), !users.empty()) << file->GetName();
        EXPECT_EQ(fill.rows[row++].info, users.empty() ? "Not used by any program" : "") << file->GetName();
    }
    // The record for this file held just a location, so it must have been resolved to the name of
    // the file there.
    EXPECT_TRUE(used.IsUsed("Placed"));
    EXPECT_FALSE(used.IsUsed("Alone"));
    EXPECT_FALSE(used.IsUsed("Unused"));
}

}  // namespace
