#pragma once
// The 19 file and category icons at 16, 32, 48, 64 and 96 pixels, decoded on demand from
// the embedded PNGs and handed out as bitmaps, bundles and image lists. Everything handed
// out stays owned by the cache until it is freed at application exit. GUI thread only.
#include <array>
#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/imaglist.h>

#include "kivo/app/AppExit.h"

namespace Kivo::Art {

// A bitmap decoded from PNG bytes (the first image); a null bitmap for bytes that do not decode.
wxBitmap LoadPng(const unsigned char* data, size_t length);

class CBitmapCache {
public:
    static constexpr int kIconCount = 19;
    static constexpr std::array<int, 5> kSizes = {16, 32, 48, 64, 96};

    // The process-wide cache, made on the first call (the exit hook is registered then, once).
    static CBitmapCache& Get();
    // Frees the cache and clears the process-wide pointer; the next Get makes a fresh one.
    static void Release();
    // Whether a cache exists.
    static bool Exists();

    // At 16, 32 or 48 pixels, or twice that when the top window's content scale is 1.5 or
    // more. A null bitmap for an index outside 0-18.
    const wxBitmap& GetBitmap16(int index);
    const wxBitmap& GetBitmap32(int index);
    const wxBitmap& GetBitmap48(int index);
    // At exactly that size.
    const wxBitmap& GetBitmapAt16(int index) { return GetAt(index, 0); }
    const wxBitmap& GetBitmapAt32(int index) { return GetAt(index, 1); }
    const wxBitmap& GetBitmapAt48(int index) { return GetAt(index, 2); }
    const wxBitmap& GetBitmapAt64(int index) { return GetAt(index, 3); }
    const wxBitmap& GetBitmapAt96(int index) { return GetAt(index, 4); }

    // The icon at every size from smallest up to 64, always with 96; empty for a bad index.
    wxBitmapBundle GetBundle(int index, int smallest = 16);
    // The 19 bundles from 16 pixels, in index order.
    std::vector<wxBitmapBundle> GetBundles();
    // The 19 icons at 16 pixels (32 at a top-window content scale of 1.5 or more).
    wxImageList* GetImageList();
    wxImageList* GetImageList32();

    // Deletes every bitmap and both image lists.
    void Free();
    // How many bitmaps are decoded.
    int GetLoadedCount() const;

private:
    CBitmapCache() = default;
    const wxBitmap& GetAt(int index, int sizeSlot);
    const wxBitmap& GetScaled(int index, int sizeSlot);
    wxImageList* BuildList(int sizeSlot);

    std::array<std::array<std::unique_ptr<wxBitmap>, kIconCount>, 5> m_bitmaps;
    std::unique_ptr<wxImageList> m_smallList;
    std::unique_ptr<wxImageList> m_list32;
};

// Frees the icon cache when the application exits.
class CExitHook : public Kivo::CAppExit {
public:
    static CExitHook& Get();
    void OnExit() override;

private:
    CExitHook() = default;
};

}  // namespace Kivo::Art
