/*
 * Picks the device list the port manager talks to: the installed factory's view, or a list that
 * ignores every call.
 */
#include "kivo/protocolmanager/ProbeDialog.h"

#include "kivo/app/Services.h"

namespace Kivo::ProtocolManager {

namespace {

class CSilentProbeList : public IProbeListView {
public:
    void SetListener(IProbeDialog*) override {}
    void AddRow(const SProbeRow&) override {}
    void ClearRows() override {}
    void ShowListModal() override {}
    void HideList() override {}
    bool IsListShown() const override { return false; }
};

}  // namespace

std::unique_ptr<IProbeListView> CreateProbeListView(const wxString& title)
{
    if (IProbeListViewFactory* factory = TService<IProbeListViewFactory>::Get())
        if (auto view = factory->CreateProbeListView(title))
            return view;
    return std::make_unique<CSilentProbeList>();
}

}  // namespace Kivo::ProtocolManager
