// The backup meta document: what is written, what loads, and the model catalogue reading
// it through the local-file services the program installs.

#include <gtest/gtest.h>
#include <wx/xml/xml.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/feature/BackupMeta.h"
#include "kivo/filemanager/feature/FeatureLocalFileServices.h"
#include "kivo/product/ModelsMerko.h"
#include "kivo/product/Services.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using Kivo::FileManager::Feature::CBackupMeta;
namespace fs = std::filesystem;

using FeatureTest::W;

// The order is that of CBackupMeta::EValue, so an index into this list also serves as the index of
// a value. The loops below rely on that.
const char* const kNames[] = {"file_version",  "backup_format_version",   "product_id",      "product_version",
                              "product_build", "product_content_version", "manager_version", "manager_build"};

// Builds one empty element with the given attributes in the given order. Nothing is escaped, and
// the root name can be changed to test a wrong one.
std::string Document(const std::vector<std::pair<std::string, std::string>>& attributes, const char* root = "backup")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + std::string(root);
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + "/>\n";
}

// Pairs the values with kNames by position. The list must hold at least eight values, as the index
// is not checked.
std::vector<std::pair<std::string, std::string>> Complete(const std::vector<std::string>& values)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t i = 0; i < 8; ++i)
        out.emplace_back(kNames[i], values[i]);
    return out;
}

// Attribute names and values in document order.
std::vector<std::pair<std::string, std::string>> ReadBack(const fs::path& path, std::string& root)
{
    wxXmlDocument document;
    EXPECT_TRUE(document.Load(W(path)));
    std::vector<std::pair<std::string, std::string>> out;
    // ASSERT macros cannot be used in a function that returns a value, so a failed load is
    // recorded above and an empty list goes back, with the root name left as it was.
    if (!document.GetRoot())
        return out;
    root = document.GetRoot()->GetName().utf8_string();
    // All the data sits in the attributes, so the root may have no child nodes, not even text.
    EXPECT_EQ(nullptr, document.GetRoot()->GetChildren());
    for (const wxXmlAttribute* a = document.GetRoot()->GetAttributes(); a; a = a->GetNext())
        out.emplace_back(a->GetName().utf8_string(), a->GetValue().utf8_string());
    return out;
}

TEST(BackupMeta, CreateWritesTheAttributesInIndexOrder)
{
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "meta.xml";
    // A fresh document already has its file version, and values that were never set are left out
    // of the file instead of being written as -1.
    CBackupMeta fresh = CBackupMeta::Create(W(path));
    ASSERT_TRUE(fresh.Save());
    std::string root;
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"file_version", "1"}}), ReadBack(path, root));
    EXPECT_EQ("backup", root);

    CBackupMeta meta = CBackupMeta::Create(W(path));
    // The first entry is the version that Create sets itself, so the loop starts at 1. The entry
    // is still needed for the comparison after reading back.
    const int32_t values[] = {1, 1, 44, 312, 1187, 3, 436, 1616};
    for (int i = 1; i < CBackupMeta::kValueCount; ++i)
        meta.SetValue(CBackupMeta::EValue(i), values[i]);
    ASSERT_TRUE(meta.Save());
    EXPECT_EQ(Complete({"1", "1", "44", "312", "1187", "3", "436", "1616"}), ReadBack(path, root));
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with the declaration.
    EXPECT_EQ(0, VaskTest::ReadText(path).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0));

    CBackupMeta read(W(path));
    ASSERT_TRUE(read.Load());
    for (int i = 0; i < CBackupMeta::kValueCount; ++i)
        EXPECT_EQ(values[i], read.GetValue(CBackupMeta::EValue(i))) << kNames[i];
}

TEST(BackupMeta, LoadRefusesWhatIsNotACompleteVersionOneDocument)
{
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "meta.xml";
    // The -1 is deliberate: a negative number is a valid value and must not be taken for a missing
    // attribute.
    const std::vector<std::string> good = {"1", "1", "44", "-1", "5", "6", "7", "8"};
    struct SCase {
        std::string name;
        std::string document;
        bool loads;
    };
    // Each case spoils one thing in a document that otherwise loads. "12abc" shows that a number
    // must use up its whole text, and 4294967296 is 2 to the power of 32, one more than 32 bits
    // can hold.
    std::vector<SCase> cases = {
        {"complete", Document(Complete(good)), true},
        {"bundle root", Document(Complete(good), "bundle"), false},
        {"version 2", Document(Complete({"2", "1", "44", "-1", "5", "6", "7", "8"})), false},
        {"not a number", Document(Complete({"1", "1", "abc", "-1", "5", "6", "7", "8"})), false},
        {"trailing letters", Document(Complete({"1", "1", "44", "12abc", "5", "6", "7", "8"})), false},
        {"empty value", Document(Complete({"1", "1", "44", "", "5", "6", "7", "8"})), false},
        {"past 32 bits", Document(Complete({"1", "1", "44", "4294967296", "5", "6", "7", "8"})), false},
        {"malformed", "<backup file_version=\"1\"", false},
        {"empty file", "", false},
    };
    // Adds eight more cases, each with a different attribute left out, since none of them is
    // optional.
    for (size_t missing = 0; missing < 8; ++missing) {
        auto attributes = Complete(good);
        attributes.erase(attributes.begin() + long(missing));
        cases.push_back({std::string("without ") + kNames[missing], Document(attributes), false});
    }
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        VaskTest::WriteText(path, c.document);
        CBackupMeta meta(W(path));
        EXPECT_EQ(c.loads, meta.Load());
    }
    CBackupMeta absent(W(dir / "none.xml"));
    EXPECT_FALSE(absent.Load());
    // With no file to read, a value stays at -1. That is also what a stored "-1" reads as, so only
    // the result of Load tells the two apart.
    EXPECT_EQ(-1, absent.GetValue(CBackupMeta::FileVersion));

    // A refused version leaves every value readable; "-1" reads -1.
    VaskTest::WriteText(path, Document(Complete({"2", "1", "44", "-1", "5", "6", "7", "8"})));
    // The values are still filled in when the version is refused, up to the last attribute, so a
    // caller can look at them after Load has returned false.
    CBackupMeta newer(W(path));
    EXPECT_FALSE(newer.Load());
    EXPECT_EQ(2, newer.GetValue(CBackupMeta::FileVersion));
    EXPECT_EQ(-1, newer.GetValue(CBackupMeta::ProductVersion));
    EXPECT_EQ(8, newer.GetValue(CBackupMeta::ManagerBuild));
}

TEST(BackupMeta, Ribo2JudgesAnUnpackedBackupThroughTheInstalledServices)
{
    VaskTest::CScratchDir dir;
    Kivo::FileManager::Feature::CFeatureLocalFileServices services;
    // The catalogue reaches the meta file through this installed interface. The guard is declared
    // after the services object, so it is released first and never points to a destroyed object.
    Kivo::TScopedService<Kivo::Product::ILocalFileServices> install(services);
    Kivo::Product::SCaps caps;
    caps.m_modelId = 44;
    caps.m_osVersion = 84;
    caps.m_build = 400;  // bank configuration 1
    Kivo::Product::CRibo2 ribo2(caps);
    ASSERT_EQ(1, ribo2.GetSampLibConfig());
    const fs::path meta = dir / "meta.xml";

    // Build 443 is accepted for bank configuration 1 and 444 below is not, so the limit runs
    // between them. A result of 0 means the backup fits, and 1 means it is refused with a text in
    // GetLastError.
    VaskTest::WriteText(meta, Document(Complete({"1", "1", "44", "84", "443", "0", "436", "1616"})));
    EXPECT_EQ(0, ribo2.CheckBackupContentVersion(false, W(dir.Path()), 0));

    VaskTest::WriteText(meta, Document(Complete({"1", "1", "44", "84", "444", "0", "436", "1616"})));
    EXPECT_EQ(1, ribo2.CheckBackupContentVersion(false, W(dir.Path()), 0));
    EXPECT_NE(wxString::npos, ribo2.GetLastError().find(wxS("does not match the Samp Lib bank configuration")));

    // A build that is not a number makes the whole document fail to load, so the error speaks of a
    // corrupt archive and not of a bank mismatch.
    VaskTest::WriteText(meta, Document(Complete({"1", "1", "44", "84", "x", "0", "436", "1616"})));
    EXPECT_EQ(1, ribo2.CheckBackupContentVersion(false, W(dir.Path()), 0));
    EXPECT_EQ(wxS("The backup archive you have selected is corrupt."), ribo2.GetLastError());

    // The interface hands out unsigned values, so a stored -1 arrives as 0xFFFFFFFF.
    std::array<uint32_t, 8> values{};
    VaskTest::WriteText(meta, Document(Complete({"1", "1", "44", "-1", "443", "0", "436", "1616"})));
    ASSERT_TRUE(services.LoadBackupMeta(W(meta), values));
    EXPECT_EQ((std::array<uint32_t, 8>{1, 1, 44, 0xFFFFFFFFu, 443, 0, 436, 1616}), values);
}

}  // namespace
