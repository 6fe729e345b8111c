/*
 * Sends a web address through a replaceable service, with one function-local browser opener as the
 * fallback.
 */
#include "src/tab/simple/UrlOpener.h"

#include <wx/utils.h>

namespace TabSimple {

void CBrowserUrlOpener::OpenUrl(const wxString& url) { wxLaunchDefaultBrowser(url); }

void OpenUrl(const wxString& url)
{
    static CBrowserUrlOpener browser;
    Kivo::TService<IUrlOpener>::GetOr(browser).OpenUrl(url);
}

}  // namespace TabSimple
