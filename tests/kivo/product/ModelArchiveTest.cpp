// Backup and bundle checks of the models, on unpacked archives in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "Fakes.h"
#include "tests/support/TestSupport.h"
#include "kivo/product/ModelsBasic.h"
#include "kivo/product/ModelsMerko.h"
#include "kivo/product/ModelsSarvel.h"
#include "kivo/product/ModelsTovin.h"
#include "tests/support/NumberedName.h"

using namespace Kivo::Product;
namespace fs = std::filesystem;

namespace {

// The keyboard variant is fixed at 0, as these archive checks do not vary it.
SCaps ArchiveCaps(int32_t id, uint32_t os = 300, uint32_t build = 1, uint32_t ft = 0)
{
    return ProductTest::MakeCaps(id, os, build, ft, 0);
}

wxString W(const fs::path& p) { return wxString::FromUTF8(p.string()); }

// The parent folders have to exist before the file can be written. The text "x" does not parse as
// a bank and location, so such a file also serves as one without readable meta data.
void Touch(const fs::path& p)
{
    fs::create_directories(p.parent_path());
    VaskTest::WriteText(p, "x");
}

// Ends several of the expected messages. It brings its own blank line, so it is appended directly
// to the last sentence.
const wxString kDownload = "\n\nDownload the latest software from " + kMakerWebAddress + ".";

// m_files comes before m_install because the installer takes its address, and members are
// destroyed in reverse order, so the service is uninstalled while the fake still exists. Each test
// gets a new fixture, so folders and recorded calls do not carry over.
class ModelArchive : public ::testing::Test {
protected:
    VaskTest::CScratchDir m_dir;
    ProductTest::CFakeLocalFiles m_files;
    ProductTest::CLocalFilesInstaller m_install{&m_files};
    wxString Folder() const { return W(m_dir.Path()); }
    static void Header(const fs::path& p, int32_t bank, int32_t location)
    {
        // Touch is used here for its folder creation; the second write leaves the two numbers as
        // the file's text.
        Touch(p);
        VaskTest::WriteText(p, std::to_string(bank) + " " + std::to_string(location));
    }
    static std::pair<int32_t, int32_t> ReadHeader(const fs::path& p)
    {
        // -9 is not a value the tests write, so a file that is missing shows up as -9/-9 instead
        // of passing for bank 0.
        int32_t bank = -9, location = -9;
        ProductTest::CFakeLocalFiles().ReadBankLocation(W(p), bank, location);
        return {bank, location};
    }
};

}  // namespace

// The first argument of CheckBackupContentVersion is true for a bundle and false for a backup
// archive. The content version stays 0 throughout, so the folder "Performance/Bank B" alone marks
// the newer layout. File-transfer version 7 refuses such an archive with 1 but takes a bundle, and
// version 8 accepts both layouts.
TEST_F(ModelArchive, Zerk4RefusesBackupsOfTheNewerBankLayout)
{
    CZerk4_FTv7 v7(ArchiveCaps(36, 150, 1, 7));
    CZerk4_FTv8 v8(ArchiveCaps(36, 150, 1, 8));
    EXPECT_EQ(v7.CheckBackupContentVersion(false, Folder(), 0), 0);
    fs::create_directories(m_dir / "Performance" / "Bank B");
    EXPECT_EQ(v7.CheckBackupContentVersion(true, Folder(), 0), 0);
    EXPECT_EQ(v7.CheckBackupContentVersion(false, Folder(), 0), 1);
    EXPECT_EQ(v7.GetLastError(), "The backup archive you have selected was created with a more recent Vask Zerk 4 OS "
                                 "version than you have installed.\n\nTo use this backup archive, please update your "
                                 "Vask Zerk 4 OS." + kDownload);
    EXPECT_EQ(v8.CheckBackupContentVersion(false, Folder(), 0), 0);
}

// An archive check may rewrite the unpacked folder: "Samples" becomes "Samp Lib", "Programs"
// becomes "Program", and .vri files become .vsmp at any depth shown here.
TEST_F(ModelArchive, RiboBringsOlderBackupsIntoTheCurrentLayout)
{
    Touch(m_dir / "Samples" / "a.vri");
    Touch(m_dir / "Samples" / "sub" / "b.vri");
    Touch(m_dir / "Samples" / "c.VRI");
    Touch(m_dir / "Programs" / "p.vrp");
    Touch(m_dir / "Program" / "stale.vrp");  // replaced by the move
    CRibo ribo(ArchiveCaps(5, 210, 700));
    // A bundle is accepted without conversion, so the old folder has to be still there afterwards.
    EXPECT_EQ(ribo.CheckBackupContentVersion(true, Folder(), 0), 0);
    EXPECT_TRUE(fs::exists(m_dir / "Samples"));
    EXPECT_EQ(ribo.CheckBackupContentVersion(false, Folder(), 7), 0);
    EXPECT_FALSE(fs::exists(m_dir / "Samples"));
    EXPECT_TRUE(fs::exists(m_dir / "Samp Lib" / "a.vsmp"));
    EXPECT_TRUE(fs::exists(m_dir / "Samp Lib" / "sub" / "b.vsmp"));
    // The extension match is case-sensitive, so c.VRI moves with its folder but keeps its name.
    EXPECT_TRUE(fs::exists(m_dir / "Samp Lib" / "c.VRI"));
    EXPECT_TRUE(fs::exists(m_dir / "Program" / "p.vrp"));
    EXPECT_FALSE(fs::exists(m_dir / "Program" / "stale.vrp"));
    // Nothing to move: still fine.
    EXPECT_EQ(ribo.CheckBackupContentVersion(false, Folder(), 0), 0);
    EXPECT_EQ(ribo.GetLastError(), "Success");

    // A folder that cannot be moved refuses the archive with a text.
    fs::remove_all(m_dir / "Program");
    Touch(m_dir / "Programs" / "p.vrp");
    Touch(m_dir / "Program");  // a file in the way
    // Answer 2 means the conversion failed, as opposed to 1, which means the archive does not suit
    // the instrument.
    EXPECT_EQ(ribo.CheckBackupContentVersion(false, Folder(), 0), 2);
    EXPECT_TRUE(ribo.GetLastError().StartsWith("An error ocurred while converting backup archive: Unable to rename"));
}

// Inside "Set List", a folder "Bank n" becomes "Set List n". When the target folder exists
// already, as with 3, it is replaced and its old contents are lost.
TEST_F(ModelArchive, Sarvel5RenamesSetListFolders)
{
    Touch(m_dir / "Set List" / "Bank 1" / "a.vs5t");
    Touch(m_dir / "Set List" / "Bank 3" / "b.vs5t");
    Touch(m_dir / "Set List" / "Set List 3" / "old.vs5t");
    CSarvel5 sarvel(ArchiveCaps(39, 140, 400, 9));
    EXPECT_EQ(sarvel.CheckBackupContentVersion(true, Folder(), 9), 0);
    EXPECT_TRUE(fs::exists(m_dir / "Set List" / "Bank 1"));
    // The content version is the same 9 as in the bundle check before, so the first argument is
    // what starts the renaming.
    EXPECT_EQ(sarvel.CheckBackupContentVersion(false, Folder(), 9), 0);
    EXPECT_TRUE(fs::exists(m_dir / "Set List" / "Set List 1" / "a.vs5t"));
    EXPECT_TRUE(fs::exists(m_dir / "Set List" / "Set List 3" / "b.vs5t"));
    EXPECT_FALSE(fs::exists(m_dir / "Set List" / "Set List 3" / "old.vs5t"));
    EXPECT_FALSE(fs::exists(m_dir / "Set List" / "Bank 1"));

    // A rename that cannot be done is reported with its own text; the others still run.
    Touch(m_dir / "Set List" / "Bank 2" / "c.vs5t");
    Touch(m_dir / "Set List" / "Set List 2");  // a file in the way
    Touch(m_dir / "Set List" / "Bank 4" / "d.vs5t");
    EXPECT_EQ(sarvel.CheckBackupContentVersion(false, Folder(), 9), 2);
    // The message names the one folder that failed, Bank 2, although Bank 4 was renamed in the
    // same run.
    EXPECT_EQ(sarvel.GetLastError(),
              "An error ocurred while converting backup archive: Unable to rename the set list folders Bank 2.");
    EXPECT_TRUE(fs::exists(m_dir / "Set List" / "Set List 4" / "d.vs5t"));
}

// All four models see the same scratch folder. A "Samples" folder inside "Samp Lib" makes the
// Merko 5 refuse an archive, while the other three accept it.
TEST_F(ModelArchive, SampLibLayoutChecks)
{
    CMerko5 merko5(ArchiveCaps(45, 100));
    CMerko6 merko6(ArchiveCaps(57, 100));
    CSarvel7 sarvel7(ArchiveCaps(59, 100));
    CUlvar2 ulvar2(ArchiveCaps(56, 100));
    EXPECT_EQ(merko5.CheckBackupContentVersion(false, Folder(), 42), 0);
    fs::create_directories(m_dir / "Samp Lib" / "Samples");
    EXPECT_EQ(merko5.CheckBackupContentVersion(true, Folder(), 42), 0);
    EXPECT_EQ(merko5.CheckBackupContentVersion(false, Folder(), 0), 1);
    EXPECT_EQ(merko5.GetLastError(), "The backup archive you have selected does not match the Samp Lib bank "
                                     "configuration of the connected instrument.\n\nMay the force be with you.");
    // The list type is spelled out because pointers to three different classes would not deduce to
    // one element type.
    for (CProductBase* p : std::initializer_list<CProductBase*>{&merko6, &sarvel7, &ulvar2}) {
        EXPECT_EQ(p->CheckBackupContentVersion(false, Folder(), 42), 0) << p->GetName();
        EXPECT_EQ(p->CheckBackupContentVersion(true, Folder(), 42), 0) << p->GetName();
        EXPECT_EQ(p->GetLastError(), "Success");
    }
}

// The archive's meta.xml has to lead to the same sample library configuration as the instrument.
// OS 84 with build 400 lies between builds 375 and 443, which gives configuration 1.
TEST_F(ModelArchive, Ribo2AcceptsOnlyItsOwnBankConfiguration)
{
    CRibo2 ribo2(ArchiveCaps(44, 84, 400));  // configuration 1
    EXPECT_EQ(ribo2.GetSampLibConfig(), 1);
    EXPECT_EQ(ribo2.CheckBackupContentVersion(true, Folder(), 0), 0);
    // Without a meta.xml the archive counts as corrupt, but a bundle passes without one.
    EXPECT_EQ(ribo2.CheckBackupContentVersion(false, Folder(), 0), 1);
    EXPECT_EQ(ribo2.GetLastError(), "The backup archive you have selected is corrupt.");

    const fs::path meta = m_dir / "meta.xml";
    Touch(meta);
    // The file now exists, but the fake has no entry for its path, so LoadBackupMeta returns false
    // and the archive is still refused.
    EXPECT_EQ(ribo2.CheckBackupContentVersion(false, Folder(), 0), 1);  // does not load
    m_files.m_metas[meta.string()] = {1, 1, 44, 84, 443, 0, 0, 0};
    EXPECT_EQ(ribo2.CheckBackupContentVersion(false, Folder(), 0), 0);
    // Only the fifth value changes, from 443 to 444. That build belongs to configuration 2, so the
    // archive no longer matches the instrument's configuration 1.
    m_files.m_metas[meta.string()] = {1, 1, 44, 84, 444, 0, 0, 0};
    EXPECT_EQ(ribo2.CheckBackupContentVersion(false, Folder(), 0), 1);
    EXPECT_EQ(ribo2.GetLastError(), "The backup archive you have selected does not match the Samp Lib bank "
                                     "configuration of the connected instrument.\n\nA converter is coming...");
    struct Case { uint32_t os, build; int32_t config; };
    // The pairs sit on both sides of each change: 374/375 and 443/444 for OS 84, then OS 85 with
    // build 0, where the build no longer matters. 0xFFFFFFFF counts as a very new OS, so the
    // comparison has to be unsigned.
    const Case cases[] = {{84, 374, 0}, {84, 375, 1}, {84, 443, 1}, {84, 444, 2}, {85, 0, 2}, {0xFFFFFFFF, 0, 2}};
    for (const Case& c : cases) EXPECT_EQ(CRibo2::SampLibConfigFor(c.os, c.build), c.config) << c.os << "/" << c.build;
}

// An archive of content version 0 going to an instrument of version 1 gets its type 3 pianos moved
// from bank 5 to free locations in bank 2. The files stay in their folder; only their headers
// change.
TEST_F(ModelArchive, Tovin2WurlitzerLocations)
{
    CTovin2 tovin(ArchiveCaps(33, 300, 800, 7));
    tovin.SetContentVersion(1);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 1), 0);
    EXPECT_EQ(tovin.CheckBackupContentVersion(true, Folder(), 5), 0);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 0), 0);  // no piano folders

    // Bank 2 starts with locations 0, 2 and 20 taken. The free ones are searched from the bottom,
    // so w1 gets 1 and w2 gets 3; the sorted file list makes w1 come first. x has main type 1 and
    // keeps location 9.
    const fs::path first = m_dir / "Piano" / "EPiano1", second = m_dir / "Piano" / "EPiano2";
    Header(first / "a.vpno", 2, 0);
    Header(first / "b.vpno", 2, 2);
    Header(first / "c.vpno", 2, 20);
    Header(second / "w1.vpno", 5, 7);
    Header(second / "w2.vpno", 5, 8);
    Header(second / "x.vpno", 5, 9);
    m_files.m_mainTypes[(second / "w1.vpno").string()] = 3;
    m_files.m_mainTypes[(second / "w2.vpno").string()] = 3;
    m_files.m_mainTypes[(second / "x.vpno").string()] = 1;
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 0), 0);
    EXPECT_EQ(ReadHeader(second / "w1.vpno").second, 1);
    EXPECT_EQ(ReadHeader(second / "w1.vpno").first, 2);
    EXPECT_EQ(ReadHeader(second / "w2.vpno").second, 3);
    EXPECT_EQ(ReadHeader(second / "x.vpno").second, 9);

    const wxString prefix = "An error ocurred while converting backup archive: ";
    m_files.m_failSetLocation = true;
    // w1 and w2 are still in EPiano2 with type 3, so a second check tries to reassign them again
    // and reaches the forced failure.
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 0), 2);
    EXPECT_EQ(tovin.GetLastError(), prefix + "Unable to reassign Wurlitzer location, unable to update meta data.");
    m_files.m_failSetLocation = false;

    // Fills locations 0 to 14 of bank 2, which leaves no location that the search would accept.
    for (int i = 0; i < 15; ++i) Header(first / VaskTest::NumberedName("f", i, ".vpno"), 2, i);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 0), 2);
    EXPECT_EQ(tovin.GetLastError(), prefix + "Unable to reassign Wurlitzer location, unable to get free location.");

    // Bank 2 is still full, yet the missing type is what gets reported, so the type is read before
    // a free location is looked for.
    m_files.m_mainTypes.erase((second / "w1.vpno").string());
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 0), 2);
    EXPECT_EQ(tovin.GetLastError(), prefix + "Unable to get main type for file.");

    // Now the archive (1) is newer than the instrument (0). That is refused with 1 and no
    // conversion is tried.
    tovin.SetContentVersion(0);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 1), 1);
    EXPECT_EQ(tovin.GetLastError(), "The backup archive you have selected was created with a more recent Vask Tovin 2 "
                                    "OS version than you have installed.\n\nTo use this backup archive, please update "
                                    "your Vask Tovin 2 OS." + kDownload);
}

// Bundles and archives follow different version rules, and the wording of the message changes
// between "bundle" and "archive" to match.
TEST_F(ModelArchive, Tovin3ContentVersions)
{
    CTovin3 tovin(ArchiveCaps(38, 254));
    tovin.SetContentVersion(3);
    // A bundle version of -1 is taken as version 3: it suits an instrument at 3, and at 4 the
    // message says "bundle is v3".
    EXPECT_EQ(tovin.CheckBackupContentVersion(true, Folder(), -1), 0);
    tovin.SetContentVersion(4);
    EXPECT_EQ(tovin.CheckBackupContentVersion(true, Folder(), -1), 1);
    EXPECT_EQ(tovin.GetLastError(), "The bundle you have selected does not match the content version of the connected "
                                    "instrument (bundle is v3, instrument is v4).\n\nMake sure you are using the latest "
                                    "version of both Vask Sound Manager and the instrument OS." + kDownload);
    EXPECT_EQ(tovin.CheckBackupContentVersion(true, Folder(), 5), 0);
    EXPECT_EQ(tovin.CheckBackupContentVersion(true, Folder(), 4), 0);

    // An archive one version older is accepted after the file names in three subfolders were
    // sanitised, in this order.
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 3), 0);
    EXPECT_EQ(m_files.m_sanitized, (std::vector<std::string>{"Program", "Synth", "Song"}));
    m_files.m_failSanitize = "Synth";
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 3), 2);
    // Three calls from the successful check plus three from this one, as m_sanitized is not
    // cleared in between.
    EXPECT_EQ(m_files.m_sanitized.size(), 6u);  // all three run even after a failure
    EXPECT_NE(tovin.GetLastError().Find("Synth"), wxNOT_FOUND);

    // Two versions older is too old to convert, so the answer is 1 and not 2.
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 2), 1);
    EXPECT_EQ(tovin.GetLastError(), "The backup archive you have selected does not match the content version of the "
                                    "connected instrument (archive is v2, instrument is v4).\n\nMake sure you are using "
                                    "the latest version of both Vask Sound Manager and the instrument OS." + kDownload);
}

// Going from content version 4 to 5 changes programs from 50 to 25 per bank. The old bank and
// location are joined into one linear number and split again by the new size, and the bank folder
// follows the result.
TEST_F(ModelArchive, Tovin3ProgramBankConversion)
{
    CTovin3 tovin(ArchiveCaps(38, 254));
    tovin.SetContentVersion(5);
    // Without a Program folder the rename fails.
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 2);
    EXPECT_TRUE(tovin.GetLastError().StartsWith("Backup_ConvertProgramBanks: Failed to rename directory: "));

    // p1 is at 1 * 50 + 10 = 60, which is bank 2 (folder "Bank C"), location 10. p0 is at 3 and
    // stays in bank 0.
    Header(m_dir / "Program" / "Bank B" / "p1.vt3f", 1, 10);
    Header(m_dir / "Program" / "Bank A" / "p0.vt3f", 0, 3);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 0);
    const fs::path moved = m_dir / "Program" / "Bank C" / "p1.vt3f";
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_EQ(ReadHeader(moved), std::make_pair(2, 10));
    EXPECT_TRUE(fs::exists(m_dir / "Program" / "Bank A" / "p0.vt3f"));
    // Programs are copied out of a folder renamed to "Program_X", which has to be gone after a
    // successful run.
    EXPECT_FALSE(fs::exists(m_dir / "Program_X"));

    // Towards content version 4: linear 99 lands in bank B at 49.
    fs::remove_all(m_dir / "Program");
    // The other direction: 3 * 25 + 24 = 99, and 99 split by 50 gives bank 1, location 49.
    Header(m_dir / "Program" / "Bank D" / "q.vt3f", 3, 24);
    tovin.SetContentVersion(4);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 5), 0);
    const fs::path back = m_dir / "Program" / "Bank B" / "q.vt3f";
    EXPECT_EQ(ReadHeader(back), std::make_pair(1, 49));

    // A program beyond the last bank fails with its path.
    fs::remove_all(m_dir / "Program");
    const fs::path far = m_dir / "Program" / "Bank I" / "r.vt3f";
    // 8 * 50 + 49 = 449 would need bank 17 at 25 per bank.
    Header(far, 8, 49);
    tovin.SetContentVersion(5);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 2);
    EXPECT_EQ(tovin.GetLastError(),
              "Backup_ConvertProgramBanks: Failed to translate file meta data for " + W(m_dir / "Program_X" / "Bank I" / "r.vt3f"));

    // The failed run reported its file under "Program_X", so both folders are cleared before the
    // next case is set up.
    fs::remove_all(m_dir / "Program_X");
    fs::remove_all(m_dir / "Program");
    Touch(m_dir / "Program" / "Bank A" / "nometa.vt3f");
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 2);
    EXPECT_EQ(tovin.GetLastError(), "Backup_ConvertProgramBanks: Failed to get file meta data for " +
                                        W(m_dir / "Program_X" / "Bank A" / "nometa.vt3f"));

    // Two programs that land on one name in one bank: the copy never overwrites.
    fs::remove_all(m_dir / "Program_X");
    fs::remove_all(m_dir / "Program");
    // The header decides the target, not the folder. Linear 0 and 1 both belong to bank 0, so the
    // second file also goes to "Bank A", where the name is taken.
    Header(m_dir / "Program" / "Bank A" / "same.vt3f", 0, 0);
    Header(m_dir / "Program" / "Bank B" / "same.vt3f", 0, 1);
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 2);
    EXPECT_EQ(tovin.GetLastError(),
              "Backup_ConvertProgramBanks: Unable to copy file " + W(m_dir / "Program" / "Bank A" / "same.vt3f") +
                  ": cannot write " + W(m_dir / "Program" / "Bank A" / "same.vt3f") + ": File exists");

    fs::remove_all(m_dir / "Program_X");
    fs::remove_all(m_dir / "Program");
    Header(m_dir / "Program" / "Bank A" / "s.vt3f", 0, 0);
    m_files.m_failSetLocation = true;
    EXPECT_EQ(tovin.CheckBackupContentVersion(false, Folder(), 4), 2);
    // The path named is the new one, because the header is updated on the copy after it was
    // written.
    EXPECT_EQ(tovin.GetLastError(), "Backup_ConvertProgramBanks: Unable to update meta data for file " +
                                        W(m_dir / "Program" / "Bank A" / "s.vt3f"));
}
