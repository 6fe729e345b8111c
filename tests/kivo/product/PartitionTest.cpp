/*
 * Pins the texts, acceptance codes and list metadata that partition descriptors produce by
 * building descriptors locally and comparing their answers with literal values. Free functions
 * such as FormatSizeText are checked first through input tables, and later tests reach the same
 * kind of formatting through descriptor objects and the IFormatter interface. In the dependency
 * test one partition receives pointers to others and the call changes both sides, so the order of
 * statements there matters. File validation takes its answers from a fake peek that holds results
 * by path.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ModelPartitions.h"
#include "kivo/product/PartitionText.h"

using namespace Kivo::Product;

TEST(PartitionText, FormatVersionAndSize)
{
    // Below 100 the number is printed as it is. From 100 on it is split into hundreds and a
    // remainder, and a trailing zero of the remainder is dropped: 110 gives 1 and 10, shown as
    // "1.1", while 105 keeps both digits as "1.05" and 100 keeps one zero as "1.0". The all-ones
    // value means no version and gives empty text.
    const std::pair<uint32_t, const char*> versions[] = {
        {0xFFFFFFFFu, ""}, {0, "0"}, {99, "99"}, {100, "1.0"}, {101, "1.01"}, {105, "1.05"},
        {110, "1.1"},      {120, "1.2"}, {512, "5.12"}, {600, "6.0"}, {1000, "10.0"},
    };
    for (const auto& [v, text] : versions) EXPECT_EQ(FormatVersionText(v), text) << v;
    // Bytes are shown up to 4095 and rounded KB from 4096, so 999999 / 1024 = 976.56 becomes "977
    // KB". The step to MB comes at the decimal value 1000000 although the divisor is 1048576,
    // which is why 1000000 (0.954 MB) already reads "1.0 MB".
    const std::pair<uint32_t, const char*> sizes[] = {
        {0, "0 B"},          {4095, "4095 B"},     {4096, "4 KB"},      {999999, "977 KB"},
        {1000000, "1.0 MB"}, {1048576, "1.0 MB"}, {5242880, "5.0 MB"}, {0xFFFFFFFFu, "4096.0 MB"},
    };
    for (const auto& [b, text] : sizes) EXPECT_EQ(FormatSizeText(b), text) << b;
}

TEST(PartitionText, SizesBeyond32Bits)
{
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    // These values fail if a size is narrowed to 32 bits on the way: 4 GiB would become 0 bytes
    // and 5 GiB would read as 1 GiB. The added 104858 bytes are just over a tenth of a MB, so they
    // move the last digit to "4096.1 MB". There is no GB unit, so large sizes stay in MB.
    const std::pair<uint64_t, const char*> sizes[] = {
        {1, "1 B"},
        {4 * kGiB - 1, "4096.0 MB"},
        {4 * kGiB, "4096.0 MB"},
        {4 * kGiB + 104858, "4096.1 MB"},
        {5 * kGiB, "5120.0 MB"},
        {5 * kGiB + 1572864, "5121.5 MB"},
        {1024 * kGiB, "1048576.0 MB"},
    };
    SPartitionProgram program(CFileSpec(CTag("vs7p")));
    // Calling through the interface as well as the free function shows that the 64-bit value also
    // survives the virtual call. The null partition has to give the same text.
    const Kivo::FileManager::View::IFormatter& formatter = program;
    for (const auto& [b, text] : sizes) {
        EXPECT_EQ(FormatSizeText(b), text) << b;
        EXPECT_EQ(formatter.FormatSize(b), text) << b;
        EXPECT_EQ(GetNullPartition()->FormatSize(b), text) << b;
    }
}

TEST(PartitionText, DummyFormatterIsTheDefaultAndAnswersEmptyTexts)
{
    using Kivo::FileManager::View::g_formatDummy;
    const Kivo::FileManager::View::IFormatter& dummy = g_formatDummy;
    // The arguments are values that a real descriptor turns into text, for example version 110
    // into "1.1", so the empty answers show that the input is ignored.
    EXPECT_EQ(dummy.FormatLocation(3), "");
    EXPECT_EQ(dummy.FormatCategory(1), "");
    EXPECT_EQ(dummy.FormatName(wxS("Grand")), "");
    EXPECT_EQ(dummy.FormatInfo(wxS("Warm_Strings_Dark")), "");
    EXPECT_EQ(dummy.FormatVersion(110), "");
    EXPECT_EQ(dummy.FormatSize(uint64_t{5} << 30), "");
    // A view that no descriptor completed lists through the shared instance.
    EXPECT_EQ(SPartitionViewInfo().m_formatter, &dummy);
}

TEST(PartitionText, NamesAndVersionSuffixes)
{
    // The removed suffix is one digit, a dot and the digits up to the end of the name. Only a
    // single digit before the dot goes, so "x12.5" loses "2.5" and keeps "x1". A letter after the
    // digits or a missing digit on either side of the dot leaves the name as it was, and the space
    // before the suffix stays.
    const std::pair<const char*, const char*> strip[] = {
        {"Royal 5.1", "Royal "}, {"x12.5", "x1"},   {"Dark V2.1", "Dark V"}, {"Grand 1.25", "Grand "},
        {"Grand 1.2x", "Grand 1.2x"}, {"No version", "No version"}, {"a.", "a."}, {".5", ".5"},
        {".55", ".55"},           {"5.", "5."},     {"v.1", "v.1"},
    };
    for (const auto& [in, out] : strip) EXPECT_EQ(StripVersionSuffix(in), out) << in;

    struct Case { const char* name; int mode; const char* expected; };
    // Underscores become spaces in both modes. Mode 0 keeps the first two parts, so
    // "Warm_Strings_Dark V2.1" gives "Warm Strings" and a version without a third part stays. Mode
    // 1 also cuts at a lone underscore, giving "Soft", and drops a plain trailing version together
    // with its space. "2.3.1" and "2.x" do not count as versions there.
    const Case names[] = {
        {"Warm_Strings_Dark V2.1", 0, "Warm Strings"}, {"Soft_Pad", 0, "Soft Pad"}, {"Soft_Pad", 1, "Soft"},
        {"Strings 2.3", 1, "Strings"},                 {"Strings 2.3", 0, "Strings 2.3"}, {"Str 2.3.1", 1, "Str 2.3.1"},
        {"Str 2.x", 1, "Str 2.x"},                     {"A_B_", 1, "A B"},             {"Plain", 1, "Plain"},
        {"_", 1, ""},       {"_", 0, " "},
    };
    for (const Case& c : names) EXPECT_EQ(SampleName(c.name, c.mode), c.expected) << c.name << " " << c.mode;

    // The info is what follows the second underscore, without the version and its leading V but
    // with the space before it. A V is only dropped in front of a digit, so "Vivid" stays whole.
    // With a single underscore there is no info part.
    const std::pair<const char*, const char*> info[] = {
        {"Warm_Strings_Dark V2.1", "Dark "}, {"Soft_Pad", ""}, {"A_B_Bright v3", "Bright "},
        {"A_B_Vivid", "Vivid"},              {"A_B_C 1.2", "C "},
    };
    for (const auto& [in, out] : info) EXPECT_EQ(SampleInfo(in), out) << in;
}

TEST(Partition, ColumnFormatting)
{
    SPartitionSampLibV1 v1;
    SPartitionSampLibV3 v3;
    SPartitionPianoV5 piano;
    SPartitionNative native(wxS("Native"));
    // Locations come in zero-based and are shown one-based, so index 41 reads "42".
    EXPECT_EQ(native.FormatLocation(0), "1");
    EXPECT_EQ(native.FormatLocation(41), "42");
    // The native partition leaves names untouched, underscores and version included, and has no
    // info text even when the name has three parts.
    EXPECT_EQ(native.FormatName(wxS("A_b 1.2")), "A_b 1.2");
    EXPECT_EQ(native.FormatInfo(wxS("A_b_c")), "");
    EXPECT_EQ(native.FormatVersion(110), "1.1");
    EXPECT_EQ(native.FormatSize(999999), "977 KB");
    EXPECT_EQ(piano.FormatName(wxS("Royal 5.1")), "Royal ");
    // This descriptor splits names as SampleName does in mode 0, and the V3 one below as in mode
    // 1. The same file name can therefore fill the columns differently depending on the library
    // format.
    EXPECT_EQ(v1.FormatName(wxS("Warm_Strings_Dark V2.1")), "Warm Strings");
    EXPECT_EQ(v1.FormatInfo(wxS("Warm_Strings_Dark V2.1")), "Dark ");
    EXPECT_EQ(v3.FormatName(wxS("Soft_Pad")), "Soft");
    // One underscore is enough for an info text here, whereas SampleInfo gives nothing for
    // "Soft_Pad". Name and info together cover both parts of the name.
    EXPECT_EQ(v3.FormatInfo(wxS("Soft_Pad 1.2")), "Pad ");
    EXPECT_EQ(v3.FormatInfo(wxS("SoftPad")), "");

    // The category sits above bit 16 and the subcategory in the low bits, so 0x90002 is category 9
    // with subcategory 2. Category 19 (0x130000) is past the last one and gives empty text, while
    // a bad subcategory in a known category shows up as "Error Strings".
    const std::pair<uint32_t, const char*> categories[] = {
        {0, ""}, {0x90002, "Ensemble Strings"}, {0x10000, "Bass"}, {0x10001, "Acoustic Bass"},
        {0x40000, "Effects"}, {0xA0000, "Misc Synth"}, {0x130000, ""}, {0x90009, "Error Strings"},
    };
    for (const auto& [code, text] : categories) EXPECT_EQ(v1.FormatCategory(code), text) << code;

    // Native partitions take their names from the categories added to them and answer "Undefined"
    // for a code that was not added, rather than an empty text.
    native.AddCategory(5, wxS("FX"));
    EXPECT_EQ(native.FormatCategory(5), "FX");
    EXPECT_EQ(native.FormatCategory(6), "Undefined");
    EXPECT_EQ(native.LookupCategoryName(6), "Undefined");
}

TEST(Partition, ModelLocationLabels)
{
    struct Case { const SPartition* partition; uint32_t index; const char* label; };
    // The models that take a spec share this one, so differences between their labels cannot come
    // from the file tag.
    const CFileSpec spec(CTag("test"));
    SPartitionProgramUlvar ulvar(spec);
    SPartitionProgramVU2 vu2(spec);
    // Two slots per bank, with a letter for the slot: index 5 is 5 / 2 = 2, so bank 3, with
    // remainder 1 for B, giving "3B".
    CPartitionProgramS3 s3(2, wxS("Program"), wxS("program"), spec);
    CPartitionProgramS4 s4(2, wxS("Program"), wxS("program"), spec);
    CPartitionProgramS3HP s3hp(2, wxS("Program"), wxS("program"), spec);
    SPartitionProgramVS6 vs6(spec);
    SPartitionProgramVS7 vs7(spec);
    // The first 99 locations are plain numbers. After that a letter counts tens from zero: index
    // 108 is 9 past 99, hence "A9", and 109 starts "B0".
    SPartitionSampLibSarvel5_V2 s5;
    CPartitionPnoV5 pno;
    CPartitionProgramVT2 vt2(2, wxS("Program"), wxS("program"), spec);
    CPartitionPagedVT3 vt3(3, wxS("Program"), wxS("program"), spec);
    CPartitionPagedVT3 vt3old(3, wxS("Program"), wxS("program"), spec);
    // This switches the same class from bank and slot labels to plain two-digit numbers, so index
    // 41 reads "42" instead of being split.
    vt3old.m_oldNumbering = 1;
    CPartitionPagedVT4 vt4(3, wxS("Program"), wxS("program"), spec);
    CPartitionProgramVM2 vm2(2, wxS("Program"), wxS("program"), spec);
    // Banks count from zero here but slots from one: index 7 with five slots per bank gives bank 1
    // and slot 3, "13". The vm4 partition counts both from one and shows "23" for the same index.
    CPartitionProgramVM3 vm3(2, wxS("Program"), wxS("program"), spec);
    SPartitionProgramVM4 vm4(spec);
    CPartitionProgramVR2 vr2(3, wxS("Program"), wxS("program"), spec);
    // Most banked labels are index / size + 1 followed by index % size + 1, and models differ in
    // bank size, padding and separator. With six slots, vu2 turns index 7 into bank 2, slot 2. The
    // rows sit on both sides of a bank boundary, where an off-by-one error would show.
    const Case cases[] = {
        {&ulvar, 0, "11"}, {&ulvar, 4, "15"}, {&ulvar, 5, "21"}, {&vu2, 5, "16"},   {&vu2, 6, "21"},
        {&vu2, 7, "22"},   {&s3, 0, "1A"},    {&s3, 1, "1B"},    {&s3, 5, "3B"},    {&s4, 7, "02:4"},
        {&s3hp, 3, "01:4"}, {&s3hp, 4, "02:1"}, {&vs6, 3, "14"}, {&vs6, 4, "21"},   {&vs7, 9, "25"},
        {&s5, 0, "1"},     {&s5, 98, "99"},   {&s5, 99, "A0"},   {&s5, 108, "A9"},  {&s5, 109, "B0"},
        {&pno, 0, "1"},    {&pno, 8, "9"},    {&pno, 9, "A"},    {&pno, 10, "B"},   {&vt2, 4, "01:5"},
        {&vt2, 5, "02:1"}, {&vt3, 4, "15"},   {&vt3, 5, "21"},   {&vt3old, 0, "01"}, {&vt3old, 41, "42"},
        {&vt4, 7, "18"},   {&vt4, 8, "21"},   {&vm2, 7, "02:3"}, {&vm3, 0, "01"},   {&vm3, 7, "13"},
        {&vm4, 7, "23"},   {&vr2, 5, "2:1"},  {&vr2, 7, "2:3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.partition->FormatLocation(c.index), c.label) << c.label;
}

TEST(Partition, SortCategoriesPutsNoneLastAndOrdersByNameThenCode)
{
    SPartitionNative p(wxS("P"));
    // Code 17 is the none category. Its name would sort first alphabetically, so finding it last
    // proves that the code decides its place and not the text.
    p.AddCategory(17, wxS("A none"));
    p.AddCategory(9, wxS("Piano"));
    p.AddCategory(3, wxS("Bass"));
    p.AddCategory(1, wxS("Bass"));
    p.AddCategory(2, wxS("bass"));
    p.AddCategory(1, wxS("Other"));  // duplicates are kept in the list, the map keeps the first name
    // Names compare with case, so "bass" follows "Piano", and equal names fall back to the code,
    // which puts 1 before 3 for "Bass". The list comes back sorted although the caller never asks
    // for a sort.
    std::vector<std::pair<uint32_t, wxString>> expected = {
        {1, "Bass"}, {3, "Bass"}, {1, "Other"}, {9, "Piano"}, {2, "bass"}, {17, "A none"}};
    EXPECT_EQ(p.GetCategoryList(), expected);
    EXPECT_EQ(p.FormatCategory(1), "Bass");
    EXPECT_TRUE(p.HasCategories());
    // Either flag alone is enough to hide the categories even though the list is still filled, so
    // each is tried with the other in its enabling state.
    p.m_categoriesOff = true;
    EXPECT_FALSE(p.HasCategories());
    p.m_categoriesOff = false;
    p.m_categories = false;
    EXPECT_FALSE(p.HasCategories());
    EXPECT_FALSE(SPartitionNative(wxS("Q")).HasCategories());
    EXPECT_EQ(p.GetNoneCategory(), 17);
}

TEST(Partition, AcceptanceCodes)
{
    SPartitionSampLibV4 v4;
    // Zero means accepted, 3 means the type is known but its version falls outside the range, and
    // 4 means no file spec matches. Version 350 fails the 4.x spec with 3, while a foreign tag
    // gives 4 whatever its version.
    EXPECT_EQ(v4.CheckFileTypeVersion(CTag("vsmp"), 350), 3);
    EXPECT_EQ(v4.CheckFileTypeVersion(CTag("vsmp"), 450), 0);
    EXPECT_EQ(v4.CheckFileTypeVersion(CTag("vpno"), 450), 4);
    EXPECT_EQ(v4.CheckFileType(CTag("vpno")), 4);
    EXPECT_EQ(v4.CheckFileType(CTag("*")), 0);
    EXPECT_EQ(v4.CheckFileExtension(wxS("vsmp3")), 4);
    // Extensions compare without regard to case, and "*" is accepted by a partition that has a
    // file spec.
    EXPECT_EQ(v4.CheckFileExtension(wxS("VSMP4")), 0);
    EXPECT_EQ(v4.CheckFileExtension(wxS("*")), 0);
    ASSERT_EQ(v4.m_fileSpecs.GetCount(), 1u);
    EXPECT_EQ(v4.m_fileSpecs.At(0).GetDisplayName(), "4.x");

    SPartitionSampLibV1 v1;
    SPartitionSampLibV3 v3;
    // The V1 library has no upper version limit, so even the largest value passes, while V3
    // reports it as out of range.
    EXPECT_EQ(v1.CheckFileTypeVersion(CTag("vsmp"), 0xFFFFFFFFu), 0);
    EXPECT_EQ(v3.CheckFileTypeVersion(CTag("vsmp"), 0xFFFFFFFFu), 3);

    SPartition plain(13, wxS("Plain"), wxS("file"));
    // Built without a file spec, this partition refuses even the wildcard.
    EXPECT_EQ(plain.CheckFileExtension(wxS("*")), 4);
    EXPECT_EQ(plain.CheckFileType(CTag("*")), 4);

    // Transcode specs take no part in acceptance.
    v4.AddTranscodeSpecV2();
    v4.AddTranscodeSpecV3();
    EXPECT_EQ(v4.CheckFileExtension(wxS("vsmp")), 4);
    EXPECT_TRUE(v4.NeedsTranscode(wxS("VSMP3")));
    EXPECT_FALSE(v4.NeedsTranscode(wxS("vsmp4")));
    // The partition's own extension comes first, followed by the transcode extensions in the order
    // they were added, so a file dialog offers files that acceptance alone would refuse.
    EXPECT_EQ(v4.GetWildcard(), "*.vsmp4;*.vsmp;*.vsmp3");
    const Kivo::Widget::SFileType filter = v4.GetFileFilter();
    EXPECT_EQ(filter.GetDescription(), "Samp Lib files");
    EXPECT_EQ(filter.m_extensions.size(), 3u);
    EXPECT_EQ(filter.GetWildcard(), "Samp Lib files (*.vsmp4;*.vsmp;*.vsmp3)|*.vsmp4;*.vsmp;*.vsmp3");

    // The expected extension differs from the file's tag, so the answer has to come from the
    // matching spec and not from the tag text.
    ProductTest::CFakeFile file("vsmp", 450, 0);
    EXPECT_EQ(v4.GetFileExtension(file), "vsmp4");
}

TEST(Partition, FactoryLibraryFilesOfFormat3AreRefused)
{
    ProductTest::CFakePeek peek;
    // Declared after the fake so that it is destroyed first, while the object it points to still
    // exists.
    ProductTest::CPeekInstaller install(&peek);
    peek.m_results["/f.vsmp3"] = {3, true};
    peek.m_results["/u.vsmp3"] = {3, false};
    SPartitionSampLibV4_NotV3Factory p;
    Kivo::FileStream::CMetaData v350, v450;
    v350.SetVersion(350);
    v450.SetVersion(450);
    wxString error;
    EXPECT_EQ(p.ValidateFile(v350, wxS("/f.vsmp3"), error), 3);
    EXPECT_EQ(error, "VSMP v3 Factory Library files are not supported.\nPlease use VSMP v4 Factory Library files.");
    // Cleared so that the emptiness check further down covers the accepted calls and not the text
    // of the refusal.
    error.clear();
    EXPECT_EQ(p.ValidateFile(v350, wxS("/u.vsmp3"), error), 0);
    EXPECT_EQ(p.ValidateFile(v450, wxS("/f.vsmp3"), error), 0);
    EXPECT_EQ(p.ValidateFile(v350, wxS("/missing"), error), 0);
    EXPECT_TRUE(error.empty());
    // Four validations ran but only three peeked: version 450 is accepted without looking into the
    // file. The count is checked before the plain V4 partition is tried.
    EXPECT_EQ(peek.m_calls, 3);
    EXPECT_EQ(SPartitionSampLibV4().ValidateFile(v350, wxS("/f.vsmp3"), error), 0);
}

TEST(Partition, DependenciesAndNouns)
{
    SPartitionPianoV6 piano;
    SPartitionSampLibV4 sampLib;
    SPartitionProgram program(CFileSpec(CTag("vs7p")));
    program.SetBundleAndDependencies({true, wxS("Program Bundle"), wxS("vs7pbundle")},
                                     SDependencyLayout(&piano, &sampLib, 2, 2, wxS("Slot"), 1));
    const SDependencyInfo& info = program.GetDependencyInfo();
    ASSERT_EQ(info.m_count, 4u);
    EXPECT_TRUE(info.m_hasLabels);
    EXPECT_EQ(info.m_slotLabel, "Slot");
    EXPECT_EQ(info.m_names, wxArrayString(2, std::array<wxString, 2>{"Piano", "Samp Lib"}.data()));
    EXPECT_EQ(info.m_labels, wxArrayString(2, std::array<wxString, 2>{"A", "B"}.data()));
    // The partition changes fastest: Piano A, Samp Lib A, Piano B, Samp Lib B. Two slots times two
    // partitions give the four entries.
    const int expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.m_entries[i].m_nameIndex, expected[i][0]);
        EXPECT_EQ(info.m_entries[i].m_labelIndex, expected[i][1]);
    }
    EXPECT_EQ(program.GetFileNoun(), "piano/sample");
    EXPECT_EQ(program.GetFileNounPlural(), "pianos/samples");
    // Setting the layout also writes to the partitions it names: they are marked as used and take
    // the user's noun as their content noun.
    EXPECT_TRUE(piano.m_usedByOthers);
    EXPECT_EQ(piano.GetContentNoun(), "program");
    EXPECT_EQ(sampLib.GetContentNounPlural(), "programs");
    EXPECT_TRUE(program.HasBundle());
    EXPECT_EQ(program.GetBundleFileFilter().m_description, "Program Bundle files");

    // A second user with the same noun adds nothing.
    SPartitionProgram other(CFileSpec(CTag("xx")));
    other.SetBundleAndDependencies(SBundleInfo(), SDependencyLayout(&piano, nullptr, 1, 2, wxS("Slot"), 1));
    EXPECT_EQ(piano.GetContentNoun(), "program");
    // A null second partition adds no entry, and with a single slot there is nothing to tell
    // apart, so labels and slot label stay empty.
    EXPECT_EQ(other.GetDependencyInfo().m_count, 1u);
    EXPECT_FALSE(other.GetDependencyInfo().m_hasLabels);
    EXPECT_TRUE(other.GetDependencyInfo().m_slotLabel.empty());

    // Mode 1 with one slot joins both names into one entry.
    SPartitionProgram joined(CFileSpec(CTag("vs4p")));
    joined.SetBundleAndDependencies(SBundleInfo(), SDependencyLayout(&piano, &sampLib, 1, 1, wxS("Slot"), 1));
    ASSERT_EQ(joined.GetDependencyInfo().m_count, 1u);
    EXPECT_EQ(joined.GetDependencyInfo().m_names[0], "Piano/Samp Lib");
    EXPECT_EQ(joined.GetDependencyInfo().m_entries[0].m_partitions.size(), 2u);

    // Numbered slots; and more slots than the eight entries hold are dropped safely.
    SPartitionUserE2P song(7, wxS("Song"), wxS("song"), CFileSpec(CTag("vs7s")));
    song.SetBundleAndDependencies(SBundleInfo(), SDependencyLayout(&program, nullptr, 5, 1, wxS("Program"), 0));
    EXPECT_EQ(song.GetDependencyInfo().m_count, 5u);
    // The last layout argument picks the label style: 0 numbers the slots, so the fifth is "5",
    // while 1 gives letters as above.
    EXPECT_EQ(song.GetDependencyInfo().m_labels[4], "5");
    EXPECT_EQ(program.GetContentNoun(), "song");
    SPartitionUserE2P big(7, wxS("Big"), wxS("song"), CFileSpec(CTag("big")));
    big.SetBundleAndDependencies(SBundleInfo(), SDependencyLayout(&piano, &sampLib, 6, 2, wxS("Slot"), 1));
    // Six slots times two partitions would need twelve entries. Eight fit, which are four complete
    // slots, and only those get labels.
    EXPECT_EQ(big.GetDependencyInfo().m_count, 8u);
    EXPECT_EQ(big.GetDependencyInfo().m_labels.size(), 4u);

    // AddDependency keeps earlier nouns and clears the slot label.
    SPartitionUserE2P paged(3, wxS("Program"), wxS("program"), CFileSpec(CTag("vt4p")));
    paged.SetBundle({true, wxS("Program Bundle"), wxS("vt4pbundle")});
    paged.AddDependency(piano, wxS("Piano A"));
    paged.AddDependency(sampLib, wxS("Synth A"));
    paged.AddDependency(sampLib, wxS("Synth B"));
    EXPECT_EQ(paged.GetDependencyInfo().m_count, 3u);
    // The second use of the sample library shares its name entry and gets a label of its own, so
    // names are stored once per partition and labels once per dependency.
    EXPECT_EQ(paged.GetDependencyInfo().m_entries[2].m_nameIndex, 1);
    EXPECT_EQ(paged.GetDependencyInfo().m_entries[2].m_labelIndex, 2);
    EXPECT_EQ(paged.GetFileNoun(), "piano/sample");
    EXPECT_TRUE(paged.GetDependencyInfo().m_hasLabels);
}

TEST(Partition, RemapIsBoundedToItsTable)
{
    SPartitionNative p(wxS("P"));
    // Without a table the index maps to itself.
    EXPECT_EQ(p.MapIndex(2), 2);
    const int32_t table[6] = {3, 4, 5, 0, 1, 2};
    p.SetRemapTable(table);
    EXPECT_EQ(p.MapIndex(0), 3);
    EXPECT_EQ(p.MapIndex(3), 0);
    EXPECT_EQ(p.MapIndex(5), 2);
    // Index 6 is the first one past the six entries and comes back unchanged, as do larger ones.
    EXPECT_EQ(p.MapIndex(6), 6);
    EXPECT_EQ(p.MapIndex(1000), 1000);
    // The bound has to be checked on the unsigned value. Taken as signed, -1 would pass an upper
    // limit test and read in front of the table. The result is the same bits as a signed number.
    EXPECT_EQ(p.MapIndex(0xFFFFFFFFu), -1);
    EXPECT_EQ(p.MapIndex(0xFFFFFFFEu), -2);
    EXPECT_EQ(p.UnmapIndex(3), 0);
    EXPECT_EQ(p.UnmapIndex(0), 3);
    EXPECT_EQ(p.UnmapIndex(9), 9);
}

TEST(Partition, GenericFlagsAndViewInfo)
{
    SPartitionPedal pedal;
    EXPECT_EQ(pedal.GetKind(), 10);
    EXPECT_EQ(pedal.GetName(), "Piano Pedal");
    EXPECT_EQ(pedal.m_checks.GetCount(), 2u);
    EXPECT_FALSE(pedal.m_categories);
    EXPECT_FALSE(pedal.m_listByLocation);
    EXPECT_TRUE(pedal.m_hidden);

    SPartitionSampLibV2 sampLib;
    EXPECT_TRUE(sampLib.m_soundPartition);
    EXPECT_TRUE(sampLib.m_compareTimes);
    EXPECT_FALSE(sampLib.m_categories);
    EXPECT_TRUE(SPartitionSampLibV3().m_categories);
    EXPECT_EQ(sampLib.GetImageIndex(), 7);
    EXPECT_EQ(SPartitionNative(wxS("N")).GetImageIndex(), 0);
    EXPECT_TRUE(SPartitionNative(wxS("N")).m_anyFile);
    SPartitionLive live(CFileSpec(CTag("vs7l")));
    EXPECT_EQ(live.GetItemNoun(), "file");
    EXPECT_TRUE(live.m_backup);
    EXPECT_EQ(live.GetImageIndex(), 0);
    EXPECT_EQ(SPartitionSettings(wxS("S"), CFileSpec(CTag("x"))).GetImageIndex(), 5);

    SPartitionProgram program(CFileSpec(CTag("vs7p")));
    program.AddCategory(5, wxS("FX"));
    SPartitionViewInfo info;
    program.GetViewInfo({true, false, true}, 3, info);
    // The view info points at the descriptor itself, so it must not be used after the descriptor
    // is gone.
    EXPECT_EQ(info.m_formatter, &program);
    EXPECT_FALSE(info.m_editCategories);
    EXPECT_FALSE(info.m_ftVersion4);
    EXPECT_TRUE(info.m_descriptorThird);
    EXPECT_TRUE(info.m_descriptorFirst);
    EXPECT_FALSE(info.m_descriptorSecond);
    EXPECT_TRUE(info.m_notSong);
    EXPECT_EQ(info.m_itemNoun, "program");
    // The same info object is filled again, so GetViewInfo has to overwrite what the previous call
    // left, here m_editCategories.
    program.GetViewInfo({}, 4, info);
    EXPECT_TRUE(info.m_editCategories);

    SPartitionPianoV6 piano;
    piano.AddUser(program);
    piano.GetViewInfo({}, 6, info);
    EXPECT_TRUE(info.m_dependencyColumn);
    EXPECT_TRUE(info.m_isPiano);
    EXPECT_EQ(info.m_relatedNoun, "program");
    EXPECT_EQ(info.m_relatedNounPlural, "programs");
    // Only the third flag differs from the call before, and it alone hides the dependency column
    // although the piano still has a user.
    piano.GetViewInfo({false, false, true}, 6, info);
    EXPECT_FALSE(info.m_dependencyColumn);
}

TEST(Partition, NullPartitionIsShared)
{
    SPartition* null = GetNullPartition();
    ASSERT_NE(null, nullptr);
    // Callers get one real object in place of a null pointer and can call it without a check.
    // Because it is shared, a change made through one pointer would be seen by other callers.
    EXPECT_EQ(null, GetNullPartition());
    EXPECT_EQ(null->GetKind(), 13);
    EXPECT_TRUE(null->GetName().empty());
    EXPECT_EQ(null->GetItemNoun(), "file");
}
