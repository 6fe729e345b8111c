// When a page takes the focused stroke's rendering again: the default-settings rule and the
// parameters that change a rendering.

#include <gtest/gtest.h>

#include "project/ParamIds.h"
#include "project/SyncInfo.h"
#include "src/tab/logic/StrokeRefresh.h"

namespace {

using namespace Project;
using NAudio::SRenderSettings;

// A change item as the view forwards it: filtered on the focused zone 3 and stroke 5.
CSyncInfo Changed(const CSyncItem& item)
{
    // Starting from kNone makes the item added below the only change, so a row in the table tests
    // that item alone.
    CSyncInfo info(ESync::kNone);
    info.SetId(kSyncZone, 3);
    info.SetId(kSyncStroke, 5);
    info.Add(item);
    return info;
}

TEST(StrokeRefreshTest, DefaultMeansStandardRateWithEqualiser)
{
    EXPECT_TRUE(TabLogic::IsDefaultRenderSettings(SRenderSettings{}));
    EXPECT_TRUE(TabLogic::IsDefaultRenderSettings(SRenderSettings::Player()));
    // Only the first two fields decide: the others differ from a default object here and the
    // settings still count as default. The next two lines change one of the deciding fields each.
    EXPECT_TRUE(TabLogic::IsDefaultRenderSettings(SRenderSettings{0, 1, 1, 1, 1, 2, 1, 1, 1, 1}));
    EXPECT_FALSE(TabLogic::IsDefaultRenderSettings(SRenderSettings{1, 1}));
    EXPECT_FALSE(TabLogic::IsDefaultRenderSettings(SRenderSettings{0, 0}));
}

TEST(StrokeRefreshTest, WhichChangesReplaceTheRendering)
{
    // The same change is asked about twice, since a page on default settings and one on its own
    // settings react differently to an edited parameter.
    const SRenderSettings standard;
    const SRenderSettings own{1, 1};
    struct SRow {
        const char* name;
        CSyncInfo info;
        // Whether the change alters the rendering itself. It is not the same as needing a refresh:
        // a new stroke focus alters no rendering, but the page must take another one.
        bool affects;
        bool standardRefresh;
        bool ownRefresh;
    };
    // A listed parameter refreshes only the page with its own settings, while a stroke focus or
    // kAll refreshes both. The row for stroke 6 carries a listed parameter but fails the filter on
    // stroke 5.
    const SRow rows[] = {
        {"everything", CSyncInfo(ESync::kAll), true, true, true},
        {"stroke focus", Changed(CSyncItem::Focus(kFocusStrokeID)), false, true, true},
        {"zone focus only", Changed(CSyncItem::Focus(0)), false, false, false},
        {"loop start", Changed(CSyncItem::Stroke(5, kStrokeLoopStart)), true, false, true},
        {"last listed: short loop", Changed(CSyncItem::Stroke(5, kStrokeShortLoopEnabled)), true, false, true},
        {"fade-out length", Changed(CSyncItem::Stroke(5, kStrokeFadeOutLength)), true, false, true},
        {"root key", Changed(CSyncItem::Zone(3, kZoneRootKey)), true, false, true},
        {"another stroke's loop start", Changed(CSyncItem::Stroke(6, kStrokeLoopStart)), false, false, false},
        {"gain", Changed(CSyncItem::Stroke(5, kStrokeGain)), false, false, false},
        {"short-loop cycles", Changed(CSyncItem::Stroke(5, kStrokeLoopCyclesShort)), false, false, false},
        {"fade-out reference", Changed(CSyncItem::Stroke(5, kStrokeFadeOutRef)), false, false, false},
        {"zone top note", Changed(CSyncItem::Zone(3, kZoneTopNote)), false, false, false},
        {"nothing", CSyncInfo(ESync::kNone), false, false, false},
    };
    for (const SRow& row : rows) {
        // Names the row in a failure message, as the three expectations are the same for each row.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TabLogic::AffectsStrokeRender(row.info), row.affects);
        EXPECT_EQ(TabLogic::NeedsStrokeRefresh(row.info, standard), row.standardRefresh);
        EXPECT_EQ(TabLogic::NeedsStrokeRefresh(row.info, own), row.ownRefresh);
    }
}

}  // namespace
