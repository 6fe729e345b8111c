/*
 * Asks whether files in an unsupported format should be converted before download, and offers a
 * checkbox for upgrading samples. The short constructor fills in the application's top window and
 * the current model's name and delegates to the full one, which builds the question and the
 * controls. The caller learns the answer from the dialog's result and from IsUpgradeChecked.
 */
#include "programs/convert/dialogs/PreConvertDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"

namespace Programs::programConverter {

namespace {

wxString CurrentModelName()
{
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    // Without a current product the name is empty, and the question then starts with " does not
    // support".
    return product ? product->GetName() : wxString();
}

wxWindow* TopWindow()
{
    // Null before the application object exists; the dialog then has no parent given.
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

wxString CPreConvertDialog::MakeQuestion(const wxString& modelName, const wxString& extension,
                                         const Kivo::FileManager::CLocalFileCollection& files, bool bundles)
{
    wxString text = modelName;
    text += wxS(" does not support ");
    text += bundles ? wxS("bundles") : wxS("programs");
    text += wxS(" in .");
    text += extension;
    text += wxS(" format.\n\n");
    // Exactly one file is named in the question; any other count, zero included, is shown as a
    // number.
    if (files.Size() == 1) {
        text += wxS("Do you want to convert \"");
        text += files.At(0)->GetName();
        text += wxS("\"");
    } else {
        // The cast matches the argument to %d, which expects an int.
        text += wxString::Format(wxS("Do you want to convert these %d programs"), int(files.Size()));
    }
    text += wxS(" to the supported format before download?");
    return text;
}

CPreConvertDialog::CPreConvertDialog(const wxString& extension, const Kivo::FileManager::CLocalFileCollection& files,
                                     bool bundles)
    : CPreConvertDialog(TopWindow(), CurrentModelName(), extension, files, bundles)
{
}

CPreConvertDialog::CPreConvertDialog(wxWindow* parent, const wxString& modelName, const wxString& extension,
                                     const Kivo::FileManager::CLocalFileCollection& files, bool bundles)
    : wxDialog(parent, wxID_ANY, wxS("Program Converter"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // Nothing here is deleted by hand: the dialog owns its child controls, and it owns the sizers
    // once SetSizerAndFit has taken the outer one.
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, MakeQuestion(modelName, extension, files, bundles)), 0,
                wxALL, 10);
    m_upgrade = new wxCheckBox(this, wxID_ANY, wxS("Upgrade samples to newest version"));
    m_upgrade->SetValue(true);
    column->Add(m_upgrade, 0, wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids let wxDialog close itself with wxID_OK or wxID_CANCEL, so no handlers are
    // needed.
    buttons->Add(new wxButton(this, wxID_OK, wxS("OK")), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, wxS("Cancel")), 0, wxALL, 5);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    // Sized by its layout, never larger than the question needs.
    SetSizerAndFit(column);
    Raise();
}

bool CPreConvertDialog::IsUpgradeChecked() const
{
    // Reads the live control, so it must be called while the dialog still exists.
    return m_upgrade->GetValue();
}

}  // namespace Programs::programConverter
