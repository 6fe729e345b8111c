/*
 * Checks that the label control fits into the toolkit: creation by class name, the subclass
 * attribute of an XRC layout, fonts and background erasing. The first two depend on the class
 * being registered in the wxWidgets run-time class information under the exact name CStaticText.
 * The fixture gives each test its own frame and destroys it afterwards, together with the controls
 * created in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "kivo/widget/ui/StaticText.h"

using Kivo::Widget::CStaticText;

namespace {
class StaticText : public ::testing::Test {
protected:
    ~StaticText() override { m_frame->Destroy(); }
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("test"));
};
}  // namespace

TEST_F(StaticText, CreatableByClassName)
{
    // Only default-constructed, with no parent to own it, so the unique_ptr has to delete it.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject(wxS("CStaticText")));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(wxDynamicCast(object.get(), CStaticText), nullptr);
    EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxStaticText)));
    EXPECT_EQ(wxString(object->GetClassInfo()->GetClassName()), "CStaticText");
}

TEST_F(StaticText, CreatedAsTheSubclassOfALayoutLabel)
{
    wxXmlResource resource;
    resource.InitAllHandlers();
    // On the heap because wxXmlResource takes ownership of a document passed to LoadDocument.
    auto* doc = new wxXmlDocument;
    wxStringInputStream xml(wxS("<?xml version=\"1.0\"?><resource>"
                                "<object class=\"wxPanel\" name=\"pnl\">"
                                "<object class=\"wxStaticText\" name=\"label\" subclass=\"CStaticText\">"
                                "<label>Level</label></object></object></resource>"));
    ASSERT_TRUE(doc->Load(xml));
    ASSERT_TRUE(resource.LoadDocument(doc, wxS("layout.xrc")));
    wxPanel* panel = resource.LoadPanel(m_frame, wxS("pnl"));
    ASSERT_NE(panel, nullptr);
    auto* label = wxDynamicCast(panel->FindWindow(wxS("label")), CStaticText);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetLabel(), "Level");
}

TEST_F(StaticText, NameFontsAndErase)
{
    auto* text = new CStaticText(m_frame, wxID_ANY, wxS("Gain"));
    EXPECT_EQ(text->GetName(), "staticText");
    text->SetBold(true);
    EXPECT_EQ(text->GetFont().GetNumericWeight(), 700);
    text->SetBold(false);
    EXPECT_EQ(text->GetFont().GetNumericWeight(), 400);

    wxFont font = text->GetFont();
    font.SetPointSize(10);
    text->SetFont(font);
    text->EnlargeFont(-2);
    EXPECT_EQ(text->GetFont().GetPointSize(), 8);
    // Each step counts from the current size, not the first one: 10 - 2 = 8, then 8 + 3 = 11.
    text->EnlargeFont(3);
    EXPECT_EQ(text->GetFont().GetPointSize(), 11);

    wxEraseEvent erase(text->GetId());
    erase.SetEventObject(text);
    EXPECT_TRUE(text->ProcessWindowEvent(erase));
    // Handled and not skipped means that the event ends at the control and no default erasing
    // follows.
    EXPECT_FALSE(erase.GetSkipped());
}
