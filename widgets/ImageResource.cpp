#include "widgets/ImageResource.h"

#include <wx/image.h>

#include "kivo/art/BitmapCache.h"
#include "resources/Resources.h"

namespace Widgets {

wxBitmap LoadImageResource(const std::string& name)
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

}  // namespace Widgets
