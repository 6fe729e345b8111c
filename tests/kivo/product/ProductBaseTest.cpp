/*
 * Exercises the behaviour that product models inherit from CProductBase, partly on a bare instance
 * and partly on a small model with three partitions. Partitions are registered by name in the
 * constructor, and positions become usable only after OnPartitionList has delivered the
 * instrument's order. Lookups that fail return the shared null partition, and refused content
 * versions leave their reason in GetLastError, so those checks depend on the order of calls.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductFactory.h"

using namespace Kivo::Product;
using ProductTest::CFakePartitionList;

namespace {

// Sets only the id and leaves the remaining arguments at zero.
SCaps Caps(int32_t id) { return ProductTest::MakeCaps(id, 0, 0, 0, 0); }

// A small model for the base behaviour.
class CTestProduct : public CProductBase {
public:
    CTestProduct() : CProductBase(wxS("Vask Test"), Caps(99))
    {
        SetBackup(wxS("vtestb"), wxS("Vask Test Backup"));
        // The three partitions cover a sound partition, one with a bundle and one whose noun has
        // two words, which the description lookups below treat differently.
        AddPartition(new SPartitionPianoV5());
        auto* program = new SPartitionProgram(CFileSpec(CTag("vtp")));
        program->SetBundle({true, wxS("Program Bundle"), wxS("vtpbundle")});
        AddPartition(program);
        AddPartition(new SPartitionUserE2P(4, wxS("Synth"), wxS("synth preset"), CFileSpec(CTag("vts"))));
    }
};

}  // namespace

TEST(ProductBase, Construction)
{
    CProductBase base(wxS("Generic"), Caps(-2));
    EXPECT_EQ(base.GetLastError(), "Success");
    EXPECT_EQ(base.GetContentVersion(), 0);
    EXPECT_EQ(base.GetLowestKey(), 0);
    EXPECT_EQ(base.GetHighestKey(), 0);
    EXPECT_TRUE(base.GetBackupExtension().empty());
    // Choosing a variant on a product without a keyboard range is accepted and leaves the highest
    // key at 0.
    EXPECT_EQ(base.SetKeyboardVariant(3), 0);
    EXPECT_EQ(base.GetHighestKey(), 0);
    EXPECT_EQ(base.GetConvert(), Kivo::FileStream::IConvert::GetDefault());
    EXPECT_FALSE(base.HasSoundPartitions());
    // Filled beforehand so that the result {-1} proves the old contents were replaced and not
    // extended.
    TCategoryList list = {1, 2};
    EXPECT_EQ(base.GetLibraryCategories(1, 3, list), 0);
    EXPECT_EQ(list, TCategoryList{-1});
    EXPECT_FALSE(base.GetBundleOptions().m_flag);
    EXPECT_EQ(base.GetBundleOptions().m_setDependencies, 0);
}

TEST(ProductBase, LookupsNeverAnswerNull)
{
    CTestProduct product;
    // The three partitions are already registered, but no list has arrived yet, so positions have
    // no meaning.
    EXPECT_EQ(product.GetPartitionAt(0), GetNullPartition());
    EXPECT_EQ(product.GetPartition(wxString()), GetNullPartition());
    EXPECT_EQ(product.GetPartition(wxS("Samp Lib")), GetNullPartition());
    EXPECT_TRUE(product.HasSoundPartitions());
    EXPECT_TRUE(product.HasPartition(wxS("Piano")));
    EXPECT_FALSE(product.HasPartition(wxS("piano")));

    // The order differs from the one in the constructor, and the unknown name keeps its place.
    // Skipping it would move Piano to index 1 and make later positions point at the wrong
    // partition.
    CFakePartitionList list({wxS("Program"), wxS("Unknown"), wxS("Piano")});
    product.OnPartitionList(list);
    EXPECT_EQ(product.GetPartitionAt(0)->GetName(), "Program");
    EXPECT_EQ(product.GetPartitionAt(1), GetNullPartition());
    EXPECT_EQ(product.GetPartitionAt(2)->GetName(), "Piano");
    EXPECT_EQ(product.GetPartitionAt(3), GetNullPartition());
    CFakePartitionList shorter({wxS("Synth")});
    product.OnPartitionList(shorter);
    EXPECT_EQ(product.GetPartitionAt(0)->GetName(), "Synth");
    // A new list replaces the old one completely, so index 1 no longer finds the unknown entry or
    // anything behind it.
    EXPECT_EQ(product.GetPartitionAt(1), GetNullPartition());
}

TEST(ProductBase, BackupAndBundleContentVersions)
{
    CProductBase base(wxS("Generic"), Caps(-2));
    // The instrument's content version is 0 here, and both 0 and -1 are accepted. The first
    // argument selects bundle or backup and thereby the wording of the refusal.
    EXPECT_EQ(base.CheckBackupContentVersion(true, wxS("/x"), -1), 0);
    EXPECT_EQ(base.CheckBackupContentVersion(true, wxS("/x"), 0), 0);
    EXPECT_EQ(base.CheckBackupContentVersion(false, wxS("/x"), 0), 0);
    // Has to come before the first refusal, since that one overwrites the message.
    EXPECT_EQ(base.GetLastError(), "Success");
    EXPECT_EQ(base.CheckBackupContentVersion(false, wxS("/x"), 3), 1);
    EXPECT_EQ(base.GetLastError(),
              "The backup archive you have selected does not match the content version of the connected instrument "
              "(archive is v3, instrument is v0).\n\nMake sure you are using the latest version of both Vask Sound "
              "Manager and the instrument OS.\n\nDownload the latest software from " +
                  kMakerWebAddress + ".");
    // A refused bundle names its reason too.
    EXPECT_EQ(base.CheckBackupContentVersion(true, wxS("/x"), 2), 1);
    EXPECT_TRUE(base.GetLastError().StartsWith(
        "The bundle you have selected does not match the content version of the connected instrument (bundle is v2, "
        "instrument is v0)."));
}

TEST(ProductBase, FileTypeDescriptions)
{
    CTestProduct product;
    // Partition extensions match in either case, while bundle and backup extensions must match
    // exactly, so "VTP" is found and "VTPBUNDLE" is not. The failure text repeats the extension as
    // it was given.
    const std::pair<const char*, const char*> cases[] = {
        {"vtp", "Vask Test Program"},         {"VTP", "Vask Test Program"},
        {"vtpbundle", "Vask Test Program Bundle"}, {"VTPBUNDLE", "Unsupported File Extension: VTPBUNDLE"},
        {"vts", "Vask Test Synth Preset"},    {"vpno", "Vask Test Piano"},
        {"vtestb", "Vask Test Backup"},       {"VTESTB", "Unsupported File Extension: VTESTB"},
        {"xyz", "Unsupported File Extension: xyz"},
    };
    for (const auto& [ext, text] : cases) EXPECT_EQ(product.GetFileTypeDescription(ext), text) << ext;
    // Lookup by tag uses the item noun as it stands, whereas lookup by extension capitalises each
    // word, giving "Synth Preset".
    EXPECT_EQ(product.GetFileTypeDescriptionByTag(CTag("vts")), "Vask Test synth preset");
    EXPECT_EQ(product.GetFileTypeDescriptionByTag(CTag("vpno")), "Vask Test piano");
    EXPECT_EQ(product.GetFileTypeDescriptionByTag(CTag("abc")), "Unknown File Type: abc");
}

TEST(ProductBase, SetFileSpecVersionRange)
{
    CTestProduct product;
    EXPECT_FALSE(product.SetFileSpecVersionRange(wxS("Nope"), wxS("vpno"), 1, 2, wxS("x")));
    EXPECT_TRUE(product.SetFileSpecVersionRange(wxS("Piano"), wxS("vpno"), 400, 599, wxS("4.x or 5.x")));
    const CFileSpecList& specs = product.GetPartition(wxS("Piano"))->m_fileSpecs;
    // The count stays at one because the spec for a known extension is changed in place. The
    // reference also shows the later append.
    ASSERT_EQ(specs.GetCount(), 1u);
    EXPECT_EQ(specs.At(0).GetMinVersion(), 400);
    EXPECT_EQ(specs.At(0).GetMaxVersion(), 599);
    EXPECT_EQ(specs.At(0).GetDisplayName(), "4.x or 5.x");
    // An extension the partition does not accept yet is appended.
    EXPECT_TRUE(product.SetFileSpecVersionRange(wxS("Piano"), wxS("vsp"), 1, 2, wxString()));
    EXPECT_EQ(specs.GetCount(), 2u);
}
