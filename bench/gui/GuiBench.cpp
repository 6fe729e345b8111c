// Times CButton's whole double-buffered paint at 120 x 30 against the native renderer's
// push button into the same kind of bitmap, and the first decode of the 95 embedded icons
// through LoadPng against libpng's simplified API on the same bytes. Ratios are ours / peer.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/renderer.h>

#include "bench/BenchTiming.h"
#include "kivo/art/BitmapCache.h"
#include "kivo/widget/ui/ButtonBase.h"
#include "resources/Resources.h"

namespace {

double Seconds(const std::function<void()>& f, int runs = 5) { return Bench::BestSeconds(f, runs); }

std::vector<const Resources::SResource*> Icons()
{
    std::vector<const Resources::SResource*> icons;
    for (const Resources::SResource* r = Resources::Begin(); r != Resources::End(); ++r)
        if (wxString::FromUTF8(r->m_name).StartsWith(wxS("icons/")))
            icons.push_back(r);
    return icons;
}

void BenchPaint()
{
    constexpr int kPaints = 10000;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"));
    auto* panel = new wxPanel(frame);
    auto* button = new Kivo::Widget::CButton(panel, wxID_ANY, wxS("Download"), wxPoint(0, 0), wxSize(120, 30));
    button->SetClientSize(120, 30);
    frame->Show();
    const wxSize size = button->GetClientSize();
    const double ours = Seconds([&] {
        for (int i = 0; i < kPaints; ++i)
            button->PaintToCache();
    });
    wxBitmap bitmap(size.x, size.y);
    const double peer = Seconds([&] {
        for (int i = 0; i < kPaints; ++i) {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(wxBrush(panel->GetBackgroundColour()));
            dc.Clear();
            wxRendererNative::Get().DrawPushButton(panel, dc, wxRect(size));
        }
    });
    std::printf("CButton paint %dx%d x %d: %.3f s; native DrawPushButton %.3f s; ratio %.2f (aim <= 1.5)\n", size.x,
                size.y, kPaints, ours, peer, ours / peer);
    frame->Destroy();
}

void BenchDecode()
{
    const auto icons = Icons();
    const double ours = Seconds([&] {
        for (const auto* r : icons)
            Kivo::Art::LoadPng(r->m_data, r->m_size);
    });
    const double peer = Seconds([&] {
        std::vector<unsigned char> pixels;
        for (const auto* r : icons) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_memory(&image, r->m_data, r->m_size))
                continue;
            image.format = PNG_FORMAT_RGBA;
            pixels.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        }
    });
    std::printf("first decode of %zu icons: LoadPng %.4f s; libpng simplified %.4f s; ratio %.2f (aim <= 2)\n",
                icons.size(), ours, peer, ours / peer);

    constexpr int kLookups = 1000000;
    Kivo::Art::CBitmapCache& cache = Kivo::Art::CBitmapCache::Get();
    cache.GetBitmap16(3);
    const double lookup = Seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            cache.GetBitmap16(i % 19);
    }, 3);
    std::printf("cached lookup GetBitmap16: %.1f ns each (for information)\n", lookup / kLookups * 1e9);
    Kivo::Art::CBitmapCache::Release();
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "gui_bench: no display\n");
        return 1;
    }
    wxImage::AddHandler(new wxPNGHandler);
    BenchPaint();
    BenchDecode();
    wxEntryCleanup();
    return 0;
}
