// The bundle content: kinds by order, repeated dependencies, the three listings (cycles
// included), and the upload side's location operations.

#include <gtest/gtest.h>

#include "kivo/filemanager/feature/BundleContent.h"
#include "kivo/filemanager/feature/BundleSpace.h"
#include "tests/kivo/filemanager/feature/FeatureTestUtil.h"

namespace {

using Kivo::FileManager::Feature::CBundleContent;
using Kivo::FileManager::Feature::CBundleMeta;
using Kivo::FileManager::Feature::SBundleEntry;
using Kivo::FileManager::Feature::SFileLocation;

using TFiles = std::vector<CBundleMeta::SFile>;

using FeatureTest::File;

// Joins the names with single blanks, so one string comparison checks which entries were listed,
// their order and their repeats. An empty listing gives "". The names compared this way hold no
// blank themselves: "Samp Lib/a" would read like two entries.
std::string Names(const std::vector<SBundleEntry*>& entries)
{
    std::string out;
    for (const SBundleEntry* e : entries) {
        if (!out.empty())
            out += ' ';
        out += e->GetName().utf8_string();
    }
    return out;
}

// The vector goes in with a null pointer in it. Were GetEntries to append instead of clearing
// first, Names would dereference that null, so the listings below also depend on the output being
// replaced.
std::string List(const CBundleContent& content, CBundleContent::EList selection)
{
    std::vector<SBundleEntry*> out{nullptr};  // emptied first
    content.GetEntries(selection, out);
    return Names(out);
}

// A name that is not in the content reads as Unset, so an expectation of another kind also proves
// that the entry exists.
SBundleEntry::EKind KindOf(const CBundleContent& content, const char* name)
{
    const SBundleEntry* entry = content.FindByName(name);
    return entry ? entry->GetKind() : SBundleEntry::Unset;
}

TEST(BundleContent, KindsDependOnTheOrderOfTheFiles)
{
    struct SCase {
        const char* name;
        TFiles files;
        SBundleEntry::EKind a, b;
    };
    // In the first case B enters the content as A's dependency and its own file then raises it to
    // ListedDependency. In the second B is a ListedFile by the time A names it, and being needed
    // does not change that.
    const SCase cases[] = {
        {"A needs B, then B", {File("P/A", {"S/B"}), File("S/B")}, SBundleEntry::ListedFile,
         SBundleEntry::ListedDependency},
        {"B, then A needs B", {File("S/B"), File("P/A", {"S/B"})}, SBundleEntry::ListedFile, SBundleEntry::ListedFile},
        {"A needs B only", {File("P/A", {"S/B"})}, SBundleEntry::ListedFile, SBundleEntry::Dependency},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBundleContent content(c.files, wxS("/tmp/bundle"));
        EXPECT_EQ(c.a, KindOf(content, "P/A"));
        EXPECT_EQ(c.b, KindOf(content, "S/B"));
        // A name met both as a file and as a dependency shares one entry: two file records with
        // three mentions of names still give a count of 2.
        EXPECT_EQ(2u, content.GetCount());
    }
}

TEST(BundleContent, RepeatedDependenciesStayUnlessTheFileIsListedAndNeeded)
{
    // A lists C twice and is nobody's dependency: both stay.
    CBundleContent alone({File("P/A", {"S/C", "S/C"})}, wxS("/b"));
    EXPECT_EQ(2u, alone.FindByName("P/A")->GetDependencies().size());
    // B lists C twice, and B is a dependency of A and listed itself: reduced to one.
    CBundleContent nested({File("P/A", {"P/B"}), File("P/B", {"S/C", "S/C", "S/D"})}, wxS("/b"));
    const SBundleEntry* b = nested.FindByName("P/B");
    // ASSERT rather than EXPECT, as the next two lines index the vector. The reduction keeps the
    // order of first mention: C, C, D becomes C, D.
    ASSERT_EQ(2u, b->GetDependencies().size());
    EXPECT_EQ(wxS("S/C"), b->GetDependencies()[0]->GetName());
    EXPECT_EQ(wxS("S/D"), b->GetDependencies()[1]->GetName());
}

TEST(BundleContent, ListingsFollowListedEntriesOnly)
{
    // A -> B -> C with B listed after A.
    CBundleContent listed({File("P/A", {"P/B"}), File("P/B", {"S/C"})}, wxS("/b"));
    EXPECT_EQ(SBundleEntry::ListedDependency, KindOf(listed, "P/B"));
    EXPECT_EQ(SBundleEntry::Dependency, KindOf(listed, "S/C"));
    // A comes first, then its dependency B, and since B is listed itself the walk goes on to C.
    EXPECT_EQ("P/A P/B S/C", List(listed, CBundleContent::FilesWithDependencies));
    // Here a dependency's own dependencies come before it, so C precedes B. A is nobody's
    // dependency and is left out.
    EXPECT_EQ("S/C P/B", List(listed, CBundleContent::DependenciesOnly));
    EXPECT_EQ("P/A", List(listed, CBundleContent::FilesOnly));
    EXPECT_EQ("P/A P/B S/C", List(listed, CBundleContent::AllEntries));
    // The number 7 in place of a named selection gives the same listing as AllEntries.
    EXPECT_EQ("P/A P/B S/C", List(listed, CBundleContent::EList(7)));

    // With B a plain dependency, C is reached by neither listing.
    CBundleContent plain({File("P/A", {"P/B"})}, wxS("/b"));
    // The link from B to C is made by hand, behind the constructor's back, so B keeps the kind
    // Dependency although it now has a dependency of its own. C is in the content, yet the walk
    // stops at B.
    plain.FindByName("P/B")->GetDependencies().push_back(plain.FindOrAddByName("S/C"));
    EXPECT_EQ("P/A P/B", List(plain, CBundleContent::FilesWithDependencies));
    EXPECT_EQ("P/B", List(plain, CBundleContent::DependenciesOnly));

    // A shared entry is listed once per path that reaches it.
    CBundleContent shared({File("P/A", {"S/C"}), File("P/D", {"S/C"})}, wxS("/b"));
    // S/C is one entry in the content but is reached through both A and D, so a caller that adds
    // up sizes or copies files from a listing has to expect repeats.
    EXPECT_EQ("P/A S/C P/D S/C", List(shared, CBundleContent::FilesWithDependencies));
    EXPECT_EQ("S/C S/C", List(shared, CBundleContent::DependenciesOnly));
}

TEST(BundleContent, DependencyCyclesEnd)
{
    struct SCase {
        const char* name;
        TFiles files;
    };
    const SCase cases[] = {
        {"A -> B -> A", {File("P/A", {"P/B"}), File("P/B", {"P/A"})}},
        {"A -> A", {File("P/A", {"P/A"})}},
        {"A -> B -> C -> B", {File("P/A", {"P/B"}), File("P/B", {"P/C"}), File("P/C", {"P/B"})}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBundleContent content(c.files, wxS("/b"));
        // A walk without an end condition would hang here or exhaust memory rather than fail an
        // expectation; getting past GetEntries is the main point of the loop.
        for (auto selection : {CBundleContent::FilesWithDependencies, CBundleContent::DependenciesOnly,
                               CBundleContent::FilesOnly}) {
            std::vector<SBundleEntry*> out;
            content.GetEntries(selection, out);
            // The limit is loose on purpose of not fixing the exact listing: for A -> B -> A with
            // two entries it allows 6, while the listing checked below has 3.
            EXPECT_LE(out.size(), 3 * content.GetCount());
        }
    }
    CBundleContent ab({File("P/A", {"P/B"}), File("P/B", {"P/A"})}, wxS("/b"));
    // A shows up a second time as B's dependency, and the walk goes no further from there. A
    // listing may thus name the file it started from twice.
    EXPECT_EQ("P/A P/B P/A", List(ab, CBundleContent::FilesWithDependencies));
}

TEST(BundleContent, LocationsDependenciesAndRemoval)
{
    const SFileLocation a{2, 0, 1}, b{2, 0, 2}, c{1, 3, 4}, d{1, 3, 5};
    CBundleContent content(std::vector<SFileLocation>{a, b}, wxS("/tmp/up"));
    // Entries built from locations start as ListedFile, just as those built from file records do.
    EXPECT_EQ(SBundleEntry::ListedFile, content.FindByLocation(a)->GetKind());

    // b is a ListedFile up to this call. Being named as a dependency turns it into a plain
    // Dependency, unlike in the constructor, where a file listed first keeps its kind. With false
    // as the last argument the repeated c is also dropped.
    content.AddDependencies(a, {c, c, b}, false);
    const SBundleEntry* entryA = content.FindByLocation(a);
    ASSERT_EQ(2u, entryA->GetDependencies().size());  // c once, b
    EXPECT_EQ(SBundleEntry::Dependency, content.FindByLocation(c)->GetKind());
    EXPECT_EQ(SBundleEntry::Dependency, content.FindByLocation(b)->GetKind());  // even a ListedFile

    // With true as the last argument the owner b goes from Dependency to ListedDependency, and the
    // repeated d is kept twice.
    content.AddDependencies(b, {d, d}, true);
    EXPECT_EQ(SBundleEntry::ListedDependency, content.FindByLocation(b)->GetKind());
    EXPECT_EQ(2u, content.FindByLocation(b)->GetDependencies().size());
    content.AddDependencies(SFileLocation{9, 9, 9}, {d}, false);  // no such entry: nothing
    // The entries are a, b, c and d. The call for the unknown location added neither an owner nor
    // a second d.
    EXPECT_EQ(4u, content.GetCount());

    // SetNameAt takes a full path and stores what follows the content's folder: "/tmp/up/Samp
    // Lib/c.vsmp4" under "/tmp/up" becomes "Samp Lib/c.vsmp4". FindByPath accepts the full path
    // again.
    content.SetNameAt(c, wxS("/tmp/up/Samp Lib/c.vsmp4"));
    EXPECT_EQ(wxS("Samp Lib/c.vsmp4"), content.FindByLocation(c)->GetName());
    EXPECT_EQ(content.FindByLocation(c), content.FindByPath(wxS("/tmp/up/Samp Lib/c.vsmp4")));
    // The location 7, 7, 7 belongs to no entry and is passed over without an effect on c.
    content.MarkPresent({c, SFileLocation{7, 7, 7}});
    EXPECT_TRUE(content.FindByLocation(c)->IsPresent());
    EXPECT_FALSE(content.FindByLocation(d)->IsPresent());

    // Only a ListedFile is removed: b is a ListedDependency now.
    content.RemoveFile(b);
    EXPECT_NE(nullptr, content.FindByLocation(b));
    content.RemoveFile(a);
    EXPECT_EQ(nullptr, content.FindByLocation(a));
    // Removing a leaves b, c and d: the dependencies of a removed file stay in the content.
    EXPECT_EQ(3u, content.GetCount());
}

TEST(BundleContent, RemoveFileTakesOnlyTheFirstListedFileAtTheLocation)
{
    const SFileLocation a{2, 0, 1};
    CBundleContent content(std::vector<SFileLocation>{a}, wxS("/b"));
    // The second entry gets the same location and, on the next line, the kind ListedFile, so that
    // neither can be the reason why it survives the removal. What decides is its later place in
    // the list.
    content.FindOrAddByName(wxS("P/second"))->SetLocation(a);
    content.FindByName(wxS("P/second"))->SetKind(SBundleEntry::ListedFile);
    content.RemoveFile(a);
    ASSERT_EQ(1u, content.GetCount());
    EXPECT_EQ(wxS("P/second"), (*content.Begin())->GetName());
}

// Look-ups follow names and locations changed through the entries themselves, find the
// first entry in list order when several share a key, and forget removed entries.
TEST(BundleContent, LookUpsFollowChangesMadeThroughTheEntries)
{
    const SFileLocation a{2, 0, 1}, b{2, 0, 2}, moved{2, 5, 5};
    CBundleContent content(TFiles{File("P/one.p", {"S/x.s"}), File("P/two.p", {"S/y.s"})}, wxS("/b"));
    SBundleEntry* one = content.FindByName(wxS("P/one.p"));
    SBundleEntry* two = content.FindByName(wxS("P/two.p"));
    ASSERT_TRUE(one && two);

    one->SetName(wxS("P/renamed.p"));
    EXPECT_EQ(nullptr, content.FindByName(wxS("P/one.p")));
    EXPECT_EQ(one, content.FindByName(wxS("P/renamed.p")));
    // The same name twice: the earlier entry is found, the later once the earlier moves on.
    two->SetName(wxS("P/renamed.p"));
    EXPECT_EQ(one, content.FindByName(wxS("P/renamed.p")));
    // Once the first entry gives the shared name up, the look-up has to fall back to the second.
    // An index that remembered a single entry per name would lose it here.
    one->SetName(wxS("P/one.p"));
    EXPECT_EQ(two, content.FindByName(wxS("P/renamed.p")));
    EXPECT_EQ(one, content.FindOrAddByName(wxS("P/one.p")));
    EXPECT_EQ(4u, content.GetCount());

    // The later entry gets the location first, so the expectation below tells list order apart
    // from the order in which the locations were set.
    two->SetLocation(b);
    one->SetLocation(b);
    EXPECT_EQ(one, content.FindByLocation(b));  // first in the list
    one->SetLocation(moved);
    EXPECT_EQ(two, content.FindByLocation(b));
    // The entry is addressed by its new location, which shows that SetNameAt goes through the same
    // up-to-date look-up and that the name index follows a change made this way.
    content.SetNameAt(moved, wxS("/b/P/at-moved.p"));
    EXPECT_EQ(one, content.FindByName(wxS("P/at-moved.p")));
    // A location given twice does no harm, and one that no entry has (a) is ignored.
    content.MarkPresent({moved, moved, a});
    EXPECT_TRUE(one->IsPresent());
    EXPECT_FALSE(two->IsPresent());

    // A copy belongs to no content: changing it changes no look-up.
    SBundleEntry copy = *two;
    copy.SetName(wxS("P/copy.p"));
    copy.SetLocation(a);
    EXPECT_EQ(nullptr, content.FindByName(wxS("P/copy.p")));
    EXPECT_EQ(nullptr, content.FindByLocation(a));
    EXPECT_EQ(two, content.FindByName(wxS("P/renamed.p")));

    // Removed entries are no longer found.
    two->SetKind(SBundleEntry::ListedFile);
    content.RemoveFile(b);
    EXPECT_EQ(nullptr, content.FindByLocation(b));
    EXPECT_EQ(nullptr, content.FindByName(wxS("P/renamed.p")));
    // An emptied content stays usable: the name is unknown at first, and adding it again gives a
    // count of 1.
    content.Clear();
    EXPECT_EQ(nullptr, content.FindByName(wxS("S/x.s")));
    EXPECT_NE(nullptr, content.FindOrAddByName(wxS("S/x.s")));
    EXPECT_EQ(1u, content.GetCount());
}

TEST(BundlePartitions, EntryPartitionNameIsTheFirstFolder)
{
    using Kivo::FileManager::Feature::GetEntryPartitionName;
    // The partition name is the part before the first slash, so deeper folders play no role:
    // "Prog/sub/x.vt4p" gives "Prog". A name without a folder gives the empty string, not an
    // error.
    EXPECT_EQ(wxS("Samp Lib"), GetEntryPartitionName(wxS("Samp Lib/x.vsmp4")));
    EXPECT_EQ(wxS("Prog"), GetEntryPartitionName(wxS("Prog/sub/x.vt4p")));
    EXPECT_EQ(wxString(), GetEntryPartitionName(wxS("x.vt4p")));
}

}  // namespace
