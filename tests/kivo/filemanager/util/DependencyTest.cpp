// Dependency records resolved against the command fake's partitions.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "UtilTestModel.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/util/Dependency.h"
#include "tumo/NameHash.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::Util;
using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// The name goes in as raw Windows-1252 bytes with its length, and its hash is stored beside it in
// m_reserved.
SDepSpec ByName(int32_t partition, const char* name, int32_t state = kDepNamed)
{
    SDepSpec spec;
    spec.m_state = state;
    spec.m_partition = partition;
    spec.m_mode = kDepByName;
    spec.SetName(name, uint32_t(std::strlen(name)));
    spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
    return spec;
}

// Keeps the name empty and replaces the hash ByName stored, so the second assignment must come
// last. The wanted name can then be recovered only by matching its hash against known names.
SDepSpec ByHash(int32_t partition, const char* name)
{
    SDepSpec spec = ByName(partition, "", kDepHashOnly);
    spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
    return spec;
}

// Sets no mode itself and relies on the three-number constructor for it; only the state is
// replaced afterwards.
SDepSpec ByLocation(int32_t partition, int32_t bank, int32_t location, int32_t state = kDepNamed)
{
    SDepSpec spec(partition, bank, location);
    spec.m_state = state;
    return spec;
}

SDepSpec Empty(int32_t partition)
{
    SDepSpec spec;
    spec.m_state = kDepNone;
    spec.m_partition = partition;
    return spec;
}

// A name registry of the test's own (factory names only), installed for its life.
class CScopedNames {
private:
    // Declaration order matters: the registry needs the directory for its path, and the
    // installation needs the registry. Destruction runs in reverse, so the registry is withdrawn
    // before it and its directory go away.
    VaskTest::CScratchDir m_dir;
    CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<CSniffedNames> m_install{m_names};
};

class Dependencies : public ::testing::Test {
protected:
    Dependencies()
    {
        Sample({kSampLib, 0, 0}, "Pad");
        Sample({kSampLib, 0, 1}, "Warm Strings");
        // The literal is split because "b" and "e" are hex digits and would otherwise be read as
        // part of the \x9C escape.
        Sample({kSampLib, 1, 0}, wxString::FromUTF8("Pad \xC3\x9C" "ber"));
        Sample({kPiano, 0, 4}, "Grand");
    }

    void Sample(const SFileLocation& at, const wxString& name)
    {
        m_model.m_command.GetPartition(at.m_partition).AddFile(CFakeCommand::MakeFile(at, name));
    }

    // A file with a read dependency list (validity 0) unless told otherwise.
    void Program(const SFileLocation& at, const wxString& name, const TDepList& deps,
                 int32_t validity = Kivo::Protocol::FileTransfer::kDepsRead)
    {
        // The list is stored whatever the validity is, so a caller can build a file that has
        // dependencies which were never read.
        CFile file = CFakeCommand::MakeFile(at, name);
        file.SetDependencies(deps);
        file.SetValidity(validity);
        m_model.m_command.GetPartition(at.m_partition).AddFile(file);
    }

    wxString Text(const SDepSpec& spec, const wxString& partition, const wxString& noun = "")
    {
        // The temporary CDependency is given the address of the caller's record, which stays alive
        // for the whole call; only the finished text leaves.
        return CDependency(&m_model.m_command, &spec, partition, noun).GetText();
    }

    // Declared before the model, so the name registry is installed before the model is built and
    // is still there while the model is torn down.
    CScopedNames m_names;
    CUtilModel m_model;
};

TEST_F(Dependencies, Texts)
{
    // Positions are shown counting from 1, so bank 0, location 5 reads "1:6". A hash is matched
    // within the record's own partition: "Warm Strings" is found in the sample library but unknown
    // in the program partition. A by-location record in the hash-only state reads as empty even
    // though location 4 of the piano partition is filled.
    const struct {
        SDepSpec spec;
        const char* partition;
        const char* noun;
        wxString text;
    } cases[] = {
        {Empty(kSampLib), "Samp Lib", "sample", "(No sample)"},
        {Empty(kSampLib), "Samp Lib", "", "(No )"},
        {ByName(kSampLib, "Pad"), "Samp Lib", "", "Pad"},
        {ByName(kSampLib, "Pad \xDC" "ber"), "Samp Lib", "", wxString::FromUTF8("Pad \xC3\x9C" "ber")},
        {ByHash(kSampLib, "Warm Strings"), "Samp Lib", "", "Warm Strings"},
        {ByHash(kSampLib, "No Such Sound"), "Samp Lib", "", "(Unknown)"},
        {ByHash(kProgram, "Warm Strings"), "Program", "", "(Unknown)"},
        {ByLocation(kPiano, 0, 4), "Piano", "", "Grand"},
        {ByLocation(kPiano, 0, 5), "Piano", "", "(1:6 is empty)"},
        {ByLocation(kSampLib, 0, 4), "Samp Lib", "", "(1:5 is empty)"},
        {ByLocation(kPiano, 0, 4, kDepHashOnly), "Piano", "", "(1:5 is empty)"},
        {ByLocation(kPiano, 2, 0, 7), "Piano", "", "ERROR: Status 7"},
        {ByName(kSampLib, "Pad", 7), "Samp Lib", "", "ERROR: Status 7"},
        {ByName(kSampLib, "Pad", 4), "Samp Lib", "", "ERROR: Status 4"},
        // Records that name a partition the instrument lacks are never looked up.
        {ByHash(40, "Warm Strings"), "Samp Lib", "", "(Unknown)"},
        {ByHash(-1, "Warm Strings"), "Samp Lib", "", "(Unknown)"},
        {ByLocation(40, 0, 4), "Piano", "", "(1:5 is empty)"},
        {ByLocation(-1, 0, 4), "Piano", "", "(1:5 is empty)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Text(c.spec, c.partition, c.noun)) << c.text;

    // An unknown mode is reported ahead of the state: even state 7, which otherwise gives "ERROR:
    // Status 7", yields the mode message.
    for (int32_t state : {0, 1, 3, 7}) {
        SDepSpec odd = ByName(kSampLib, "Pad", state);
        odd.m_mode = 2;
        EXPECT_EQ("ERROR: Unknown dep type: 2", Text(odd, "Samp Lib", "sample")) << state;
    }
}

TEST_F(Dependencies, FindingTheReferencedFile)
{
    // The three answers are independent. Presence follows the record's state, so a record naming a
    // file or partition that does not exist is still present, and only the empty one is not.
    // Whether the target has dependencies follows the partition: "pad" matches no file, yet the
    // answer is true because it points into the sample library.
    const struct {
        SDepSpec spec;
        bool found;
        bool present;
        bool targetHasDeps;
    } cases[] = {
        {ByName(kSampLib, "Pad"), true, true, true},
        {ByName(kSampLib, "pad"), false, true, true},  // names are exact
        {ByName(kSampLib, "Pad \xDC" "ber"), true, true, true},
        {ByHash(kSampLib, "Pad"), false, true, true},
        {ByLocation(kPiano, 0, 4), true, true, false},
        {ByLocation(kPiano, 0, 5), false, true, false},
        {Empty(kSampLib), false, false, false},
        {ByName(40, "Pad"), false, true, false},
        {ByName(-1, "Pad"), false, true, false},
        {ByLocation(32, 0, 0), false, true, false},
    };
    for (const auto& c : cases) {
        const CDependency dependency(&m_model.m_command, &c.spec, "Samp Lib", "sample");
        // Starts null so that a failed search must leave it null, which the second check relies
        // on.
        CFile* file = nullptr;
        EXPECT_EQ(c.found, dependency.FindFile(&file)) << c.spec.m_name << " " << c.spec.m_partition;
        EXPECT_EQ(c.found, file != nullptr);
        EXPECT_EQ(c.present, dependency.IsPresent());
        EXPECT_EQ(c.targetHasDeps, dependency.TargetHasDependencies()) << c.spec.m_name;
        EXPECT_EQ(c.spec.m_partition, dependency.GetPartition());
    }
}

TEST_F(Dependencies, CompleteOnlyWhenTheReferencedFilesOwnDependenciesAreThere)
{
    // The empty record does not count against completeness; "Gone" alone holds this program back.
    Program({kProgram, 0, 0}, "Song", {ByName(kSampLib, "Pad"), Empty(kPiano), ByName(kSampLib, "Gone")});
    Program({kProgram, 0, 1}, "Tune", {ByName(kSampLib, "Pad"), ByLocation(kPiano, 0, 4), Empty(kPiano)});
    Program({kProgram, 0, 2}, "Far", {ByName(40, "Pad")});
    const SDepSpec song = ByName(kProgram, "Song"), tune = ByName(kProgram, "Tune"), far = ByName(kProgram, "Far");
    EXPECT_FALSE(CDependency(&m_model.m_command, &song, "Program", "").IsComplete());
    EXPECT_TRUE(CDependency(&m_model.m_command, &tune, "Program", "").IsComplete());
    EXPECT_FALSE(CDependency(&m_model.m_command, &far, "Program", "").IsComplete());
    // One record names a file its partition lacks, the other a partition the instrument lacks;
    // both answer false.
    const SDepSpec missing = ByName(kProgram, "Nothing"), beyond = ByName(33, "Tune");
    EXPECT_FALSE(CDependency(&m_model.m_command, &missing, "Program", "").IsComplete());
    EXPECT_FALSE(CDependency(&m_model.m_command, &beyond, "Program", "").IsComplete());
    // Only the partition's content changes here, so the same record turning complete shows that
    // the answer follows the files now there.
    Sample({kSampLib, 1, 5}, "Gone");
    EXPECT_TRUE(CDependency(&m_model.m_command, &song, "Program", "").IsComplete());
}

TEST_F(Dependencies, Split)
{
    // Keeps the validity MakeFile gave it. Although a list is set, the split answers 1 and puts
    // nothing in either output.
    CFile unread = CFakeCommand::MakeFile({kProgram, 0, 0}, "Song");
    unread.SetDependencies({ByName(kSampLib, "Pad")});
    TDepList found, missing;
    EXPECT_EQ(1, SplitDependencies(m_model.Ref(), unread, found, missing));
    EXPECT_TRUE(found.empty() && missing.empty());

    CFile song = unread;
    // A failed read, unlike an unread list, does not stop the split: the records that are there
    // are still sorted.
    song.SetValidity(Kivo::Protocol::FileTransfer::kDepsFailed);
    song.SetDependencies({Empty(kPiano), ByName(kSampLib, "Pad"), ByName(kSampLib, "Gone"), ByLocation(kPiano, 0, 4),
                          ByHash(kSampLib, "Warm Strings")});
    EXPECT_EQ(0, SplitDependencies(m_model.Ref(), song, found, missing));
    // Records keep their order. The empty one goes to the found side since nothing is missing for
    // it, followed by "Pad" and the piano at location 4.
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(kDepNone, found[0].m_state);
    EXPECT_STREQ("Pad", found[1].m_name);
    EXPECT_EQ(4, found[2].m_location);
    // A hash-only record is not named, so it counts as missing.
    ASSERT_EQ(2u, missing.size());
    EXPECT_STREQ("Gone", missing[0].m_name);

    // Emptied so that the sizes checked next come from this call alone.
    found.clear();
    missing.clear();
    song.SetDependencies({ByName(kSampLib, "Pad"), ByName(kSampLib, "Gone"), ByName(40, "Pad"), Empty(kPiano)});
    // The split stops with 3 at the record for partition 40. "Pad" and "Gone" were already sorted
    // and stay in the outputs, while the empty record behind it is not reached; otherwise found
    // would hold two.
    EXPECT_EQ(3, SplitDependencies(m_model.Ref(), song, found, missing));
    EXPECT_EQ(1u, found.size());
    EXPECT_EQ(1u, missing.size());
    song.SetDependencies({ByName(-1, "Pad")});
    EXPECT_EQ(3, SplitDependencies(m_model.Ref(), song, found, missing));
}

TEST_F(Dependencies, Users)
{
    // "Pad" is listed twice, yet the program must appear once among its users.
    Program({kProgram, 0, 0}, "Song", {ByName(kSampLib, "Pad"), ByName(kSampLib, "Pad"), ByLocation(kPiano, 0, 4)});
    Program({kProgram, 0, 1}, "Tune", {ByHash(kSampLib, "Warm Strings"), ByName(kSampLib, "Pad \xDC" "ber")});
    // Names "Pad" too, but its list counts as not read, so it must not turn up as a user.
    Program({kProgram, 0, 2}, "Unread", {ByName(kSampLib, "Pad")}, Kivo::Protocol::FileTransfer::kDepsNotAsked);
    // The same name in another partition is a different file, so this is no user of the sample
    // library's "Pad".
    Program({kProgram, 0, 3}, "Other", {ByName(kPiano, "Pad"), Empty(kSampLib)});
    // A name Windows-1252 cannot hold is still found through a by-location record.
    Sample({kSampLib, 1, 1}, wxString::FromUTF8("Snow \xE2\x98\x83"));
    Program({kProgram, 0, 4}, "Winter", {ByName(kSampLib, "Snow ?"), ByLocation(kSampLib, 1, 1)});
    // The native partition keeps no dependency lists: its files are never users.
    Program({kNative, 0, 0}, "Loose", {ByName(kSampLib, "Pad")});

    const struct {
        SFileLocation target;
        TLocations users;
    } cases[] = {
        {{kSampLib, 0, 0}, {{kProgram, 0, 0}}},
        {{kSampLib, 0, 1}, {{kProgram, 0, 1}}},
        {{kSampLib, 1, 0}, {{kProgram, 0, 1}}},
        {{kPiano, 0, 4}, {{kProgram, 0, 0}}},
        {{kSampLib, 1, 1}, {{kProgram, 0, 4}}},
    };
    for (const auto& c : cases) {
        TLocations users;
        EXPECT_EQ(0, GetUsers(m_model.Ref(), c.target, users));
        EXPECT_EQ(c.users, users) << c.target.m_bank << ":" << c.target.m_location;
    }
    // A marker entry shows that a failed call leaves the caller's list as it was, both for an
    // empty location and for a partition the instrument lacks.
    TLocations kept = {{9, 9, 9}};
    EXPECT_EQ(3, GetUsers(m_model.Ref(), {kSampLib, 3, 3}, kept));
    EXPECT_EQ(3, GetUsers(m_model.Ref(), {40, 0, 0}, kept));
    EXPECT_EQ(TLocations({{9, 9, 9}}), kept);
}

TEST_F(Dependencies, FileTimesFollowTheModel)
{
    // The answer differs by partition, and a number outside the instrument's partitions gives a
    // plain false.
    EXPECT_TRUE(UsesFileTimes(kSampLib));
    EXPECT_TRUE(UsesFileTimes(kNative));
    EXPECT_FALSE(UsesFileTimes(kPiano));
    EXPECT_FALSE(UsesFileTimes(40));
}

}  // namespace
