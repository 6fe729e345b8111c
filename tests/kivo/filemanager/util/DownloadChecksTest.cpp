// The checks before a download, a move or a copy, against the test instrument of
// UtilTestModel.h with containers written on the spot.
#include <gtest/gtest.h>

#include "tests/support/ScriptedPrompt.h"
#include "UtilTestModel.h"
#include "kivo/filemanager/util/DownloadChecks.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/filestream/Convert.h"
#include "kivo/product/Check.h"
#include "kivo/product/Services.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::Util;
using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

// The extension and type refusals share this closing sentence. The version refusals end in advice
// of their own, so they spell out their texts in full.
const wxString kTail = "Please use a file of correct type, and try again.";

// The answer does not depend on the path: an old and a new sample file both come back as format 3
// with the factory flag set.
class CFactoryPeek final : public Kivo::Product::ISampleFilePeek {
public:
    bool Peek(const wxString&, Kivo::Product::SSampleFilePeek& out) override
    {
        out.m_format = 3;
        out.m_factoryLibrary = true;
        return true;
    }
};

// Maps a container's unsigned "no bank" (65535) to -1, as a model's converter may.
class CNoBankConverter final : public Kivo::FileStream::IConvert {
public:
    // Returns 0 when it has written both outputs and 1 when it has left them alone. Bank 65535
    // with location 7 gives bank -1, location 7 and result 0, while bank 2 gives result 1 and no
    // output.
    int32_t Convert(const Kivo::FileStream::CTag&, int32_t, int32_t, int32_t bank, int32_t location, int32_t* newBank,
                    int32_t* newLocation) override
    {
        if (bank != 0xFFFF)
            return 1;
        *newBank = -1;
        *newLocation = location;
        return 0;
    }
    // A static member, so that its address can be handed to SetCurrentConverterProvider. The
    // converter is a function-local static, so the returned pointer stays valid after the call.
    static Kivo::FileStream::IConvert* Provide()
    {
        static CNoBankConverter converter;
        return &converter;
    }
};

// A model that keeps its samples in a bank per sound category: every sample's category
// lies in bank 1, whatever its header says.
class CCategoryBankConverter final : public Kivo::FileStream::IConvert {
public:
    // The incoming bank is not even named as a parameter: for a "vsmp" tag, header banks 0 and
    // 0xFFFF both come out as bank 1. Any other tag returns 1 and leaves the outputs unwritten.
    int32_t Convert(const Kivo::FileStream::CTag& type, int32_t, int32_t, int32_t, int32_t, int32_t* newBank,
                    int32_t* newLocation) override
    {
        if (type != Kivo::FileStream::CTag("vsmp"))
            return 1;
        *newBank = 1;
        *newLocation = -1;
        return 0;
    }
    static Kivo::FileStream::IConvert* Provide()
    {
        static CCategoryBankConverter converter;
        return &converter;
    }
};

// GoogleTest builds a new fixture for each test, so files and counts set on the model do not carry
// over. The sample peek and the converter provider live outside the fixture, so a test that sets
// one must put it back itself.
class DownloadChecks : public ::testing::Test {
protected:
    // Runs the whole download check against a target with no particular location (-1). The text is
    // passed through by reference and not cleared here, so a test that expects an empty text after
    // an earlier refusal has to clear it first.
    int32_t Check(int32_t partition, int32_t bank, std::initializer_list<wxString> paths, wxString& text)
    {
        return CheckDownloadFiles(m_model.Ref(), SFileLocation(partition, bank, -1), m_model.Files(paths), text);
    }

    CUtilModel m_model;
};

// The paths here are never written to disk: the extension check works from the file name alone,
// and the message quotes the name without its extension.
TEST_F(DownloadChecks, ExtensionRefusalNamesThePartitionWhereTheFileBelongs)
{
    wxString text;
    EXPECT_FALSE(CheckFileExtensions(m_model.Ref(), kPiano, m_model.Files({"/x/Pad.vsmp4"}), text));
    // "vpno" appears twice because the piano partition has two file specs with that extension, and
    // the list is joined without dropping repeats.
    EXPECT_EQ("File extension for \"Pad\" (vsmp4) is not supported in this partition. Piano partition supports files "
              "of type vpno, vpno.\n\nThe file you are trying to download belongs in the Samp Lib partition.\n\n" +
                  kTail,
              text);

    // The dependency flag lists the bundle extension too.
    EXPECT_FALSE(CheckFileExtensions(m_model.Ref(), kProgram, m_model.Files({"/x/Grand.vpno"}), text));
    EXPECT_EQ("File extension for \"Grand\" (vpno) is not supported in this partition. Program partition supports "
              "files of type vt4p, vt4pbundle.\n\nThe file you are trying to download belongs in the Piano "
              "partition.\n\n" +
                  kTail,
              text);

    // Without the native partition nothing takes it.
    m_model.m_command.m_reportedCount = 3;
    // With the count cut to three, the search for a partition that takes "txt" comes up empty, so
    // the wording changes from "this partition" to "this instrument". Grand.vpno comes first and
    // passes, so the message names the second file.
    EXPECT_FALSE(CheckFileExtensions(m_model.Ref(), kPiano, m_model.Files({"/x/Grand.vpno", "/x/Doc.txt"}), text));
    EXPECT_EQ("File extension for \"Doc\" (txt) is not supported by this instrument.\n\n" + kTail, text);
}

TEST_F(DownloadChecks, ExtensionsThatPass)
{
    wxString text = "untouched";
    // Acceptance ignores case, so "VPNO" passes as "vpno". The bundle search, HaveSameExtension
    // and the spec lookup in FormatVersionError do compare case.
    EXPECT_TRUE(CheckFileExtensions(m_model.Ref(), kPiano, m_model.Files({"/x/A.vpno", "/x/B.VPNO"}), text));
    EXPECT_TRUE(CheckFileExtensions(m_model.Ref(), kNative, m_model.Files({"/x/Doc.txt"}), text));
    EXPECT_TRUE(CheckFileExtensions(m_model.Ref(), kPiano, m_model.Files({}), text));
    // The preset value shows that a passing check does not write to the text at all, not even to
    // clear it.
    EXPECT_EQ("untouched", text);
}

TEST_F(DownloadChecks, TypeRefusal)
{
    wxString text;
    // The extension fits the piano partition but the type tag inside the container does not, so
    // only a check that opens the file can refuse it. Unlike the extension refusal, this message
    // quotes the name with its extension.
    const wxString path = m_model.Write("Pad.vpno", "vsmp", 410);
    EXPECT_EQ(ICommand::kWrongType, Check(kPiano, -1, {path}, text));
    EXPECT_EQ("File type for \"Pad.vpno\" (vsmp) is not supported in this partition. Piano partition supports files "
              "of type vpno, vpno.\n\nThe file you are trying to download belongs in the Samp Lib partition.\n\n" +
                  kTail,
              text);
}

TEST_F(DownloadChecks, VersionRefusalTexts)
{
    const wxString os = "The OS currently installed in your Generic only supports ";
    // Versions are stored times 100: 701 reads as 7.01 and belongs to 7.x, and -1 reads as
    // undefined. A file newer than the supported major version gets the hint about an OS update,
    // while an older or undefined one is only told which version to use. For samples the extension
    // picks the spec: vsmp4 asks for 4.x and vsmp3 for 3.x.
    struct SCase {
        const char* file;
        const char* tag;
        int32_t version;
        int32_t partition;
        wxString text;
    } cases[] = {
        // The later of the two piano file specs is the one the text names.
        {"Grand.vpno", "vpno", 701, kPiano,
         "The file \"Grand\" has version 7.01. " + os +
             "pianos of version 6.x.\n\nPlease use a version 6.x file from the Vask Piano Library or check the Vask "
             "Keyboards website for a version 7.x compatible OS update for your unit."},
        {"Grand.vpno", "vpno", 450, kPiano,
         "The file \"Grand\" has version 4.50. " + os +
             "pianos of version 6.x.\n\nPlease use a version 6.x file from the Vask Piano Library, and try again."},
        {"Pad.vsmp4", "vsmp", -1, kSampLib,
         "The file \"Pad\" has undefined version. " + os +
             "samples of version 4.x.\n\nPlease use a version 4.x file from the Vask Sample Library, and try again."},
        {"Pad.vsmp3", "vsmp", 250, kSampLib,
         "The file \"Pad\" has version 2.50. " + os +
             "samples of version 3.x.\n\nPlease use a version 3.x file from the Vask Sample Library, and try again."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.version);
        wxString text;
        // Each container is written just before its own check because two of the cases share the
        // name Grand.vpno.
        const wxString path = m_model.Write(c.file, c.tag, c.version);
        EXPECT_EQ(ICommand::kUnsupportedVersion, Check(c.partition, -1, {path}, text));
        EXPECT_EQ(c.text, text);
    }
    // Other extensions get the plain advice; no matching file spec leaves the text alone.
    wxString text = "before";
    FormatVersionError(m_model.Ref(), kProgram, "vt4p", 900, "Song", text);
    EXPECT_EQ("The file \"Song\" has version 9.00. " + os +
                  "programs of version .\n\nPlease find a file of correct version, and try again.",
              text);
    text = "before";
    // The spec is looked up by exact case, so "VT4P" finds none and the text stays as it was. This
    // differs from an invalid partition index, for which the same function empties the text.
    FormatVersionError(m_model.Ref(), kProgram, "VT4P", 900, "Song", text);
    EXPECT_EQ("before", text);
}

TEST_F(DownloadChecks, PartitionVetoKeepsItsCodeWhenLaterFilesPass)
{
    CFactoryPeek peek;
    // The peek is a local object registered beyond the test's scope, so it must be unregistered
    // before the test returns or the service would keep a dangling pointer.
    Kivo::Product::SetSampleFilePeek(&peek);
    wxString text;
    const wxString old = m_model.Write("Old.vsmp3", "vsmp", 310);
    const wxString fresh = m_model.Write("New.vsmp4", "vsmp", 410);
    // The refused file comes first on purpose: the success of the second file must not overwrite
    // the code or the text left by the first.
    EXPECT_EQ(ICommand::kUnsupportedVersion, Check(kSampLib, -1, {old, fresh}, text));
    EXPECT_EQ("VSMP v3 Factory Library files are not supported.\nPlease use VSMP v4 Factory Library files.", text);
    Kivo::Product::SetSampleFilePeek(nullptr);
    text.clear();
    // The same two files pass once the peek is gone. Version 3.10 is therefore acceptable in
    // itself, and the refusal above came from the peek's answer alone.
    EXPECT_EQ(ICommand::kSuccess, Check(kSampLib, -1, {old, fresh}, text));
    EXPECT_EQ("", text);
}

TEST_F(DownloadChecks, BankBindingAndItsExceptions)
{
    // The piano's bank comes from its package.
    const wxString grand = m_model.Write("Grand.vpno", "vpno", 550, 2);
    wxString text;
    // The package value 2 stands for the third bank, labelled "Bank C", so a download to bank 0 is
    // refused. The same file passes further down with bank 2 as its target.
    EXPECT_EQ(ICommand::kNotAllowed, Check(kPiano, 0, {grand}, text));
    EXPECT_EQ("The file \"Grand\" can only be downloaded to bank \"Bank C\".\n\n"
              "Please try again with the correct target bank.",
              text);
    const wxString inB = m_model.Write("Pad.vsmp4", "vsmp", 410, 1);
    const wxString inA = m_model.Write("Choir.vsmp4", "vsmp", 410, 0);
    // Choir belongs in bank 0 and passes, so the message has to name Pad, the second file, and
    // Pad's own bank rather than the target.
    EXPECT_EQ(ICommand::kNotAllowed, Check(kSampLib, 0, {inA, inB}, text));
    EXPECT_EQ("The file \"Pad\" can only be downloaded to bank \"Bank B\".\n\n"
              "Please try again with the correct target bank.",
              text);
    struct SCase {
        wxString path;
        // A negative target bank, -1 or -2, names no particular bank, so the binding is not
        // enforced. Otherwise the target must equal the file's bank.
        int32_t bank;
    } passes[] = {{inB, 1}, {inB, -1}, {inB, -2}, {inA, 0}};
    for (const SCase& c : passes) {
        text.clear();
        EXPECT_EQ(ICommand::kSuccess, Check(kSampLib, c.bank, {c.path}, text)) << c.bank;
        EXPECT_EQ("", text);
    }
    EXPECT_EQ(ICommand::kSuccess, Check(kPiano, 2, {grand}, text));
    // A header without a bank binds nothing.
    const Kivo::FileStream::TCurrentConverterProvider saved = Kivo::FileStream::GetCurrentConverterProvider();
    // This converter turns the header's 65535 into -1. Without a bank to compare, the file may go
    // to bank 0 although the partition is bank-bound.
    Kivo::FileStream::SetCurrentConverterProvider(&CNoBankConverter::Provide);
    const wxString loose = m_model.Write("Loose.vsmp4", "vsmp", 410, 0xFFFF);
    EXPECT_EQ(ICommand::kSuccess, Check(kSampLib, 0, {loose}, text));
    Kivo::FileStream::SetCurrentConverterProvider(saved);
    // The program partition is not bank-bound.
    EXPECT_EQ(ICommand::kSuccess, Check(kProgram, 0, {m_model.Write("Song.vt4p", "vt4p", 100, 1)}, text));
}

// The bank a sample is bound to is the one its header names (`file info`), whatever the
// model's converter makes of it: none (0xFFFF) goes to any bank, bank 0 to bank 0 only.
// A sample with a category is bound to its category's bank.
TEST_F(DownloadChecks, ASampleWithoutACategoryIsBoundByItsHeader)
{
    const Kivo::FileStream::TCurrentConverterProvider saved = Kivo::FileStream::GetCurrentConverterProvider();
    // The cases run once with the provider already in place and once with the one that puts
    // categories in bank 1. Only the sample with a category may change its result between the two
    // rounds.
    for (const auto provider : {saved, &CCategoryBankConverter::Provide}) {
        Kivo::FileStream::SetCurrentConverterProvider(provider);
        const bool categoryBanks = provider != saved;
        SCOPED_TRACE(categoryBanks ? "category banks" : "plain banks");
        // The last argument is the category, and -1 means none. Loose has neither bank nor
        // category, First has bank 0 only, and Sorted has bank 0 and a category.
        const wxString loose = m_model.Write("Loose.vsmp4", "vsmp", 410, 0xFFFF, "", -1);
        const wxString first = m_model.Write("First.vsmp4", "vsmp", 410, 0, "", -1);
        const wxString sorted = m_model.Write("Sorted.vsmp4", "vsmp", 410, 0, "", 0x000B0000);
        // First must stay bound to bank 0 in both rounds, although the category converter would
        // answer bank 1 for it. Sorted follows its header to bank 0 in the plain round and its
        // category to bank 1 in the other.
        const struct {
            wxString path;
            int32_t bank;
            int32_t result;
        } cases[] = {
            {loose, 0, ICommand::kSuccess},
            {loose, 1, ICommand::kSuccess},
            {first, 0, ICommand::kSuccess},
            {first, 1, ICommand::kNotAllowed},
            {sorted, 0, categoryBanks ? ICommand::kNotAllowed : ICommand::kSuccess},
            {sorted, 1, categoryBanks ? ICommand::kSuccess : ICommand::kNotAllowed},
        };
        for (const auto& c : cases) {
            wxString text;
            EXPECT_EQ(c.result, Check(kSampLib, c.bank, {c.path}, text))
                << c.path << " to bank " << c.bank << ": " << text;
        }
    }
    // The checks in the loop are EXPECTs, which do not leave the test on failure, so the provider
    // is restored even when a case fails.
    Kivo::FileStream::SetCurrentConverterProvider(saved);
}

TEST_F(DownloadChecks, FilesThatCannotBeRead)
{
    wxString text;
    // A file without a container header is seen as stream type 0, which gives the same text as
    // CheckStreamType does for 0.
    EXPECT_EQ(ICommand::kLocalFileError, Check(kPiano, -1, {m_model.WritePlain("Raw.vpno")}, text));
    EXPECT_EQ("Unknown file stream type: 0", text);

    text.clear();
    EXPECT_EQ(ICommand::kLocalFileError, Check(kPiano, -1, {m_model.m_dir.Path().string() + "/Gone.vpno"}, text));
    // Only the start of the message is compared; whatever follows the file name is left open.
    EXPECT_TRUE(text.StartsWith("Unable to open file Gone.vpno")) << text;

    // A bad file ends the check: the good file after it is not looked at.
    text.clear();
    // Version 7.01 would itself be refused with kUnsupportedVersion. If the check went on past the
    // unreadable file, the code or the text could show it.
    const wxString good = m_model.Write("Grand.vpno", "vpno", 701);
    EXPECT_EQ(ICommand::kLocalFileError, Check(kPiano, -1, {m_model.WritePlain("Raw2.vpno"), good}, text));
    EXPECT_EQ("Unknown file stream type: 0", text);
}

TEST_F(DownloadChecks, PartitionThatTakesEveryFileChecksNoTypeOrVersion)
{
    // Its only file spec is "*": asked for a type or version it would refuse every file.
    wxString text;
    const wxString pad = m_model.Write("Pad.vsmp4", "vsmp", 410, 1);
    const wxString grand = m_model.Write("Grand.vpno", "vpno", 990, 3);
    // Neither version 9.90 nor the differing banks 1 and 3 matter for target bank 0, so this
    // partition is not bank-bound either.
    EXPECT_EQ(ICommand::kSuccess, Check(kNative, 0, {pad, grand}, text));
    EXPECT_EQ("", text);
    // Taking every file still means reading each one: a file that is no container fails here,
    // whereas the excluded partition lets it through.
    EXPECT_EQ(ICommand::kLocalFileError, Check(kNative, 0, {m_model.WritePlain("Raw.bin")}, text));
}

TEST_F(DownloadChecks, ExcludedPartitionsAndEmptyCollectionsPassEverything)
{
    wxString text;
    // Neither an unreadable file nor a path that does not exist causes an error, so the files are
    // not examined for an excluded partition.
    EXPECT_EQ(ICommand::kSuccess, Check(kExcluded, 0, {m_model.WritePlain("Raw.vpno"), "/nowhere/x.y"}, text));
    EXPECT_EQ(ICommand::kSuccess, Check(kPiano, 0, {}, text));
    EXPECT_EQ("", text);
    EXPECT_TRUE(HaveSameExtension(m_model.Ref(), m_model.Files({})));
    EXPECT_EQ("", JoinFileTypeNames(m_model.Ref(), m_model.Files({})));
    // The scoped prompt records message boxes, so the empty list below proves that no warning was
    // shown.
    VaskTest::CScopedPrompt prompt;
    EXPECT_TRUE(WarnNonStandardNames(m_model.Ref(), m_model.Files({})));
    EXPECT_TRUE(prompt.m_prompt.m_boxes.empty());
}

TEST_F(DownloadChecks, PartitionIndexOutsideTheInstrumentIsNeverLookedUp)
{
    wxString text = "kept";
    const CLocalFileCollection files = m_model.Files({"/x/Grand.vpno"});
    // The indices cover a negative value, values past the model's partitions, and both sides of
    // the limit of 32 at which the partition count is capped: 31 is the last index under it and 32
    // the first beyond.
    for (int32_t partition : {-1, 5, 31, 32, 40}) {
        SCOPED_TRACE(partition);
        // The checks report a bad index through their result and leave the text alone, as the
        // final comparison with "kept" shows. The Format functions below return nothing and empty
        // their output instead.
        EXPECT_EQ(ICommand::kArgumentError, CheckDownloadFiles(m_model.Ref(), SFileLocation(partition), files, text));
        EXPECT_FALSE(CheckFileExtensions(m_model.Ref(), partition, files, text));
        EXPECT_FALSE(IsExtensionAccepted(m_model.Ref(), partition, "vpno"));
        EXPECT_FALSE(IsTypeAccepted(m_model.Ref(), partition, Kivo::FileStream::CTag("vpno")));
        // Filled with a marker before each Format call, so that an output left untouched would not
        // pass for an emptied one.
        wxString built = "x";
        FormatExtensionError(m_model.Ref(), partition, "vpno", "Grand", built);
        EXPECT_EQ("", built);
        built = "x";
        FormatTypeError(m_model.Ref(), partition, Kivo::FileStream::CTag("vpno"), "Grand", built);
        EXPECT_EQ("", built);
        built = "x";
        FormatVersionError(m_model.Ref(), partition, "vpno", 900, "Grand", built);
        EXPECT_EQ("", built);
        GetPartitionName(m_model.Ref(), built, partition);
        EXPECT_EQ("", built);
    }
    EXPECT_EQ("kept", text);
}

TEST_F(DownloadChecks, MovesOutOfABankBoundBank)
{
    m_model.m_command.GetPartition(kPiano).AddFile(CFakeCommand::MakeFile({kPiano, 0, 3}, "Grand"));
    wxString text;
    // Sources and targets are paired by position. Both pairs stay within their bank, 0 to 0 and 1
    // to 1, so the move is allowed even though the partition is bank-bound.
    EXPECT_TRUE(CheckMoveAllowed(m_model.Ref(), {{kPiano, 0, 3}, {kPiano, 1, 2}}, {{kPiano, 0, 5}, {kPiano, 1, 0}},
                                 text));
    // The first pair stays in bank 0 and passes. The second goes from bank 0 to bank 2, so the
    // message names the file found at its source, {0, 3}, and the bank it would leave.
    EXPECT_FALSE(CheckMoveAllowed(m_model.Ref(), {{kPiano, 0, 4}, {kPiano, 0, 3}}, {{kPiano, 0, 5}, {kPiano, 2, 0}},
                                  text));
    EXPECT_EQ("The file \"Grand\" is not allowed to be moved from bank \"Bank A\".", text);
    // No file at the source: the name is empty.
    EXPECT_FALSE(CheckMoveAllowed(m_model.Ref(), {{kPiano, 1, 9}}, {{kPiano, 0, 9}}, text));
    EXPECT_EQ("The file \"\" is not allowed to be moved from bank \"Bank B\".", text);
    text = "kept";
    // Programs may change banks, because their partition is not bank-bound.
    EXPECT_TRUE(CheckMoveAllowed(m_model.Ref(), {{kProgram, 0, 1}}, {{kProgram, 1, 1}}, text));
    EXPECT_TRUE(CheckMoveAllowed(m_model.Ref(), {}, {}, text));
    // A copy leaves the original in its bank, and the same change of bank that is refused as a
    // move is allowed here.
    EXPECT_TRUE(CheckCopyAllowed(m_model.Ref(), {{kPiano, 0, 3}}, {{kPiano, 1, 3}}, text));
    EXPECT_EQ("kept", text);
}

TEST_F(DownloadChecks, NormalizedTargets)
{
    // Bank -2 becomes -1 in each partition tried, and a given location is kept. In the bank-bound
    // piano and sample partitions a bank without a location is dropped too, so {2, -1} becomes
    // {-1, -1}, while the program partition keeps bank 2. With a location, as in {2, 4}, the piano
    // target stays as it is.
    struct SCase {
        SFileLocation in, out;
    } cases[] = {
        {{kPiano, -2, 5}, {kPiano, -1, 5}},   {{kPiano, 2, -1}, {kPiano, -1, -1}},
        {{kPiano, 2, 4}, {kPiano, 2, 4}},     {{kProgram, -2, -1}, {kProgram, -1, -1}},
        {{kProgram, 2, -1}, {kProgram, 2, -1}}, {{kSampLib, 2, -1}, {kSampLib, -1, -1}},
    };
    for (const SCase& c : cases) {
        SFileLocation out;
        NormalizeTargetLocation(m_model.Ref(), out, c.in);
        EXPECT_EQ(c.out, out) << c.in.m_bank << " " << c.in.m_location;
    }
}

TEST_F(DownloadChecks, PartitionSearches)
{
    // 77 is a marker: a search that fails must leave the index as it was, so callers have to go by
    // the result and not by the index.
    int32_t index = 77;
    EXPECT_TRUE(FindBundlePartition(m_model.Ref(), "vt4pbundle", &index));
    EXPECT_EQ(kProgram, index);
    index = 77;
    EXPECT_FALSE(FindBundlePartition(m_model.Ref(), "VT4PBUNDLE", &index));
    EXPECT_FALSE(FindBundlePartition(m_model.Ref(), "vt4p", &index));
    EXPECT_FALSE(FindBundlePartition(m_model.Ref(), "", &index));
    EXPECT_EQ(77, index);
    // The index argument may be left out when only the answer matters.
    EXPECT_TRUE(FindBundlePartition(m_model.Ref(), "vt4pbundle"));

    wxString name;
    EXPECT_TRUE(FindPartitionForType(m_model.Ref(), Kivo::FileStream::CTag("vt4p"), name));
    EXPECT_EQ("Program", name);
    // The excluded partition is never a candidate.
    EXPECT_TRUE(FindPartitionForExtension(m_model.Ref(), "vbak", name));
    EXPECT_EQ("Piano (Native)", name);
    EXPECT_EQ(kSampLib, FindPartitionIndex(m_model.Ref(), "Samp Lib"));
    // The name must match exactly, including case and trailing spaces. A name that is not found
    // gives 0, which is a valid partition index as well, so the result alone does not tell a miss
    // from a hit on partition 0.
    EXPECT_EQ(0, FindPartitionIndex(m_model.Ref(), "samp lib"));
    EXPECT_EQ(0, FindPartitionIndex(m_model.Ref(), "Samp Lib "));
}

TEST_F(DownloadChecks, FileTypeNamesAndExtensions)
{
    EXPECT_EQ("Generic Piano", JoinFileTypeNames(m_model.Ref(), m_model.Files({"/x/A.vpno", "/x/B.vpno"})));
    // Names come in order of first appearance and repeats are dropped by name, not by extension:
    // vsmp4 and vsmp3 both give "Generic Sample", which is listed once. An extension without a
    // type name is reported along with the extension itself.
    EXPECT_EQ("Generic Piano, Generic Sample, Unsupported File Extension: xyz",
              JoinFileTypeNames(m_model.Ref(),
                                m_model.Files({"/x/A.vpno", "/x/B.vsmp4", "/x/C.vsmp3", "/x/D.vpno", "/x/E.xyz"})));
    EXPECT_TRUE(HaveSameExtension(m_model.Ref(), m_model.Files({"/x/A.vpno"})));
    EXPECT_TRUE(HaveSameExtension(m_model.Ref(), m_model.Files({"/x/A.vpno", "/y/B.vpno"})));
    EXPECT_FALSE(HaveSameExtension(m_model.Ref(), m_model.Files({"/x/A.vpno", "/y/B.VPNO"})));
}

TEST_F(DownloadChecks, NonStandardNameWarning)
{
    const wxString lead = " and try the download again.\nIf you choose to proceed with the download now, it is "
                          "strongly advised that you use the Substitute function and replace the ";
    VaskTest::CScopedPrompt guard;
    VaskTest::CScriptedPrompt& prompt = guard.m_prompt;
    prompt.m_answers = {wxOK};
    // Of the three files only the second is affected: the accented letter in the third is in the
    // extension, which is not examined. The literal is split before "ber" because b and e are hex
    // digits and would otherwise be read as part of the \x9C escape.
    EXPECT_TRUE(WarnNonStandardNames(m_model.Ref(),
                                     m_model.Files({"/x/Plain.vsmp4", wxString::FromUTF8("/x/Pad \xC3\x9C" "ber.vsmp4"),
                                                    wxString::FromUTF8("/x/Pad.vsmp\xC3\xA9")})));
    ASSERT_EQ(1u, prompt.m_boxes.size());
    // The singular wording follows the number of affected files, one here, and not the three files
    // in the collection.
    EXPECT_EQ("The file you are trying to download has a file name containing non-standard characters.\nThis will "
              "cause problems when using some features of the Vask Sound Manager, such as Bundles.\n\nIt is strongly "
              "advised that you download a new version of this file from " +
                  Kivo::Product::kMakerWebAddress + lead + "file later.\n\nAffected file:\n\n" +
                  wxString::FromUTF8("/x/Pad \xC3\x9C" "ber.vsmp4\n"),
              prompt.m_boxes[0].m_text);
    EXPECT_EQ("File Name Warning", prompt.m_boxes[0].m_title);
    EXPECT_EQ(wxOK | wxCANCEL | wxICON_WARNING, prompt.m_boxes[0].m_style);

    prompt.m_answers = {wxCANCEL};
    // Cancelling the box turns into false, which tells the caller to stop. Two affected files
    // switch the whole text to the plural and are listed one per line with full paths.
    EXPECT_FALSE(WarnNonStandardNames(
        m_model.Ref(), m_model.Files({wxString::FromUTF8("/x/\xC3\xA9t\xC3\xA9.vpno"), wxString::FromUTF8("/y/Caf\xC3\xA9.vpno")})));
    ASSERT_EQ(2u, prompt.m_boxes.size());
    EXPECT_EQ("The files you are trying to download have file names containing non-standard characters.\nThis will "
              "cause problems when using some features of the Vask Sound Manager, such as Bundles.\n\nIt is strongly "
              "advised that you download new versions of these files from " +
                  Kivo::Product::kMakerWebAddress + lead + "files later.\n\nAffected files:\n\n" +
                  wxString::FromUTF8("/x/\xC3\xA9t\xC3\xA9.vpno\n/y/Caf\xC3\xA9.vpno\n"),
              prompt.m_boxes[1].m_text);
}

// Offers "vt4p" as a source of itself, so that the chooser has a repeat to drop when it builds its
// wildcard.
class CExtraSources final : public ISourceExtensions {
public:
    void GetSourceExtensions(const wxString& extension, int32_t, wxArrayString& out) override
    {
        if (extension == "vt4p") {
            out.Add("vt3p");
            out.Add("vt4p");
        }
    }
};

TEST_F(DownloadChecks, ChooserOfFilesToSend)
{
    VaskTest::CScopedPrompt guard;
    VaskTest::CScriptedPrompt& prompt = guard.m_prompt;
    CLocalFileCollection files;
    // No answer has been scripted, so the dialog counts as cancelled and the collection stays
    // empty. The last two arguments ask for bundles and for multiple selection, as the titles and
    // styles of the first two requests show.
    EXPECT_EQ(kChooseCancel, ChooseDownloadFiles(&m_model.m_command, SFileLocation(kProgram), files, false, true));
    ASSERT_EQ(1u, prompt.m_fileRequests.size());
    EXPECT_EQ("Sound Download", prompt.m_fileRequests[0].m_message);
    EXPECT_EQ("/uploads", prompt.m_fileRequests[0].m_folder);
    EXPECT_EQ(Kivo::kFdOpen | Kivo::kFdFileMustExist | Kivo::kFdMultiple, prompt.m_fileRequests[0].m_style);
    EXPECT_EQ(0u, files.Size());

    CExtraSources sources;
    // Registers the sources for the rest of this scope only, so later tests do not see them.
    Kivo::TScopedService<ISourceExtensions> install(sources);
    prompt.AnswerFiles({"/a/One.vt4pbundle", "/a/Two.vt4pbundle"});
    EXPECT_EQ(kChooseOk, ChooseDownloadFiles(&m_model.m_command, SFileLocation(kProgram), files, true, false));
    EXPECT_EQ("Program Bundle Download", prompt.m_fileRequests[1].m_message);
    EXPECT_EQ(Kivo::kFdOpen | Kivo::kFdFileMustExist, prompt.m_fileRequests[1].m_style);
    // Both paths arrive although this request did not ask for multiple selection: the chooser
    // takes over what the dialog returns without trimming it to one.
    ASSERT_EQ(2u, files.Size());
    EXPECT_EQ("/a/Two.vt4pbundle", files.At(1)->GetFullPath());
    // The converter's sources widen the normal type, once each.
    ChooseDownloadFiles(&m_model.m_command, SFileLocation(kProgram), files, false, false);
    // The partition's own extension comes first and the added sources follow. The "vt4p" offered
    // as a source is already in the list, so it must not turn up again after "vt3p".
    EXPECT_TRUE(prompt.m_fileRequests[2].m_wildcard.Contains("*.vt4p;*.vt3p")) << prompt.m_fileRequests[2].m_wildcard;
    EXPECT_FALSE(prompt.m_fileRequests[2].m_wildcard.Contains("*.vt4p;*.vt3p;*.vt4p"));
}

TEST(DownloadCheckStreams, ReportedPartitionCountIsCappedAt32)
{
    FmUtilTest::CFakeCommand command;
    // The fake reports 40 without having any partitions added. The cap is applied by CCommandRef,
    // so index 32 is invalid even though the command claims to have it.
    command.m_reportedCount = 40;
    EXPECT_EQ(32, CCommandRef(&command).GetPartitionCount());
    EXPECT_FALSE(CCommandRef(&command).IsValidPartition(32));
    // A reference without a command is allowed and behaves like an instrument with no partitions.
    EXPECT_EQ(0, CCommandRef(nullptr).GetPartitionCount());
}

TEST(DownloadCheckStreams, StreamKinds)
{
    FmUtilTest::CFakeCommand command;
    const CCommandRef ref(&command);
    wxString text;
    // Kinds 1 and 2 are accepted and write nothing. Others, such as 0 and 7, are refused with
    // their number in the text.
    EXPECT_TRUE(CheckStreamType(ref, 1, text));
    EXPECT_TRUE(CheckStreamType(ref, 2, text));
    EXPECT_EQ("", text);
    EXPECT_FALSE(CheckStreamType(ref, 0, text));
    EXPECT_EQ("Unknown file stream type: 0", text);
    EXPECT_FALSE(CheckStreamType(ref, 7, text));
    EXPECT_EQ("Unknown file stream type: 7", text);
}

}  // namespace
