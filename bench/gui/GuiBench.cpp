// Times CButton's whole double-buffered paint at 120 x 30 against the native renderer's
// push button into the same kind of bitmap, and the first decode of the 95 embedded icons
// through LoadPng against libpng's simplified API on the same bytes. Ratios are ours / peer,
// from alternating rounds (median and spread). Every paint must hold a drawing of the
// button's size, and every icon LoadPng decodes must have libpng's size and pixels.
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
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

// Hands the callable to Bench::BestSeconds with the number of runs, 5 unless the caller says
// otherwise; the cached lookup below asks for 3.
double Seconds(const std::function<void()>& f, int runs = 5) { return Bench::BestSeconds(f, runs); }

constexpr int kRounds = 5;

// True when the bitmap has the size and holds more than one colour.
bool Drawn(const wxBitmap& bitmap, const wxSize& size)
{
    // The size is tested before the conversion, so a null bitmap never reaches ConvertToImage.
    if (!bitmap.IsOk() || bitmap.GetSize() != size)
        return false;
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const size_t bytes = size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3;
    // wxImage keeps three bytes a pixel, with alpha apart. The scan starts at the second pixel and
    // compares each with the first, so a single colour, or a single pixel, counts as not drawn. At
    // 120 x 30 it covers 10800 bytes.
    for (size_t i = 3; i < bytes; i += 3)
        if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2])
            return true;
    return false;
}

// libpng's RGBA of one icon; empty when it cannot read it.
bool ReadPng(const Resources::SResource& r, png_image& image, std::vector<unsigned char>& pixels)
{
    // Callers reuse one png_image for many icons, so it is cleared each time; libpng wants the
    // version set before the read begins.
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, r.m_data, r.m_size))
        return false;
    // The format has to be chosen between begin and finish, and before PNG_IMAGE_SIZE, which
    // depends on it: a 16 x 16 icon needs 16 * 16 * 4 = 1024 bytes.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which DecodeFault relies on when it indexes
    // pixel i at 4 * i.
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

// Empty when our decode of r has libpng's size, alpha and (where opaque) colours.
std::string DecodeFault(const Resources::SResource& r, const wxBitmap& ours)
{
    png_image image;
    std::vector<unsigned char> pixels;
    if (!ReadPng(r, image, pixels))
        return std::string(r.m_name) + ": libpng cannot read it";
    if (!ours.IsOk() || ours.GetWidth() != int(image.width) || ours.GetHeight() != int(image.height))
        return std::string(r.m_name) + ": the size differs";
    const wxImage decoded = ours.ConvertToImage();
    for (size_t i = 0; i < size_t(image.width) * image.height; ++i) {
        const int x = int(i % image.width), y = int(i / image.width);
        const unsigned char* want = &pixels[4 * i];
        // An image without an alpha channel counts as fully opaque, matching the 255 libpng fills
        // in for such a file.
        const int alpha = decoded.HasAlpha() ? decoded.GetAlpha(x, y) : 255;
        if (std::abs(alpha - want[3]) > 1)
            return std::string(r.m_name) + ": alpha differs at " + std::to_string(x) + "," + std::to_string(y);
        // Colours are compared only where libpng says fully opaque, since a bitmap that stores
        // premultiplied colour cannot give back the exact values under partial alpha. A difference
        // of 1 is allowed for rounding.
        if (want[3] == 255 && (std::abs(decoded.GetRed(x, y) - want[0]) > 1 ||
                               std::abs(decoded.GetGreen(x, y) - want[1]) > 1 ||
                               std::abs(decoded.GetBlue(x, y) - want[2]) > 1))
            return std::string(r.m_name) + ": colour differs at " + std::to_string(x) + "," + std::to_string(y);
    }
    return {};
}

// The pointers refer to the embedded table's own entries, in table order; BenchDecode pairs them
// with its bitmaps by index.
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
    // Read back rather than assumed, so both painters and both checks use the size the button
    // really got.
    const wxSize size = button->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    bool oursDrawn = true, peerDrawn = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            const wxBitmap* last = nullptr;
            const double t = Bench::Time([&] {
                for (int i = 0; i < kPaints; ++i)
                    last = &button->PaintToCache();
            });
            // Checked after the clock has stopped, so the conversion to an image is not charged to
            // the paint. Only the round's last bitmap is examined, and one failure keeps the flag
            // false.
            oursDrawn = oursDrawn && last && Drawn(*last, size);
            return t;
        },
        [&] {
            const double t = Bench::Time([&] {
                for (int i = 0; i < kPaints; ++i) {
                    // Made anew for each paint, so its cost is part of the peer's time, and gone
                    // before Drawn reads the bitmap, which must not still be selected into a DC.
                    wxMemoryDC dc(bitmap);
                    dc.SetBackground(wxBrush(panel->GetBackgroundColour()));
                    dc.Clear();
                    wxRendererNative::Get().DrawPushButton(panel, dc, wxRect(size));
                }
            });
            peerDrawn = peerDrawn && Drawn(bitmap, size);
            return t;
        },
        kRounds);
    Bench::Check(oursDrawn, "every CButton paint drew the button at its size");
    Bench::Check(peerDrawn, "every native push button was drawn at the same size");
    // The 10000 in the title is typed by hand and has to follow kPaints.
    const std::string title = "CButton paint " + std::to_string(size.x) + "x" + std::to_string(size.y) + " x 10000";
    Bench::Line(title.c_str(), r, "native DrawPushButton", 1.5);
    frame->Destroy();
}

void BenchDecode()
{
    const auto icons = Icons();
    std::vector<wxBitmap> decoded(icons.size());
    size_t peerRead = 0;
    bool peerAll = true;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            return Bench::Time([&] {
                for (size_t i = 0; i < icons.size(); ++i)
                    decoded[i] = Kivo::Art::LoadPng(icons[i]->m_data, icons[i]->m_size);
            });
        },
        [&] {
            // Without this reset the count would run on, and with 95 icons the second round would
            // end at 190 and fail the comparison.
            peerRead = 0;
            const double t = Bench::Time([&] {
                png_image image;
                std::vector<unsigned char> pixels;
                for (const auto* icon : icons)
                    peerRead += ReadPng(*icon, image, pixels) ? 1 : 0;
            });
            peerAll = peerAll && peerRead == icons.size();
            return t;
        },
        kRounds);
    // With no icons the loop below would find no fault and libpng's count would match at 0 == 0,
    // so emptiness is a fault of its own.
    std::string fault = icons.empty() ? "no icons" : "";
    for (size_t i = 0; i < icons.size() && fault.empty(); ++i)
        fault = DecodeFault(*icons[i], decoded[i]);
    Bench::Check(fault.empty(), "every icon LoadPng decodes has libpng's size and pixels" +
                                    (fault.empty() ? std::string() : " (" + fault + ")"));
    Bench::Check(peerAll, "libpng read every icon");
    const std::string title = "first decode of " + std::to_string(icons.size()) + " icons, LoadPng";
    Bench::Line(title.c_str(), r, "libpng simplified", 2.0);

    constexpr int kLookups = 1000000;
    Kivo::Art::CBitmapCache& cache = Kivo::Art::CBitmapCache::Get();
    // One lookup ahead of the timing, so the cache's first use is not measured.
    cache.GetBitmap16(3);
    const double lookup = Seconds([&] {
        for (int i = 0; i < kLookups; ++i)
            cache.GetBitmap16(i % 19);
    }, 3);
    // Seconds for the million lookups become nanoseconds for one: 0.005 s would print as 5.0 ns.
    std::printf("cached lookup GetBitmap16: %.1f ns each (for information)\n", lookup / kLookups * 1e9);
    // Released while wx is still up, since main calls wxEntryCleanup afterwards; the cache
    // reference must not be used past here.
    Kivo::Art::CBitmapCache::Release();
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object must be in place before wxEntryStart, which would otherwise make its
    // own; wxEntryCleanup deletes it. No event loop runs, so the benchmarks call the paint code
    // directly.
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
