// Bank and location conversion, library categories and the per-model answers.
#include <gtest/gtest.h>

#include <memory>

#include "Fakes.h"
#include "kivo/product/ModelsBasic.h"
#include "kivo/product/ModelsMerko.h"
#include "kivo/product/ModelsSarvel.h"
#include "kivo/product/ModelsTovin.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/product/vocabulary/SoundCategories.h"

using namespace Kivo::Product;

namespace {

// The default OS version and build are huge, so a case that names only a model id lies above the
// version limits tested here. The file-transfer version defaults to 0, so cases that depend on it
// have to pass it.
SCaps ConvertCaps(int32_t id, uint32_t os = 0xEFFFFFFF, uint32_t build = 0xEFFFFFFF, uint32_t ft = 0, uint32_t variant = 1)
{
    return ProductTest::MakeCaps(id, os, build, ft, variant);
}

// The factory is gone when this returns, so the product has to live on without it. The unique_ptr
// takes ownership of the raw pointer and deletes the product.
std::unique_ptr<CProductBase> Make(const SCaps& caps)
{
    CProductFactory factory;
    CProductBase* product = nullptr;
    EXPECT_EQ(factory.Create(caps, product), 0) << caps.m_modelId;
    return std::unique_ptr<CProductBase>(product);
}

struct SConvertResult {
    int32_t answer, bank, location;
};

SConvertResult Convert(CProductBase& p, const char* type, int32_t kind, uint32_t category, int32_t bank, int32_t loc)
{
    // -7 is not a bank or location used by the cases, so finding it afterwards proves that a
    // refused conversion wrote nothing.
    SConvertResult r{0, -7, -7};
    r.answer = p.GetConvert()->Convert(CTag(type), kind, static_cast<int32_t>(category), bank, loc, &r.bank, &r.location);
    return r;
}

}  // namespace

// Each row gives the bank that a piano from banks[i] should get on one model. The location is
// passed through unchanged.
TEST(ModelConvert, PianoBankTables)
{
    // The list is not a plain count: from index 10 on it jumps to 13 to 17 and then 30. For model
    // 41, index 12 therefore stands for bank 15, which maps to 5. Bank 30 has no place of its own
    // and ends up where bank 0 does.
    const int32_t banks[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 30};
    struct Case { int32_t id; uint32_t os; std::array<int32_t, 16> expected; };
    const Case cases[] = {
        {7, 300, {3, 0, 2, 3, 4, 0, 1, 4, 3, 3, 3, 3, 3, 3, 3, 3}},
        {11, 300, {3, 0, 2, 3, 4, 0, 1, 4, 3, 3, 3, 3, 3, 3, 3, 3}},
        {35, 300, {3, 0, 2, 3, 4, 0, 1, 4, 3, 3, 3, 3, 3, 3, 3, 3}},
        {39, 300, {3, 0, 2, 2, 4, 0, 1, 5, 3, 3, 3, 3, 3, 3, 3, 3}},
        {41, 300, {4, 0, 2, 2, 3, 0, 1, 3, 4, 4, 4, 4, 5, 4, 4, 4}},
        {59, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
        {32, 300, {3, 3, 2, 2, 4, 0, 1, 5, 3, 3, 3, 3, 3, 3, 3, 3}},
        {34, 300, {3, 0, 2, 3, 4, 0, 1, 5, 3, 3, 3, 3, 3, 3, 3, 3}},
        {40, 300, {3, 0, 2, 2, 4, 0, 1, 5, 3, 3, 3, 3, 3, 3, 3, 3}},
        {42, 300, {4, 0, 2, 2, 3, 0, 1, 3, 4, 4, 4, 4, 5, 4, 4, 4}},
        {45, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
        {57, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
        {3, 508, {0, 5, 0, 1, 2, 3, 4, 2, 5, 0, 0, 0, 0, 0, 0, 0}},
        {8, 508, {0, 5, 0, 1, 2, 3, 4, 2, 5, 0, 0, 0, 0, 0, 0, 0}},
        {33, 300, {3, 0, 2, 2, 4, 0, 1, 5, 3, 3, 3, 3, 3, 3, 3, 3}},
        {38, 300, {4, 0, 2, 2, 3, 0, 1, 3, 4, 4, 4, 4, 5, 5, 4, 4}},
        {46, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
        {43, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
        {56, 300, {5, 0, 2, 2, 3, 0, 1, 3, 5, 5, 5, 4, 4, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        auto p = Make(ConvertCaps(c.id, c.os));
        // Kinds 1 and 2 have to give the same mapping.
        for (int32_t kind : {1, 2}) {
            for (size_t i = 0; i < 16; ++i) {
                const SConvertResult r = Convert(*p, "vpno", kind, 0, banks[i], 17);
                EXPECT_EQ(r.answer, 0) << c.id;
                EXPECT_EQ(r.bank, c.expected[i]) << "model " << c.id << " bank " << banks[i];
                EXPECT_EQ(r.location, 17);
            }
        }
        // Kind 0 is refused with 1 even for a piano file, and the outputs stay untouched. The type
        // "vpdl" is refused although kind 1 would convert.
        const SConvertResult plain = Convert(*p, "vpno", 0, 0, 7, 17);
        EXPECT_EQ(plain.answer, 1) << c.id;
        EXPECT_EQ(plain.bank, -7);
        EXPECT_EQ(Convert(*p, "vpdl", 1, 0, 7, 17).answer, 1) << c.id;
    }
}

// Covers piano rules that depend on more than the model id: the content version set after
// creation, the file type and the OS version.
TEST(ModelConvert, ModelSpecificPianoRules)
{
    // The Tovin 2 maps bank 3 by its content version.
    auto tovin2 = Make(ConvertCaps(33, 300));
    // SetContentVersion takes effect on the next conversion of the same object: bank 3 stays 3 at
    // version 0 and becomes 2 at version 1.
    tovin2->SetContentVersion(0);
    EXPECT_EQ(Convert(*tovin2, "vpno", 1, 0, 3, 1).bank, 3);
    tovin2->SetContentVersion(1);
    EXPECT_EQ(Convert(*tovin2, "vpno", 1, 0, 3, 1).bank, 2);

    // Model 3/8 also converts package piano files; the oldest class only those.
    auto tovin = Make(ConvertCaps(3, 508));
    EXPECT_EQ(Convert(*tovin, "vsp", 1, 0, 8, 2).bank, 5);
    EXPECT_EQ(Convert(*tovin, "vsp", 0, 0, 8, 2).answer, 1);
    // With OS 312 the same id gives a product that refuses "vpno" but still converts "vsp", with
    // bank 8 going to 5 as on the newer one.
    auto old = Make(ConvertCaps(3, 312));
    EXPECT_EQ(Convert(*old, "vpno", 1, 0, 8, 2).answer, 1);
    EXPECT_EQ(Convert(*old, "vsp", 2, 0, 8, 2).bank, 5);

    // Models without a converter of their own convert nothing.
    for (int32_t id : {5, 9, 12, 37, 58}) {
        auto p = Make(ConvertCaps(id, 300));
        // Compares pointers, so these models have to return the shared default converter itself,
        // not an equal one.
        EXPECT_EQ(p->GetConvert(), Kivo::FileStream::IConvert::GetDefault()) << id;
    }
    auto ribo2 = Make(ConvertCaps(44, 90));
    EXPECT_EQ(Convert(*ribo2, "vpno", 1, 0, 1, 1).answer, 1);
}

// A sample goes to the bank of its category. If it is in that bank already, it keeps its location;
// otherwise the location becomes -1, as no particular place is chosen.
TEST(ModelConvert, SampleFilesFindTheirCategoryBank)
{
    const uint32_t strEns = MakeCategoryCode(9, 2), perc = MakeCategoryCode(7, 2), wind = MakeCategoryCode(18, 1);
    // For model 59, code 9/2 belongs in bank 16: from bank 16, location 4 it stays put, from bank
    // 3 it gets 16 and -1. Models differ for a subcategory without its own bank: 7/2 goes to bank
    // 12 on model 56 but to the fallback bank 25 on model 46.
    struct Case { SCaps caps; uint32_t code; int32_t bank, location; int32_t answer, newBank, newLocation; };
    const Case cases[] = {
        {ConvertCaps(59), strEns, 16, 4, 0, 16, 4},      {ConvertCaps(59), strEns, 3, 4, 0, 16, -1},
        {ConvertCaps(59), MakeCategoryCode(40, 0), 3, 4, 0, 25, -1}, {ConvertCaps(56), perc, 12, 4, 0, 12, 4},
        {ConvertCaps(56), strEns, 16, 9, 0, 16, 9},      {ConvertCaps(45), perc, 1, 4, 0, 12, -1},
        {ConvertCaps(57), strEns, 16, 9, 0, 16, 9},      {ConvertCaps(46), strEns, 16, 4, 0, 16, 4},
        {ConvertCaps(46), strEns, 15, 4, 0, 16, -1},     {ConvertCaps(46), perc, 12, 4, 0, 25, -1},
        {ConvertCaps(46), MakeCategoryCode(40, 0), 1, 1, 0, 25, -1},
        {ConvertCaps(44, 84, 375), wind, 23, 5, 0, 23, 5}, {ConvertCaps(44, 84, 375), wind, 2, 5, 0, 23, -1},
        {ConvertCaps(44, 90), wind, 2, 5, 0, 23, -1},      {ConvertCaps(44, 84, 375), MakeCategoryCode(7, 5), 12, 5, 0, 12, 5},
        {ConvertCaps(44, 90), MakeCategoryCode(7, 5), 1, 5, 0, 12, -1}, {ConvertCaps(44, 84, 374), wind, 1, 5, 1, -7, -7},
        {ConvertCaps(41, 300), strEns, 1, 1, 1, -7, -7},  {ConvertCaps(42, 300), strEns, 1, 1, 1, -7, -7},
    };
    for (const Case& c : cases) {
        auto p = Make(c.caps);
        const SConvertResult r = Convert(*p, "vsmp", 1, c.code, c.bank, c.location);
        EXPECT_EQ(r.answer, c.answer) << c.caps.m_modelId;
        EXPECT_EQ(r.bank, c.newBank) << c.caps.m_modelId << " code " << c.code;
        EXPECT_EQ(r.location, c.newLocation) << c.caps.m_modelId;
        // Kind 2, which works for pianos, is refused for samples on all of these models.
        EXPECT_EQ(Convert(*p, "vsmp", 2, c.code, c.bank, c.location).answer, 1) << c.caps.m_modelId;
    }
}

// The two layouts number the same places differently: file-transfer version 7 counts locations up
// to 99 in one bank, while version 8 splits them into two banks of 50.
TEST(ModelConvert, Zerk4PerformanceBanks)
{
    auto v7 = Make(ConvertCaps(36, 150, 1, 7));
    auto v8 = Make(ConvertCaps(36, 50, 1, 8));
    struct Case { CProductBase* p; int32_t bank, location, newBank, newLocation; };
    // On v7, bank 1 location 10 folds into bank 0 as 50 + 10 = 60. On v8, bank 0 location 60
    // unfolds into bank 1 location 10, and bank 2 location 55 into bank 3 location 5. Places that
    // fit already stay, and so does 60 in the odd bank 1.
    const Case cases[] = {
        {v7.get(), 1, 10, 0, 60}, {v7.get(), 0, 60, 0, 60}, {v8.get(), 0, 60, 1, 10},
        {v8.get(), 0, 49, 0, 49}, {v8.get(), 1, 60, 1, 60}, {v8.get(), 2, 55, 3, 5},
    };
    for (const Case& c : cases) {
        // Unlike pianos, performances are converted for kind 0 as well.
        for (int32_t kind : {0, 1, 2}) {
            const SConvertResult r = Convert(*c.p, "vz4p", kind, 0, c.bank, c.location);
            EXPECT_EQ(r.answer, 0);
            EXPECT_EQ(r.bank, c.newBank);
            EXPECT_EQ(r.location, c.newLocation);
        }
    }
    EXPECT_EQ(Convert(*v8, "vz4s", 1, 0, 0, 60).answer, 1);
}

// For kind 0 the key picks a row of plain categories that differs by model. For kind 1 the key is
// a library bank, and the answers come out alike for all models in the table.
TEST(ModelConvert, LibraryCategoryLists)
{
    struct Case { SCaps caps; std::array<TCategoryList, 7> rows; };
    // A key past the model's last row still answers 0 and adds -1, so callers cannot tell an
    // unused key by the return value.
    const TCategoryList none = {-1};
    const Case cases[] = {
        {ConvertCaps(7, 300), {{{5, 1, 16, 8, 0}, {6}, {3, 2, 14, 15}, {3, 2, 14, 15}, {4, 7}, none, none}}},
        {ConvertCaps(11), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4, 7}, none, none}}},
        {ConvertCaps(35), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4, 7}, none, none}}},
        {ConvertCaps(39), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}, none}}},
        {ConvertCaps(41), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14}, {15, 16, 8, 0}, none}}},
        {ConvertCaps(59), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}, none}}},
        {ConvertCaps(3, 508), {{{3, 2, 14, 15, 16, 8, 0}, {3, 2, 14, 15, 16, 8, 0}, {4, 7}, {5}, {6}, {1}, none}}},
        {ConvertCaps(33), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}, none}}},
        {ConvertCaps(38), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14}, {15, 16, 8, 0}, none}}},
        {ConvertCaps(46), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}, none}}},
        {ConvertCaps(32), {{{5, 16, 8, 0}, {6}, {3, 2, 14, 15}, {1}, {4}, {7}, none}}},
        {ConvertCaps(34), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}, none}}},
        {ConvertCaps(40), {{{5, 1, 16, 8, 0}, {6}, {3, 2}, {14, 15}, {4}, {7}, none}}},
        {ConvertCaps(42), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14}, {15, 16, 8, 0}, none}}},
        {ConvertCaps(45), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}, none}}},
        {ConvertCaps(56), {{{5, 1}, {6}, {3, 2}, {4, 7}, {14, 15}, {16, 8, 0}, none}}},
    };
    for (const Case& c : cases) {
        auto p = Make(c.caps);
        for (uint32_t key = 0; key < 7; ++key) {
            TCategoryList list;
            EXPECT_EQ(p->GetLibraryCategories(0, key, list), 0);
            EXPECT_EQ(list, c.rows[key]) << "model " << c.caps.m_modelId << " key " << key;
        }
        // The 99 has to survive both refusals and stay in front of what the accepted calls append:
        // 0 for bank 25, then 7 | (1 << 16) for bank 12.
        TCategoryList list = {99};
        EXPECT_EQ(p->GetLibraryCategories(1, 26, list), 1) << c.caps.m_modelId;
        EXPECT_EQ(p->GetLibraryCategories(2, 0, list), 1) << c.caps.m_modelId;
        EXPECT_EQ(list, TCategoryList{99});
        EXPECT_EQ(p->GetLibraryCategories(1, 25, list), 0);
        EXPECT_EQ(p->GetLibraryCategories(1, 12, list), 0);
        EXPECT_EQ(list, (TCategoryList{99, 0, 7 | (1 << 16)})) << c.caps.m_modelId;
    }
    auto ribo2 = Make(ConvertCaps(44));
    TCategoryList list;
    // Model 44 has no rows for kind 0 and refuses it, but answers for banks: 22 belongs to 18/2.
    EXPECT_EQ(ribo2->GetLibraryCategories(0, 1, list), 1);
    EXPECT_EQ(ribo2->GetLibraryCategories(1, 22, list), 0);
    EXPECT_EQ(list, TCategoryList{18 | (2 << 16)});
    // Models that keep the base answer: an emptied list holding -1.
    for (int32_t id : {5, 9, 36, 37, 43}) {
        auto p = Make(ConvertCaps(id, 300, 1, 7));
        // Starts with two entries to show that the base answer replaces the list, where the models
        // above append to it.
        list = {1, 2};
        EXPECT_EQ(p->GetLibraryCategories(1, 3, list), 0);
        EXPECT_EQ(list, TCategoryList{-1}) << id;
    }
}

// Two kinds of alternatives exist, the group around 10/0 and the link between 12/1 and 18/1. A
// model can have one, both (40) or neither for the codes tried, and an empty list is a valid
// result. Model 5 keeps the base answer of a single -1.
TEST(ModelConvert, AlternativeCategories)
{
    const uint32_t synthMisc = MakeCategoryCode(10, 0), brassSolo = MakeCategoryCode(12, 1);
    const TCategoryList synthGroup = {10 | (4 << 16), 10, 10 | (7 << 16)};
    const TCategoryList brassLink = {18 | (1 << 16)};
    struct Case { int32_t id; uint32_t code; TCategoryList expected; };
    const Case cases[] = {
        {39, synthMisc, synthGroup}, {39, brassSolo, {}},   {41, brassSolo, brassLink}, {41, synthMisc, {}},
        {33, synthMisc, synthGroup}, {38, brassSolo, brassLink}, {42, brassSolo, brassLink}, {40, brassSolo, brassLink},
        {40, synthMisc, synthGroup}, {5, synthMisc, {-1}},  {59, synthMisc, {}},        {45, brassSolo, {}},
    };
    for (const Case& c : cases) {
        auto p = Make(ConvertCaps(c.id, 300));
        TCategoryList list;
        p->GetAlternativeCategories(c.code, list);
        EXPECT_EQ(list, c.expected) << c.id;
    }
}

// Expected feature flags by model, with pairs of cases placed right at the version where the
// current sample format becomes supported.
TEST(ModelConvert, FlagsOfTheModels)
{
    struct Case { SCaps caps; bool unique, transcode, sampleFormat; SBundleOptions bundle; };
    // Model 43 changes between builds 230 and 231 of one OS version. Model 42 changes with the OS
    // version, 214 to 215, at the same build. Model 38 is given the huge default build, so its
    // change from 225 to 226 comes from the OS version alone.
    const Case cases[] = {
        {ConvertCaps(43, 150, 230), true, true, false, {}}, {ConvertCaps(43, 150, 231), true, true, true, {}},
        {ConvertCaps(41, 215, 606), true, true, false, {true, 0}}, {ConvertCaps(41, 215, 607), true, true, true, {true, 0}},
        {ConvertCaps(42, 214, 283), true, true, false, {}}, {ConvertCaps(42, 215, 283), true, true, true, {}},
        {ConvertCaps(38, 225), true, true, false, {true, 1}}, {ConvertCaps(38, 226), true, true, true, {true, 1}},
        {ConvertCaps(39), true, false, true, {true, 1}},   {ConvertCaps(46), true, true, true, {true, 0}},
        {ConvertCaps(7, 300), false, false, true, {}},      {ConvertCaps(9), false, false, false, {}},
        {ConvertCaps(5), false, false, true, {}},           {ConvertCaps(44), true, true, true, {}},
    };
    for (const Case& c : cases) {
        auto p = Make(c.caps);
        EXPECT_EQ(p->UsesUniqueFileNames(), c.unique) << c.caps.m_modelId;
        EXPECT_EQ(p->SupportsTranscode(), c.transcode) << c.caps.m_modelId;
        EXPECT_EQ(p->SupportsCurrentSampleFormat(), c.sampleFormat) << c.caps.m_modelId << " " << c.caps.m_build;
        EXPECT_EQ(p->GetBundleOptions().m_flag, c.bundle.m_flag) << c.caps.m_modelId;
        EXPECT_EQ(p->GetBundleOptions().m_setDependencies, c.bundle.m_setDependencies) << c.caps.m_modelId;
    }
    // Bundle options are worked out from the current content version when asked for, so the same
    // object answers 1 at version 3 and 0 at version 4.
    auto sarvel7 = Make(ConvertCaps(59));
    sarvel7->SetContentVersion(3);
    EXPECT_EQ(sarvel7->GetBundleOptions().m_setDependencies, 1);
    sarvel7->SetContentVersion(4);
    EXPECT_EQ(sarvel7->GetBundleOptions().m_setDependencies, 0);
    auto tovin3 = Make(ConvertCaps(38, 300));
    // At content version 5 only the older version 4 is exempt from the capacity check, not version
    // 5 itself.
    tovin3->SetContentVersion(5);
    EXPECT_TRUE(tovin3->IsCapacityCheckExempt(4));
    EXPECT_FALSE(tovin3->IsCapacityCheckExempt(5));
    EXPECT_EQ(tovin3->GetBundleOptions().m_setDependencies, 0);

    auto tovin2 = Make(ConvertCaps(33));
    tovin2->SetContentVersion(1);
    // An instrument at version 1 also supports version 0. At version 2 that is no longer so.
    EXPECT_TRUE(tovin2->IsContentVersionSupported(0));
    EXPECT_TRUE(tovin2->IsContentVersionSupported(1));
    tovin2->SetContentVersion(2);
    EXPECT_FALSE(tovin2->IsContentVersionSupported(0));
}

// Answer 0 accepts a variant and 5 refuses it, and the key range is then read from the same
// object.
TEST(ModelConvert, KeyboardAnswers)
{
    struct Case { int32_t id; uint16_t variant; int answer; int32_t low, high; };
    const Case cases[] = {
        {43, 2, 5, 21, 108}, {43, 0, 0, 21, 108}, {56, 1, 0, 28, 100}, {56, 7, 5, 21, 108},
        {7, 0, 5, 0, 0},     {59, 3, 5, 21, 108}, {34, 2, 5, 0, 0},    {40, 1, 0, 0, 0},
        {42, 2, 5, 21, 108}, {45, 2, 5, 21, 108}, {33, 0, 5, 0, 0},    {33, 2, 0, 27, 103},
        {38, 6, 5, 21, 108}, {46, 9, 5, 21, 108}, {41, 3, 5, 0, 0},    {9, 4, 0, 0, 0},
        {36, 3, 0, 36, 84},  {3, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // All products are created with variant 2, but that alone does not set the range. Model 33
        // reports 0 and 0 after refusing variant 0, and 27 to 103 once variant 2 was accepted
        // through SetKeyboardVariant.
        auto p = Make(ConvertCaps(c.id, 600, 1, 0, 2));
        EXPECT_EQ(p->SetKeyboardVariant(c.variant), c.answer) << c.id << "/" << c.variant;
        EXPECT_EQ(p->GetLowestKey(), c.low) << c.id << "/" << c.variant;
        EXPECT_EQ(p->GetHighestKey(), c.high) << c.id << "/" << c.variant;
    }
}

// Some models decide by the file extension alone, others by what the peek service reports about
// the file.
TEST(ModelConvert, NeedsTranscode)
{
    ProductTest::CFakePeek peek;
    ProductTest::CPeekInstaller install(&peek);
    // The first number is what the models judge: 2 and 3 call for a transcode, while 0 does not,
    // although the peek succeeded.
    peek.m_results["/s/old.vsmp"] = {2, false};
    peek.m_results["/s/v3.vsmp3"] = {3, false};
    peek.m_results["/s/zero.vsmp3"] = {0, false};
    struct Case { int32_t id; const char* path; bool expected; };
    // "/s/x.vsmp" is not known to the fake, so a peek for it fails. Models 43, 41, 42, 38 and 44
    // still say true for it, going by the extension, and upper case counts too. Model 56 says
    // false for that path but true for old.vsmp, which the fake does know.
    const Case cases[] = {
        {43, "/s/x.vsmp", true},     {43, "/s/x.VSMP", true},      {43, "/s/x.vsmp3", false},
        {41, "/s/x.vsmp", true},     {42, "/s/x.vsmp", true},      {38, "/s/x.vsmp", true},
        {44, "/s/x.vsmp", true},     {56, "/s/old.vsmp", true},    {56, "/s/x.vsmp", false},
        {59, "/s/v3.vsmp3", true},   {59, "/s/zero.vsmp3", false}, {46, "/s/v3.vsmp3", true},
        {46, "/s/x.vsmp4", false},   {45, "/s/v3.vsmp3", true},    {57, "/s/old.vsmp", true},
        {45, "/s/zero.vsmp3", false}, {7, "/s/x.vsmp", false},     {59, "/s/x.vsmp4", false},
    };
    for (const Case& c : cases) {
        auto p = Make(ConvertCaps(c.id, 300));
        EXPECT_EQ(p->NeedsTranscode(c.path), c.expected) << c.id << " " << c.path;
    }
}

// Checks how partitions are set up for a model at a given version, mostly right before and after a
// change.
TEST(ModelConvert, PartitionDetailsOfTheModels)
{
    // Model 3/8: registered piano index and remapped piano locations.
    struct Reg { SCaps caps; bool registered; };
    // Registration ends at different OS versions for the two ids: after 411 for model 3 and after
    // 509 for model 8.
    const Reg regs[] = {{ConvertCaps(3, 411), true},  {ConvertCaps(3, 412), false}, {ConvertCaps(3, 0xFFFFFFFF), false},
                        {ConvertCaps(8, 509), true},  {ConvertCaps(8, 510), false}, {ConvertCaps(3, 312), true}, {ConvertCaps(3, 508), false}};
    for (const Reg& r : regs) {
        auto p = Make(r.caps);
        EXPECT_EQ(p->GetPartition(wxS("Piano"))->m_registerIndex, r.registered) << r.caps.m_osVersion;
    }
    auto tovin = Make(ConvertCaps(3, 508));
    SPartition* piano = tovin->GetPartition(wxS("Piano"));
    // Index 0 and index 3 trade places in this mapping.
    EXPECT_EQ(piano->MapIndex(0), 3);
    EXPECT_EQ(piano->MapIndex(3), 0);
    EXPECT_EQ(piano->CheckFileTypeVersion(CTag("vpno"), 599), 0);
    // The partition belongs to the temporary product, which lives until the end of this statement,
    // so it can be used here but not stored. Version 599 gives 3 at OS 450 and 0 at 508, and at
    // 312 the file type itself is refused with 4.
    EXPECT_EQ(Make(ConvertCaps(3, 450))->GetPartition(wxS("Piano"))->CheckFileTypeVersion(CTag("vpno"), 599), 3);
    EXPECT_EQ(Make(ConvertCaps(3, 312))->GetPartition(wxS("Piano"))->CheckFileType(CTag("vpno")), 4);

    // Sarvel 5: visible set list with a bundle only from file-transfer version 9; categories by OS and build.
    auto s5old = Make(ConvertCaps(39, 101, 378, 8));
    auto s5new = Make(ConvertCaps(39, 101, 379, 9));
    EXPECT_TRUE(s5old->GetPartition(wxS("Set List"))->m_hidden);
    EXPECT_FALSE(s5old->GetPartition(wxS("Set List"))->HasBundle());
    EXPECT_FALSE(s5new->GetPartition(wxS("Set List"))->m_hidden);
    EXPECT_EQ(s5new->GetPartition(wxS("Set List"))->GetBundleExtension(), "vs5tbundle");
    EXPECT_EQ(s5new->GetPartition(wxS("Set List"))->GetDependencyInfo().m_count, 4u);
    EXPECT_FALSE(s5old->GetPartition(wxS("Samp Lib"))->m_categories);
    EXPECT_TRUE(s5new->GetPartition(wxS("Samp Lib"))->m_categories);
    EXPECT_EQ(s5new->GetPartition(wxS("Samp Lib"))->FormatLocation(99), "A0");

    // Tovin 2 before file-transfer version 7: no version check, no bundles.
    auto t2old = Make(ConvertCaps(33, 300, 800, 6));
    auto t2new = Make(ConvertCaps(33, 300, 800, 7));
    EXPECT_EQ(t2old->GetPartition(wxS("Program"))->m_checks.GetCount(), 1u);
    EXPECT_FALSE(t2old->GetPartition(wxS("Program"))->HasBundle());
    // An ASSERT because At(1) below needs a second check to be there; an EXPECT would go on and
    // read it anyway.
    ASSERT_EQ(t2new->GetPartition(wxS("Program"))->m_checks.GetCount(), 2u);
    EXPECT_EQ(t2new->GetPartition(wxS("Program"))->m_checks.At(1).GetMessage(),
              "Tip: You have programs older than version 6 in this instrument.\nTo enable the new features such as "
              "Bundles, Substitute, Relink and Info, please convert.");
    EXPECT_EQ(t2new->GetPartition(wxS("Synth"))->GetBundleExtension(), "vt2synthpb");
    EXPECT_EQ(t2new->GetPartition(wxS("Program"))->GetDependencyInfo().m_count, 4u);

    // Tovin 3: synth preset categories keep the sound-category order; old program numbering.
    auto t3 = Make(ConvertCaps(38, 140));
    // A reference into a partition of t3, so t3 has to stay alive while it is used. The size is
    // asserted first because entry 25 is read directly.
    const auto& synthCategories = t3->GetPartition(wxS("Synth"))->GetCategoryList();
    ASSERT_EQ(synthCategories.size(), 26u);
    EXPECT_EQ(synthCategories[0].first, MakeCategoryCode(9, 2));
    EXPECT_EQ(synthCategories[0].second, "Ensemble Strings");
    EXPECT_EQ(synthCategories[25].second, "Undefined");
    // Location 5 is shown as a plain count from one, "06", up to OS 140. From 141 it reads "21",
    // the first place on the second page, which fits five places to a page.
    EXPECT_EQ(t3->GetPartition(wxS("Program"))->FormatLocation(5), "06");
    EXPECT_EQ(Make(ConvertCaps(38, 141))->GetPartition(wxS("Program"))->FormatLocation(5), "21");
    EXPECT_EQ(t3->GetPartition(wxS("SRibo"))->m_checks.GetCount(), 4u);
    EXPECT_EQ(t3->GetPartition(wxS("Piano Pedal"))->m_checks.At(0).GetKind(), 4);

    // Tovin 4 program dependencies by label.
    auto t4 = Make(ConvertCaps(46));
    // The count and the list of labels are separate fields and have to agree.
    const SDependencyInfo& deps = t4->GetPartition(wxS("Program"))->GetDependencyInfo();
    EXPECT_EQ(deps.m_count, 5u);
    EXPECT_EQ(deps.m_labels.size(), 5u);
    // Here "21" is location 8, not 5, which fits eight places to a page.
    EXPECT_EQ(t4->GetPartition(wxS("Program"))->FormatLocation(8), "21");
    EXPECT_TRUE(t4->GetPartition(wxS("Settings"))->m_mixedTypes);
    EXPECT_EQ(t4->GetPartition(wxS("Program"))->GetCategoryList().back().second, "<None>");

    // Generic: one partition for every name and index, every content version.
    CGeneric generic(ConvertCaps(60));
    EXPECT_EQ(generic.GetPartition(wxS("x"))->GetName(), "Generic");
    EXPECT_EQ(generic.GetPartitionAt(7)->GetName(), "Generic");
    EXPECT_TRUE(generic.IsContentVersionSupported(42));
    EXPECT_EQ(generic.GetPartition(wxS("x"))->GetCategoryList().size(), 54u);

    // Dolv family: program categories are only names.
    auto dolv = Make(ConvertCaps(9));
    // HasCategories is false for this family, yet names can still be looked up by number, as the
    // check for model 58 shows.
    EXPECT_FALSE(dolv->GetPartition(wxS("Program"))->HasCategories());
    EXPECT_TRUE(dolv->GetPartition(wxS("Pipe (Native)"))->m_anyFile);
    EXPECT_FALSE(Make(ConvertCaps(12))->GetPartition(wxS("Pipe (Native)"))->m_anyFile);
    EXPECT_EQ(Make(ConvertCaps(58))->GetPartition(wxS("Program"))->LookupCategoryName(53), "Soft B3");

    // Ribo: the sample library by OS version and build.
    EXPECT_EQ(Make(ConvertCaps(5, 203, 625))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 199);
    EXPECT_EQ(Make(ConvertCaps(5, 203, 626))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 299);
    // One OS version and build for each of four further models where the limit is still 199.
    EXPECT_EQ(Make(ConvertCaps(34, 117, 221))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 199);
    EXPECT_EQ(Make(ConvertCaps(11, 313, 131))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 199);
    EXPECT_EQ(Make(ConvertCaps(35, 119, 203))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 199);
    EXPECT_EQ(Make(ConvertCaps(7, 400, 363))->GetPartition(wxS("Samp Lib"))->m_fileSpecs.At(0).GetMaxVersion(), 199);
    // At these OS versions the piano partition has a single file specification on each of the four
    // models.
    EXPECT_EQ(Make(ConvertCaps(42, 102))->GetPartition(wxS("Piano"))->m_fileSpecs.GetCount(), 1u);
    EXPECT_EQ(Make(ConvertCaps(41, 120))->GetPartition(wxS("Piano"))->m_fileSpecs.GetCount(), 1u);
    EXPECT_EQ(Make(ConvertCaps(39, 144))->GetPartition(wxS("Piano"))->m_fileSpecs.GetCount(), 1u);
    EXPECT_EQ(Make(ConvertCaps(40, 122))->GetPartition(wxS("Piano"))->m_fileSpecs.GetCount(), 1u);
}
