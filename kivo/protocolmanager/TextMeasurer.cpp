/*
 * Asks for the installed service on each call and offers a static fallback, so that fallback's
 * reference stays valid after the return.
 */
#include "kivo/protocolmanager/TextMeasurer.h"

#include "kivo/app/Services.h"

namespace Kivo::ProtocolManager {

namespace {

class CZeroMeasurer : public ITextMeasurer {
public:
    int GetTextWidth(const wxString&) override { return 0; }
};

}  // namespace

ITextMeasurer& GetTextMeasurer()
{
    static CZeroMeasurer standIn;
    return Kivo::TService<ITextMeasurer>::GetOr(standIn);
}

}  // namespace Kivo::ProtocolManager
