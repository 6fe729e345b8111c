// The bank list of a one-bank partition filled from a sound library whose index comes
// from a local server: the library's categories become the rows.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/frame.h>

#include "kivo/app/Services.h"
#include "kivo/filemanager/view/ui/BankListCtrl.h"
#include "tests/support/LibraryFixture.h"
#include "tests/support/LocalHttpServer.h"

using namespace Kivo::FileManager::View;
using Kivo::SoundLibrary::CSoundLibrary;

namespace {

// Six sample banks (categories 1 to 6 of group 0, the last one of group 2) and one piano bank.
std::string LibraryIndex()
{
    std::string banks;
    const char* names[] = {"Strings", "Brass", "Choir", "Pads", "Keys", "Drums"};
    for (int i = 0; i < 6; ++i) {
        banks += "<bank name=\"";
        banks += names[i];
        // The attribute holds category and group, so the banks run from "1,0" to "5,0" and end
        // with "6,2".
        banks += "\" category=\"" + std::to_string(i + 1) + (i == 5 ? ",2" : ",0") + "\"><instrument name=\"I";
        banks += std::to_string(i) + "\"><item version=\"5.0\"><file url=\"https://lib.test/s" + std::to_string(i) +
                 ".vsmp\" size_kb=\"1\"/></item></instrument></bank>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ostrel datetime=\"2024-05-17 12:00\"><sound_libraries>"
           "<lib name=\"Samples\" type=\"sample\">" +
           banks +
           "</lib><lib name=\"Pianos\" type=\"piano\"><bank name=\"Grand\" category=\"1,2\"/></lib>"
           "</sound_libraries></ostrel>";
}

// Partitions built here differ only in their name, so a difference in the rows of two of them
// comes from that name.
Kivo::FileManager::SPartitionInfo OneBank(const wxString& name)
{
    Kivo::FileManager::SPartitionInfo info;
    info.m_index = 1;
    info.m_name = name;
    info.m_bankCount = 1;
    info.m_banks[0].SetLocationCount(64);
    info.m_banks[0].SetLabel("Main");
    return info;
}

class BankListLibrary : public VaskTest::CLibraryTest {
protected:
    void SetUp() override
    {
        // The route has to exist before UpdateIndex asks for it, and the index has to be loaded
        // before the list is filled from it.
        m_server.SetRoute("/ostrel_sound_libraries.xml", VaskTest::Answer(200, LibraryIndex()));
        m_engine = MakeEngine(m_server.Url("/"));
        ASSERT_TRUE(m_engine->UpdateIndex(true));
        // Installs the engine as the CSoundLibrary service for as long as this object lives; the
        // list is not handed the engine directly.
        m_install = std::make_unique<Kivo::TScopedService<CSoundLibrary>>(*m_engine);
        SetLibraryBanksSource({});
        m_frame = new wxFrame(nullptr, wxID_ANY, "bank list", wxDefaultPosition, wxSize(400, 400));
        m_list = new CBankListCtrl(m_frame);
    }
    void TearDown() override
    {
        // Deleting the frame also deletes its child list. The service goes next, while the engine
        // it refers to still exists, and the engine last.
        delete m_frame;
        m_install.reset();
        m_engine.reset();
    }
    wxString Title() const
    {
        wxListItem column;
        // GetColumn fills in only what the mask asks for; without the text bit the title would
        // come back empty.
        column.SetMask(wxLIST_MASK_TEXT);
        m_list->GetColumn(0, column);
        return column.GetText();
    }

    VaskTest::CLocalHttpServer m_server;
    std::unique_ptr<CSoundLibrary> m_engine;
    std::unique_ptr<Kivo::TScopedService<CSoundLibrary>> m_install;
    Kivo::Protocol::FileTransfer::CFileMap m_files;
    wxFrame* m_frame = nullptr;
    CBankListCtrl* m_list = nullptr;
};

TEST_F(BankListLibrary, OneBankShowsTheLibrarysCategories)
{
    const auto requests = m_server.Requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/ostrel_sound_libraries.xml"), requests.end());
    m_list->Fill(OneBank("Samp Lib"), m_files, -1);
    // Six sample banks and a closing row with key -1; the piano bank is not among them.
    ASSERT_EQ(m_list->GetItemCount(), 7);
    EXPECT_EQ(Title(), "Category");
    EXPECT_EQ(m_list->GetItemText(0), "Strings");
    EXPECT_EQ(m_list->GetItemText(5), "Drums");
    // A key holds the group in the upper 16 bits and the category in the lower ones: "6,2" gives 2
    // * 65536 + 6 = 0x00020006, while group 0 leaves the plain category number.
    EXPECT_EQ(m_list->GetRowKeys(), (std::vector<int32_t>{1, 2, 3, 4, 5, 0x00020006, -1}));

    // A partition the library has no banks for shows its own bank and "All".
    m_list->Destroy();
    // The frame owns the replacement too, so TearDown needs no extra step. A new control starts
    // without the columns and rows of the first fill.
    m_list = new CBankListCtrl(m_frame);
    m_list->Fill(OneBank("Backup"), m_files, -1);
    ASSERT_EQ(m_list->GetItemCount(), 2);
    EXPECT_EQ(Title(), "Bank");
    EXPECT_EQ(m_list->GetItemText(1), "All");
}

}  // namespace
