/*
 * Reads the recording settings from the global configuration store on every call, so a changed
 * value shows at the next reading.
 */
#include "kivo/app/GuiHost.h"

#include <wx/config.h>

namespace Kivo {

namespace {
// The application object installs the store as wxConfigBase's global one.
wxConfigBase* GlobalStore() { return wxConfigBase::Get(false); }
}  // namespace

int CDefaultGuiHost::GetRecordTrig() const
{
    // Preset because the store lookup passes false, which yields null instead of creating a store;
    // the default then stands.
    long value = kDefaultRecordTrig;
    if (wxConfigBase* config = GlobalStore())
        config->Read(wxS("/Global/RecordTrig"), &value, kDefaultRecordTrig);
    return static_cast<int>(value);
}

float CDefaultGuiHost::GetRecordThreshold() const
{
    // Read as a double, the type the store's Read takes here, and narrowed on return.
    double value = kDefaultRecordThreshold;
    if (wxConfigBase* config = GlobalStore())
        config->Read(wxS("/Global/RecordThreshold"), &value, kDefaultRecordThreshold);
    return static_cast<float>(value);
}

IGuiHost& GetGuiHost()
{
    static CDefaultGuiHost standIn;
    return TService<IGuiHost>::GetOr(standIn);
}

}  // namespace Kivo
