/*
 * Decodes embedded PNG icons the first time a size is needed and keeps each result in a table
 * indexed by size slot and icon. Single bitmaps, bundles and image lists all draw on GetAt, which
 * fills a missing cell. Get creates the process-wide cache along with an exit hook, whose OnExit
 * calls Release. References and list pointers handed out end with Free or Release, so callers must
 * ask again after either.
 */
#include "kivo/art/BitmapCache.h"

#include <cstdio>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "kivo/app/ui/ContentScale.h"
#include "resources/Resources.h"

namespace Kivo::Art {

namespace {
CBitmapCache* g_cache = nullptr;

bool ValidIndex(int index) { return index >= 0 && index < CBitmapCache::kIconCount; }

const wxBitmap& NullBitmap()
{
    static const wxBitmap null;
    return null;
}

// Slots 0-4 hold 16, 32, 48, 64 and 96 pixels. At a content scale of 1.5 or more the
// size doubles: 16 -> 32, 32 -> 64, 48 -> 96.
int ScaledSlot(int slot)
{
    // Indexed by slots 0 to 2 only; slots 3 and 4 have no doubled size here and must not be
    // passed.
    static const int kDoubled[] = {1, 3, 4};
    return GetTopWindowContentScale() >= 1.5 ? kDoubled[slot] : slot;
}
}  // namespace

wxBitmap LoadPng(const unsigned char* data, size_t length)
{
    if (!data || length == 0)
        return wxBitmap();
    // Bytes that do not decode give a null bitmap, not a logged error box.
    wxLogNull quiet;
    wxMemoryInputStream stream(data, length);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_PNG, 0))
        return wxBitmap();
    return wxBitmap(image);
}

CBitmapCache& CBitmapCache::Get()
{
    if (!g_cache) {
        // The first call constructs the static hook; a Get after Release finds it already there
        // and makes only a new cache.
        CExitHook::Get();
        g_cache = new CBitmapCache;
    }
    return *g_cache;
}

void CBitmapCache::Release()
{
    if (g_cache)
        g_cache->Free();
    delete g_cache;
    g_cache = nullptr;
}

bool CBitmapCache::Exists() { return g_cache != nullptr; }

const wxBitmap& CBitmapCache::GetAt(int index, int sizeSlot)
{
    if (!ValidIndex(index))
        return NullBitmap();
    // The size slot is not checked, so callers must pass 0 to 4.
    std::unique_ptr<wxBitmap>& slot = m_bitmaps[sizeSlot][index];
    if (!slot) {
        char name[32];
        // Index 3 in slot 1 gives "icons/icon-03-32.png".
        std::snprintf(name, sizeof name, "icons/icon-%02d-%d.png", index, kSizes[sizeSlot]);
        const Resources::SResource* resource = Resources::Find(name);
        // A resource that is absent or does not decode is stored as a null bitmap, so it is not
        // looked up again, and GetLoadedCount still counts it.
        slot = std::make_unique<wxBitmap>(resource ? LoadPng(resource->m_data, resource->m_size) : wxBitmap());
    }
    return *slot;
}

const wxBitmap& CBitmapCache::GetBitmap16(int index) { return GetAt(index, ScaledSlot(0)); }
const wxBitmap& CBitmapCache::GetBitmap32(int index) { return GetAt(index, ScaledSlot(1)); }
const wxBitmap& CBitmapCache::GetBitmap48(int index) { return GetAt(index, ScaledSlot(2)); }

wxBitmapBundle CBitmapCache::GetBundle(int index, int smallest)
{
    if (!ValidIndex(index))
        return wxBitmapBundle();
    wxVector<wxBitmap> bitmaps;
    // A smallest of 32 gives 32, 48, 64 and 96. The 96 pixel bitmap is added outside the loop, so
    // even a smallest above 64 leaves one entry in the vector.
    for (int slot = 0; slot < 4; ++slot)
        if (kSizes[slot] >= smallest)
            bitmaps.push_back(GetAt(index, slot));
    bitmaps.push_back(GetAt(index, 4));
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

std::vector<wxBitmapBundle> CBitmapCache::GetBundles()
{
    std::vector<wxBitmapBundle> bundles;
    for (int i = 0; i < kIconCount; ++i)
        bundles.push_back(GetBundle(i, 16));
    return bundles;
}

wxImageList* CBitmapCache::BuildList(int sizeSlot)
{
    const int size = kSizes[sizeSlot];
    // Held by a unique_ptr while it is filled, then released to the caller, which must take
    // ownership.
    auto list = std::make_unique<wxImageList>(size, size, true, kIconCount);
    for (int i = 0; i < kIconCount; ++i) {
        wxIcon icon;
        icon.CopyFromBitmap(GetAt(i, sizeSlot));
        list->Add(icon);
    }
    return list.release();
}

wxImageList* CBitmapCache::GetImageList()
{
    // The content scale is read only when the list is built; a later change of scale has no effect
    // on it until Free drops the list.
    if (!m_smallList)
        m_smallList.reset(BuildList(ScaledSlot(0)));
    return m_smallList.get();
}

wxImageList* CBitmapCache::GetImageList32()
{
    // Slot 1 is fixed, so this list stays at 32 pixels whatever the content scale.
    if (!m_list32)
        m_list32.reset(BuildList(1));
    return m_list32.get();
}

void CBitmapCache::Free()
{
    for (auto& row : m_bitmaps)
        for (auto& bitmap : row)
            bitmap.reset();
    m_smallList.reset();
    m_list32.reset();
}

int CBitmapCache::GetLoadedCount() const
{
    int count = 0;
    for (const auto& row : m_bitmaps)
        for (const auto& bitmap : row)
            count += bitmap ? 1 : 0;
    return count;
}

CExitHook& CExitHook::Get()
{
    static CExitHook hook;
    return hook;
}

void CExitHook::OnExit() { CBitmapCache::Release(); }

}  // namespace Kivo::Art
