/*
 * Builds a file list's context menu for a given selection and compares it, line by line, with the
 * expected texts, ids and enabled states. View settings, options and files go into the list model
 * through Fill, so a test sets them first. BuildContextMenu then reads the model, the fake owner,
 * the selected row numbers and the extra input, and Lines turns the result into strings that stay
 * readable when a comparison fails.
 */
#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "kivo/filemanager/view/logic/ContextMenuModel.h"
#include "kivo/product/Partition.h"

using namespace ListTest;

namespace {

// One line per entry: "id label +|-", "---" for a separator, "> title" before a sub-menu's entries.
std::vector<std::string> Lines(const std::vector<SMenuItem>& menu)
{
    std::vector<std::string> out;
    for (const SMenuItem& m : menu) {
        if (m.separator) {
            out.push_back("---");
        } else if (m.isSubMenu) {
            out.push_back("> " + m.label.ToStdString());
            // A sub-menu without entries leaves its title alone, as "> Relink Drum" does below.
            for (const SMenuItem& s : m.sub)
                out.push_back("  " + std::to_string(s.id) + " " + s.label.ToStdString() + (s.enabled ? " +" : " -"));
        } else {
            out.push_back(std::to_string(m.id) + " " + m.label.ToStdString() + (m.enabled ? " +" : " -"));
        }
    }
    return out;
}

class ContextMenuTest : public ::testing::Test {
protected:
    // Runs even when a failed assertion ends a test early, so the files put into the map are still
    // deleted.
    ~ContextMenuTest() override { files.DeleteAll(); }
    void Fill()
    {
        list.SetView(view);
        list.SetOptions(options);
        list.SetFiles(files, true, false);
    }

    // Declared before the list, which is given its address: the owner is constructed first and
    // destroyed last.
    CFakeOwner owner;
    SViewSettings view;
    SListOptions options;
    CFileListModel list{&owner};
    CFileMap files;
    SContextMenuInput input;
};

TEST_F(ContextMenuTest, EntriesByModeAndSelection)
{
    CFile queued = MakeFile("loading", 0, 1);
    queued.SetTransferFlag(3);
    Put(files, MakeFile("file", 0, 0));
    Put(files, queued);
    options.banks = {{0, 4}};
    options.canDelete = true;
    options.canRename = true;
    view.SetFlag(SViewSettings::kSelectInInstrument, true);
    view.SetExtra(SViewSettings::kDuplicate, true);
    owner.dependencies["file"] = 1;
    Fill();

    // Bank 0 has four locations and two files, so rows 0 and 1 hold "file" and "loading" while
    // rows 2 and 3 are empty. An empty selection gives the same menu as empty slots: the entries
    // stay but are disabled, except Download.
    struct SCase {
        const char* what;
        bool queueMode;
        std::vector<size_t> selected;
        std::vector<std::string> lines;
    } const cases[] = {
        {"queue mode with a downloading row", true, {1}, {"20027 Delete From Download Queue -"}},
        {"queue mode without flags offers Delete", true, {0}, {"20021 Delete +"}},
        {"only empty slots", false, {2, 3},
         {"20024 Select In Instrument -", "---", "20020 Upload... -", "20023 Download... +", "20033 Restore -", "---",
          "20022 Rename... -", "20032 Duplicate -", "---", "20021 Delete -"}},
        {"a file", false, {0},
         {"20024 Select In Instrument +", "---", "20020 Upload... +", "20023 Download... -", "20033 Restore +", "---",
          "20022 Rename... +", "20032 Duplicate +", "---", "20021 Delete +"}},
        {"nothing selected", false, {},
         {"20024 Select In Instrument -", "---", "20020 Upload... -", "20023 Download... +", "20033 Restore -", "---",
          "20022 Rename... -", "20032 Duplicate -", "---", "20021 Delete -"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One model serves the cases in turn, so the mode is set for each of them and goes back to
        // false after the two queue cases.
        list.SetDownloadQueueMode(c.queueMode);
        EXPECT_EQ(Lines(BuildContextMenu(list, &owner, c.selected, input)), c.lines);
    }
}

TEST_F(ContextMenuTest, SubstituteAndRelinkWithUsers)
{
    view.SetFlag(SViewSettings::kUsedByOthers, true);
    // The user count separates the two files: "file" can be relinked, while "lonely" keeps the
    // entry disabled.
    owner.users["file"] = 3;
    Put(files, MakeFile("file", 0, 0));
    Put(files, MakeFile("lonely", 0, 1));
    options.banks = {{0, 2}};
    Fill();
    input.relinkPlural = "programs";
    input.relinkNoun = "sample";
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {0}, input)),
              (std::vector<std::string>{"20020 Upload... +", "20023 Download... -", "20033 Restore -", "---",
                                        "20028 Substitute... +", "20029 Relink programs using this sample... +"}));
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {1}, input)).back(), "20029 Relink programs using this sample... -");
    // Index 4 is the entry after the separator; it is disabled for two files.
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {0, 1}, input))[4], "20028 Substitute... -");
}

TEST_F(ContextMenuTest, RelinkSubMenus)
{
    view.SetFlag(SViewSettings::kDependencyTexts, true);
    // With this off, Upload To Bundle stands in the place of the Upload and Download entries.
    view.SetExtra(SViewSettings::kUploadDownload, false);
    options.canRename = true;
    Put(files, MakeFile("prog", 0, 0));
    Put(files, MakeFile("prog2", 0, 1));
    options.banks = {{0, 2}};
    Fill();

    // Entries 0 and 2 belong to "Sample", entry 1 to "Piano" and none to "Drum". A menu id is
    // 25000 plus the entry's index, so entry 2 gets 25002.
    Kivo::Product::SDependencyInfo info;
    info.m_names.Add("Sample");
    info.m_names.Add("Piano");
    info.m_names.Add("Drum");
    info.m_count = 3;
    info.m_entries[0].m_nameIndex = 0;
    info.m_entries[1].m_nameIndex = 1;
    info.m_entries[2].m_nameIndex = 0;
    input.dependencies = &info;
    input.dependencyText = [](int32_t p) -> std::optional<wxString> {
        if (p >= 1)
            return std::nullopt;
        return wxString::Format("dep%d", p);
    };
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {0}, input)),
              (std::vector<std::string>{"20031 Upload To Bundle... +", "20033 Restore -", "---", "> Relink Sample",
                                        "  25000 dep0 +", "> Relink Piano", "  25001 No dep +", "> Relink Drum",
                                        "20022 Rename... +"}));

    // The input holds a pointer to info, so these changes reach the next menu without setting it
    // again. With labels, "Sample" lists a line for A (entry 0) and one for B (entry 2), where
    // before it showed entry 0 alone.
    info.m_hasLabels = true;
    info.m_labels.Add("A");
    info.m_labels.Add("B");
    info.m_entries[0].m_labelIndex = 0;
    info.m_entries[1].m_labelIndex = 0;
    info.m_entries[2].m_labelIndex = 1;
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {0, 1}, input)),
              (std::vector<std::string>{"20031 Upload To Bundle... +", "20033 Restore -", "---", "> Relink Sample",
                                        "  25000 A:  (For entire selection) +", "  25002 B:  (For entire selection) +",
                                        "> Relink Piano", "  25001 A:  (For entire selection) +", "> Relink Drum",
                                        "20022 Rename... +"}));
    // No file selected: no sub-menus, the separator comes with Rename.
    EXPECT_EQ(Lines(BuildContextMenu(list, &owner, {}, input)),
              (std::vector<std::string>{"20031 Upload To Bundle... -", "20033 Restore -", "---", "20022 Rename... -"}));
}

}  // namespace
