/*
 * Checks the cache of embedded icons: which size comes back, when a bitmap is decoded, and what
 * bundles, image lists and bad indexes give. The fixture drops the shared cache before and after
 * each test, so loaded counts start from zero and the next Get() builds a new one. The GetBitmapAt
 * calls ask for a fixed size, while GetBitmap16, 32 and 48 follow the display scale, which tests
 * set by putting a fixed scale in service for a scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "kivo/app/AppExit.h"
#include "kivo/app/DisplayScale.h"
#include "kivo/art/BitmapCache.h"
#include "resources/Resources.h"
#include "tests/support/GuiTestSupport.h"

using Kivo::Art::CBitmapCache;

namespace {
// Releasing in the constructor too covers a cache left by code that ran earlier in the same
// process; without it the checks for a count of 0 could fail.
class BitmapCache : public ::testing::Test {
protected:
    BitmapCache() { CBitmapCache::Release(); }
    ~BitmapCache() override { CBitmapCache::Release(); }
};

}  // namespace

TEST_F(BitmapCache, EveryEmbeddedIconDecodesToItsSquareSize)
{
    CBitmapCache& cache = CBitmapCache::Get();
    for (int index = 0; index < CBitmapCache::kIconCount; ++index) {
        // The order must match kSizes, since s indexes both.
        const wxBitmap* bitmaps[] = {&cache.GetBitmapAt16(index), &cache.GetBitmapAt32(index),
                                     &cache.GetBitmapAt48(index), &cache.GetBitmapAt64(index),
                                     &cache.GetBitmapAt96(index)};
        for (size_t s = 0; s < 5; ++s) {
            const int size = CBitmapCache::kSizes[s];
            ASSERT_TRUE(bitmaps[s]->IsOk()) << index << " " << size;
            EXPECT_EQ(bitmaps[s]->GetSize(), wxSize(size, size)) << index;
            EXPECT_TRUE(bitmaps[s]->HasAlpha()) << index;
        }
    }
    // 19 icons times 5 sizes: an icon counts once for each size.
    EXPECT_EQ(cache.GetLoadedCount(), 95);
}

TEST_F(BitmapCache, LazyAndTheSameObjectTwice)
{
    CBitmapCache& cache = CBitmapCache::Get();
    EXPECT_EQ(cache.GetLoadedCount(), 0);
    const wxBitmap* first = &cache.GetBitmap16(4);
    EXPECT_EQ(cache.GetLoadedCount(), 1);
    EXPECT_EQ(&cache.GetBitmap16(4), first);
    EXPECT_EQ(&cache.GetBitmapAt16(4), first);
    EXPECT_EQ(cache.GetLoadedCount(), 1);
}

TEST_F(BitmapCache, DoublingFromAScaleOfOneAndAHalf)
{
    CBitmapCache& cache = CBitmapCache::Get();
    EXPECT_EQ(cache.GetBitmap16(2).GetWidth(), 16);
    EXPECT_EQ(cache.GetBitmap48(2).GetWidth(), 48);
    {
        // The switch lies at 1.5: 1.49 still gives 16 pixels, 1.5 gives 32. The scale is declared
        // before its service so that it outlives it.
        Kivo::CFixedDisplayScale scale(1.49);
        Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
        EXPECT_EQ(cache.GetBitmap16(2).GetWidth(), 16);
    }
    Kivo::CFixedDisplayScale scale(1.5);
    Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
    EXPECT_EQ(cache.GetBitmap16(2).GetWidth(), 32);
    EXPECT_EQ(cache.GetBitmap32(2).GetWidth(), 64);
    EXPECT_EQ(cache.GetBitmap48(2).GetWidth(), 96);
    EXPECT_EQ(cache.GetImageList()->GetSize(), wxSize(32, 32));
}

TEST_F(BitmapCache, NoTopWindowMeansScaleOne)
{
    // A top window left by another test would defeat the case, so stop here rather than compare
    // sizes.
    ASSERT_EQ(wxTheApp->GetTopWindow(), nullptr);
    EXPECT_EQ(CBitmapCache::Get().GetBitmap32(0).GetWidth(), 32);
    EXPECT_EQ(CBitmapCache::Get().GetImageList()->GetSize(), wxSize(16, 16));
}

TEST_F(BitmapCache, BundlesHoldTheSizesFromTheSmallest)
{
    CBitmapCache& cache = CBitmapCache::Get();
    const struct {
        int smallest;
        size_t count;
        int firstSize;
    } cases[] = {{16, 5, 16}, {32, 4, 32}, {48, 3, 48}, {64, 2, 64}, {100, 1, 96}};
    for (const auto& c : cases) {
        // 100 is beyond the largest size, and the bundle then starts at 96 rather than being
        // empty.
        const wxBitmapBundle bundle = cache.GetBundle(7, c.smallest);
        ASSERT_TRUE(bundle.IsOk()) << c.smallest;
        EXPECT_EQ(bundle.GetDefaultSize(), wxSize(c.firstSize, c.firstSize)) << c.smallest;
        // Each size asked for comes back exactly, from the bundle's own bitmaps.
        for (int size : CBitmapCache::kSizes)
            if (size >= c.firstSize) {
                EXPECT_EQ(bundle.GetBitmap(wxSize(size, size)).GetWidth(), size) << c.smallest << " " << size;
            }
    }
    EXPECT_EQ(cache.GetBundles().size(), 19u);
}

TEST_F(BitmapCache, ImageLists)
{
    CBitmapCache& cache = CBitmapCache::Get();
    wxImageList* small = cache.GetImageList();
    EXPECT_EQ(small->GetImageCount(), 19);
    EXPECT_EQ(small->GetSize(), wxSize(16, 16));
    EXPECT_EQ(cache.GetImageList(), small);
    wxImageList* list32 = cache.GetImageList32();
    EXPECT_EQ(list32->GetImageCount(), 19);
    EXPECT_EQ(list32->GetSize(), wxSize(32, 32));
}

TEST_F(BitmapCache, IndexOutsideTheTablesGivesNothing)
{
    CBitmapCache& cache = CBitmapCache::Get();
    // Valid indexes run from 0 to 18, so 19 is the first past the end. A refused index gives an
    // invalid bitmap or bundle and leaves the count at 0.
    for (int index : {-1, 19, 1000}) {
        EXPECT_FALSE(cache.GetBitmap16(index).IsOk()) << index;
        EXPECT_FALSE(cache.GetBitmapAt96(index).IsOk()) << index;
        EXPECT_FALSE(cache.GetBundle(index, 16).IsOk()) << index;
    }
    EXPECT_EQ(cache.GetLoadedCount(), 0);
}

TEST_F(BitmapCache, ReleaseGivesAFreshCacheAndTheHookIsRegisteredOnce)
{
    CBitmapCache::Get().GetBitmapAt32(1);
    // Counted after the first Get(), so a second registration by the later caches would show as a
    // higher number.
    const size_t hooks = Kivo::CAppExit::GetCount();
    CBitmapCache::Release();
    EXPECT_FALSE(CBitmapCache::Exists());
    EXPECT_EQ(CBitmapCache::Get().GetLoadedCount(), 0);
    CBitmapCache::Get().Free();
    EXPECT_EQ(Kivo::CAppExit::GetCount(), hooks);
    Kivo::Art::CExitHook::Get().OnExit();
    EXPECT_FALSE(CBitmapCache::Exists());
}

TEST_F(BitmapCache, LoadPngRefusesOtherBytes)
{
    const unsigned char junk[] = {1, 2, 3, 4};
    EXPECT_FALSE(Kivo::Art::LoadPng(junk, sizeof junk).IsOk());
    EXPECT_FALSE(Kivo::Art::LoadPng(nullptr, 0).IsOk());
}

TEST_F(BitmapCache, Gallery)
{
    // The 19 icons at each size, one row per size, for a person to look at.
    wxBitmap sheet(19 * 100, 5 * 100);
    {
        // The inner block ends the DC, which lets go of the sheet before it is written out.
        wxMemoryDC dc(sheet);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        for (int s = 0; s < 5; ++s)
            for (int i = 0; i < 19; ++i) {
                CBitmapCache& cache = CBitmapCache::Get();
                const wxBitmap* bitmaps[] = {&cache.GetBitmapAt16(i), &cache.GetBitmapAt32(i), &cache.GetBitmapAt48(i),
                                             &cache.GetBitmapAt64(i), &cache.GetBitmapAt96(i)};
                // Cells are 100 pixels wide, so a 96-pixel icon has 2 on either side: icon 18 in
                // the last row covers 1802 to 1897 across.
                dc.DrawBitmap(*bitmaps[s], i * 100 + 2, s * 100 + 2, true);
            }
    }
    VaskTest::WriteScreenshot(sheet, "icons");
    SUCCEED();
}
