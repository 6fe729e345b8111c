/*
 * Lets a converter plug in its source extensions, with a do-nothing object answering until one is
 * installed.
 */
#include "kivo/filemanager/util/SourceExtensions.h"

#include "kivo/app/Services.h"

namespace Kivo::FileManager::Util {

namespace {

// Appends nothing, so callers of GetSourceExtensions need no null check.
class CNoSourceExtensions final : public ISourceExtensions {
public:
    void GetSourceExtensions(const wxString&, int32_t, wxArrayString&) override {}
};

CNoSourceExtensions g_noSourceExtensions;

}  // namespace

void SetSourceExtensions(ISourceExtensions* sources) { Kivo::TService<ISourceExtensions>::Install(sources); }

ISourceExtensions& GetSourceExtensions() { return Kivo::TService<ISourceExtensions>::GetOr(g_noSourceExtensions); }

}  // namespace Kivo::FileManager::Util
