#include "widgets/ImageResource.h"

#include <map>

#include <wx/image.h>

#include "kivo/app/AppExit.h"
#include "kivo/art/BitmapCache.h"
#include "resources/Resources.h"

namespace Widgets {

namespace {

// The images decoded so far, by name; they never change. Freed by the application's exit
// hooks while the toolkit still runs, else left to the process's end.
std::map<std::string, wxBitmap>* g_images = nullptr;

class CImageExit : public Kivo::CAppExit {
public:
    void OnExit() override
    {
        delete g_images;
        g_images = nullptr;
    }
};

std::map<std::string, wxBitmap>& Images()
{
    static CImageExit hook;
    if (!g_images)
        g_images = new std::map<std::string, wxBitmap>;
    return *g_images;
}

wxBitmap Decode(const std::string& name)
{
    std::string path = "images/";
    path += name;
    path += ".png";
    const Resources::SResource* resource = Resources::Find(path);
    if (resource == nullptr)
        return wxBitmap();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return Kivo::Art::LoadPng(resource->m_data, resource->m_size);
}

}  // namespace

wxBitmap LoadImageResource(const std::string& name)
{
    std::map<std::string, wxBitmap>& images = Images();
    if (const auto found = images.find(name); found != images.end())
        return found->second;
    const wxBitmap bitmap = Decode(name);
    if (bitmap.IsOk())
        images.emplace(name, bitmap);
    return bitmap;
}

}  // namespace Widgets
