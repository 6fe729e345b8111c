// The bundle meta document: the reader's edge cases as one table, the two writers' orders,
// and names that could lead out of the unpack folder.

#include <gtest/gtest.h>

#include "kivo/filemanager/feature/BundleMeta.h"
#include "kivo/zip/Directory.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

using Kivo::FileManager::Feature::CBundleMeta;
namespace fs = std::filesystem;

using FeatureTest::W;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// These three attributes are the ones a document cannot load without; the cases that leave one of
// them out expect a failure.
const std::string kRootAttributes = "version=\"1\" product=\"35\" source=\"2\"";

// Both arguments go into the text as they are, without escaping, so a case can put broken or
// unusual markup into the document.
std::string Bundle(const std::string& attributes, const std::string& children)
{
    return kHead + "<bundle " + attributes + ">" + children + "</bundle>\n";
}

// The defaults are what a document with just kRootAttributes reads as. The optional numbers show
// their value when absent: -1 for the two extra versions, 0 for the counts. A case then sets the
// fields in which it differs.
struct SExpected {
    uint32_t version = 1;
    int32_t product = 35, productVersion = -1, contentVersion = -1, source = 2;
    bool converted = false;
    int32_t conversions = 0, issues = 0;
    std::vector<std::string> files;  // "name:dep,dep"
};

// Flattens the file list into strings so that one comparison covers names, dependencies and their
// order. A file without dependencies keeps its colon: "Samp Lib/a.vsmp4:".
std::vector<std::string> Files(const CBundleMeta& meta)
{
    std::vector<std::string> out;
    for (const CBundleMeta::SFile& file : meta.GetFiles()) {
        std::string line = file.m_name.utf8_string() + ":";
        for (size_t i = 0; i < file.m_dependencies.size(); ++i) {
            if (i)
                line += ',';
            line += file.m_dependencies[i].utf8_string();
        }
        out.push_back(line);
    }
    return out;
}

TEST(BundleMeta, ReaderEdgeCases)
{
    const std::string a = "<file name=\"Samp Lib/a.vsmp4\" depCnt=\"0\"/>";
    struct SCase {
        const char* name;
        std::string document;
        bool loads;
        SExpected expected;
    };
    SExpected plain;
    plain.files = {"Samp Lib/a.vsmp4:"};
    // The document for this one also carries a dep2, but its depCnt is 2, so dep0 and dep1 are
    // read and the third is ignored.
    SExpected withDeps;
    withDeps.files = {"Prog/p.vt4p:Samp Lib/a.vsmp4,Piano/b.vpno"};
    SExpected converted = plain;
    // The document says isConverted="2": a value other than 1 counts as true as well.
    converted.converted = true;
    converted.conversions = 4;
    converted.issues = 1;
    converted.productVersion = 145;
    // 0 is a content version in its own right and must stay distinct from -1, the value for an
    // absent attribute.
    converted.contentVersion = 0;
    SExpected version0 = plain, versionMinus = plain, lenient = plain;
    version0.version = 0;
    // The version is kept unsigned in 32 bits, so "-1" wraps to 4294967295 instead of failing the
    // load.
    versionMinus.version = 0xFFFFFFFFu;
    // Numbers are read leniently: leading blanks are skipped, a sign is accepted and reading stops
    // at the first character that is no digit. " 12abc" gives 12, "  -3" gives -3 and "1abc" gives
    // 1.
    lenient.product = 12;
    lenient.source = -3;
    // Cases that must not load carry an empty expectation, which is not looked at. Among the
    // children, blank text between elements is accepted, while a comment or an unknown element
    // fails the whole document.
    const SCase cases[] = {
        {"one file", Bundle(kRootAttributes, a), true, plain},
        {"no file element", Bundle(kRootAttributes, ""), false, {}},
        {"no version", Bundle("product=\"35\" source=\"2\"", a), false, {}},
        {"no product", Bundle("version=\"1\" source=\"2\"", a), false, {}},
        {"no source", Bundle("version=\"1\" product=\"35\"", a), false, {}},
        {"depCnt 0 with a dep0", Bundle(kRootAttributes, "<file name=\"Samp Lib/a.vsmp4\" depCnt=\"0\" dep0=\"x/y\"/>"),
         true, plain},
        {"dependencies", Bundle(kRootAttributes, "<file name=\"Prog/p.vt4p\" depCnt=\"2\" dep0=\"Samp Lib/a.vsmp4\" "
                                                 "dep1=\"Piano/b.vpno\" dep2=\"ignored/c\"/>"),
         true, withDeps},
        {"depCnt -1", Bundle(kRootAttributes, "<file name=\"a/b\" depCnt=\"-1\" dep0=\"x/y\"/>"), false, {}},
        {"depCnt x reads 0", Bundle(kRootAttributes, "<file name=\"Samp Lib/a.vsmp4\" depCnt=\"x\"/>"), true, plain},
        {"depCnt missing", Bundle(kRootAttributes, "<file name=\"a/b\"/>"), false, {}},
        {"name missing", Bundle(kRootAttributes, "<file depCnt=\"0\"/>"), false, {}},
        {"dep missing", Bundle(kRootAttributes, "<file name=\"a/b\" depCnt=\"2\" dep0=\"x/y\"/>"), false, {}},
        {"comment child", Bundle(kRootAttributes, a + "<!-- note -->"), false, {}},
        {"other element", Bundle(kRootAttributes, a + "<extra/>"), false, {}},
        {"blank lines", Bundle(kRootAttributes, "\n\n   " + a + "\n\n  "), true, plain},
        {"isConverted 2", Bundle(kRootAttributes + " isConverted=\"2\" conversionCount=\"4\" issueCount=\"1\" "
                                                   "product_version=\"145\" content_version=\"0\"", a),
         true, converted},
        {"version 0", Bundle("version=\"0\" product=\"35\" source=\"2\"", a), true, version0},
        {"version -1", Bundle("version=\"-1\" product=\"35\" source=\"2\"", a), true, versionMinus},
        {"12abc, blanks and signs", Bundle("version=\"1abc\" product=\" 12abc\" source=\"  -3\"", a), true, lenient},
        {"other root", kHead + "<backup " + kRootAttributes + ">" + a + "</backup>", false, {}},
        {"malformed", kHead + "<bundle " + kRootAttributes + ">" + a, false, {}},
    };
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "meta.xml";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        VaskTest::WriteText(path, c.document);
        CBundleMeta meta(W(path));
        // ASSERT ends the test at the first wrong outcome, since comparing the fields after it
        // would only add noise. The cases behind it are then not run.
        ASSERT_EQ(c.loads, meta.Load());
        if (!c.loads)
            continue;
        const SExpected& e = c.expected;
        EXPECT_EQ(e.version, meta.GetVersion());
        EXPECT_EQ(e.product, meta.GetProduct());
        EXPECT_EQ(e.productVersion, meta.GetProductVersion());
        EXPECT_EQ(e.contentVersion, meta.GetContentVersion());
        EXPECT_EQ(e.source, meta.GetSource());
        EXPECT_EQ(e.converted, meta.IsConverted());
        EXPECT_EQ(e.conversions, meta.GetConversionCount());
        EXPECT_EQ(e.issues, meta.GetIssueCount());
        EXPECT_EQ(e.files, Files(meta));
    }
}

TEST(BundleMeta, NamesThatCouldLeaveTheUnpackFolderFailTheLoad)
{
    // A colon names no archive entry either (unpacking refuses it).
    const char* names[] = {"../x", "/etc/x", "a/../../x", "a\\..\\x", ".", "a//b", "a/./b", "a/\x01name", "", "a/", "C:x"};
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "meta.xml";
    // Each name is tried twice, as a file name and as a dependency name, because the reader has to
    // refuse it in both places.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Despite the variable's name nothing is escaped: the names hold no quote, ampersand or
        // angle bracket, so they can stand in an attribute as they are. A new name with such a
        // character would fail as XML and not as a name.
        const std::string escaped = name;
        const std::string shown = Kivo::Zip::ShowEntryName(wxString::FromUTF8(name)).utf8_string();
        // The expected message is built from DescribeUnsafeName itself, so the test ties the
        // reader's error to that function without fixing the wording of the reasons.
        const std::string reason = CBundleMeta::DescribeUnsafeName(wxString::FromUTF8(name)).utf8_string();
        EXPECT_FALSE(reason.empty());
        // A control character is no XML: the document itself fails, with no name to tell.
        const std::string said = escaped.find('\x01') == std::string::npos ? reason : "";
        VaskTest::WriteText(path, Bundle(kRootAttributes, "<file name=\"" + escaped + "\" depCnt=\"0\"/>"));
        CBundleMeta file(W(path));
        EXPECT_FALSE(file.Load());
        EXPECT_EQ(said.empty() ? "" : "the file name \"" + shown + "\" " + said, file.GetError().utf8_string());
        // The file name "a/b" is acceptable here, so the failure can come from the dependency
        // alone, and the message has to name both the dependency and the file that needs it.
        VaskTest::WriteText(path, Bundle(kRootAttributes, "<file name=\"a/b\" depCnt=\"1\" dep0=\"" + escaped + "\"/>"));
        CBundleMeta dependency(W(path));
        EXPECT_FALSE(dependency.Load());
        EXPECT_EQ(said.empty() ? "" : "the dependency name \"" + shown + "\" of \"a/b\" " + said,
                  dependency.GetError().utf8_string());
    }
}

TEST(BundleMeta, HugeDependencyCountFailsAtTheFirstMissingAttribute)
{
    VaskTest::CScratchDir dir;
    const fs::path path = dir / "meta.xml";
    // The count is 2^32 - 1, and dep0 is the one dependency present. Reading takes dep0 and fails
    // at dep1, so the huge count costs neither time nor memory.
    VaskTest::WriteText(path, Bundle(kRootAttributes, "<file name=\"a/b\" depCnt=\"4294967295\" dep0=\"x/y\"/>"));
    CBundleMeta meta(W(path));
    EXPECT_FALSE(meta.Load());  // read unsigned; no room is reserved for the count
    // A failed load leaves no partly read file behind.
    EXPECT_TRUE(meta.GetFiles().empty());
    // 2^32 wraps to 0 in 32 bits. The document then loads like one with depCnt="0", and its dep0
    // is ignored.
    VaskTest::WriteText(path, Bundle(kRootAttributes, "<file name=\"a/b\" depCnt=\"4294967296\" dep0=\"x/y\"/>"));
    EXPECT_TRUE(meta.Load());  // past 32 bits: 0
    ASSERT_EQ(1u, meta.GetFiles().size());
    EXPECT_TRUE(meta.GetFiles()[0].m_dependencies.empty());
}

TEST(BundleMeta, BothWritersOrdersReadBackTheSameValues)
{
    VaskTest::CScratchDir dir;
    wxArrayString dependencies;
    dependencies.Add(wxS("Samp Lib/a.vsmp4"));
    dependencies.Add(wxS("Piano/b.vpno"));

    // Documents to be written come from Create, those to be read from the constructor followed by
    // Load. This one sets the root attributes before the files, the other adds the files first and
    // sets the content version ahead of the product.
    CBundleMeta upload = CBundleMeta::Create(W(dir / "upload.xml"));
    upload.SetVersion(1);
    upload.SetProduct(35);
    upload.SetProductVersion(145);
    upload.SetContentVersion(0);
    upload.SetSource(0);
    upload.AddFile(wxS("Prog/p.vt4p"), dependencies);
    upload.AddFile(wxS("Samp Lib/a.vsmp4"), wxArrayString());
    upload.SetConverted();
    upload.SetConversionCount(1);
    upload.SetIssueCount(0);
    ASSERT_TRUE(upload.Save());

    CBundleMeta converter = CBundleMeta::Create(W(dir / "converter.xml"));
    converter.AddFile(wxS("Prog/p.vt4p"), dependencies);
    converter.AddFile(wxS("Samp Lib/a.vsmp4"), wxArrayString());
    converter.SetVersion(1);
    converter.SetContentVersion(0);
    converter.SetProduct(35);
    converter.SetProductVersion(145);
    converter.SetSource(0);
    converter.SetConverted();
    converter.SetConversionCount(1);
    converter.SetIssueCount(0);
    ASSERT_TRUE(converter.Save());

    // The attributes appear in the order of the setter calls, which is why content_version
    // precedes product here. The search starts at the root element, so the XML declaration before
    // it is not pinned down.
    const std::string text = VaskTest::ReadText(dir / "converter.xml");
    EXPECT_NE(std::string::npos, text.find("<bundle version=\"1\" content_version=\"0\" product=\"35\" product_version=\"145\" "
                                           "source=\"0\" isConverted=\"1\" conversionCount=\"1\" issueCount=\"0\">\n  <file name=\"Prog/p.vt4p\" depCnt=\"2\" dep0=\"Samp Lib/a.vsmp4\" "
                                           "dep1=\"Piano/b.vpno\"/>\n  <file name=\"Samp Lib/a.vsmp4\" depCnt=\"0\"/>"))
        << text;

    // Fresh objects do the reading, so the values checked below can come from the saved files and
    // not from what the writers still hold.
    CBundleMeta a(W(dir / "upload.xml")), b(W(dir / "converter.xml"));
    ASSERT_TRUE(a.Load());
    ASSERT_TRUE(b.Load());
    for (const CBundleMeta* m : {&a, &b}) {
        EXPECT_EQ(1u, m->GetVersion());
        EXPECT_EQ(35, m->GetProduct());
        EXPECT_EQ(145, m->GetProductVersion());
        // The 0 has to survive the round trip: were it left out when saving, it would read back as
        // -1.
        EXPECT_EQ(0, m->GetContentVersion());
        EXPECT_EQ(0, m->GetSource());
        EXPECT_TRUE(m->IsConverted());
        EXPECT_EQ(1, m->GetConversionCount());
        // The dependencies come back in the order of the array given to AddFile, Samp Lib before
        // Piano.
        EXPECT_EQ((std::vector<std::string>{"Prog/p.vt4p:Samp Lib/a.vsmp4,Piano/b.vpno", "Samp Lib/a.vsmp4:"}),
                  Files(*m));
    }
}

}  // namespace
