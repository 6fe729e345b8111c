// "vask-tool about [--sim]": the program's About text. With --sim the protocol manager is
// made over the simulated USB bus and its model lists fill the product blocks; without it
// the text has the headings only. Texts measure with a fixed width per character.
#include <cstdio>
#include <memory>
#include <string>

#include "kivo/app/Services.h"
#include "kivo/protocolmanager/Callback.h"
#include "kivo/protocolmanager/ManagerSetup.h"
#include "kivo/protocolmanager/TextMeasurer.h"
#include "src/framework/AppIdentity.h"
#include "src/main/logic/ProjectCommands.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-tool/Command.h"

namespace {

// Seven pixels a character: the program's GUI font is not at hand here.
class CFixedWidthMeasurer : public Kivo::ProtocolManager::ITextMeasurer {
public:
    int GetTextWidth(const wxString& text) override { return static_cast<int>(text.length()) * 7; }
};

class CSilentCallback : public Kivo::ProtocolManager::ICallback {
public:
    void OnContentChanged() override {}
    void OnSynchronised(int32_t) override {}
    void OnDisconnected() override {}
    void OnProtocolsNotSupported(const wxString&) override {}
    void OnIdle(int32_t) override {}
    void OnBusy() override {}
    void OnClosed() override {}
    void OnStatusText(const wxString&, int32_t, int32_t) override {}
    void OnInstrumentEvent(const wxEvent&) override {}
    void ShowError(const wxString&, const wxString&) override {}
    void OnPartitionCheck(int32_t, int32_t, const wxString&) override {}
};

int About(const VaskTool::Args& args)
{
    bool sim = false;
    for (const std::string& a : args) {
        if (a == "--sim") {
            sim = true;
        } else {
            std::fprintf(stderr, "about: unknown argument '%s'\n", a.c_str());
            return 2;
        }
    }
    CFixedWidthMeasurer measurer;
    const Kivo::TScopedService<Kivo::ProtocolManager::ITextMeasurer> measurerGuard(measurer);

    const Kivo::CAppIdentity& identity = GetAppIdentity();
    ShellLogic::SAboutInput input;
    input.m_appName = identity.GetAppName();
    input.m_version = static_cast<int>(identity.GetVersion());
    input.m_build = identity.GetBuild();
    input.m_tag = identity.GetTagNumber();
    input.m_buildDate = __DATE__;
    if (sim) {
        SimInstrument::SIdentity model;
        model.modelId = 38;
        model.modelStore = true;
        SimInstrument::CSimRig rig(model);
        const Kivo::TScopedService<Kivo::USB::IBackendProvider> busGuard(rig.GetBus());
        CSilentCallback callback;
        auto manager = Kivo::ProtocolManager::CreateApplicationManager(&callback, nullptr, wxString());
        std::vector<wxString> lists;
        for (const wxString& type : ShellLogic::AboutFileTypes()) {
            wxString text;
            manager->GetSupportedProductsText(text, 0, {}, type);
            lists.push_back(text);
        }
        input.m_products = lists;
    }
    std::fputs(ShellLogic::MakeAboutText(input).utf8_str(), stdout);
    return 0;
}

VaskTool::CRegister about("about", "[--sim]  (the About text; --sim lists the models over the simulated bus)", About);

}  // namespace
