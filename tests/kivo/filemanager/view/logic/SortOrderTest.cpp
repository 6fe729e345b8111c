/*
 * Sorts small lists through CRowModel and compares the resulting order of banks and locations.
 * SortedPlaces is the shared path: it turns plain rows into items, gives the model pointers to
 * them, sets the sort column, sorts and reads the places back. Two tests prepare a model first and
 * pass it in, so its category or bank settings carry into the sort. The items live only inside
 * that call, which is why the model's rows are cleared before it returns. The remaining checks ask
 * a model directly about direction and order tables.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ListFixtures.h"
#include "kivo/product/vocabulary/SoundCategories.h"

using namespace ListTest;

namespace {

// The defaults let a table row give just the fields its case depends on.
struct SSortRow {
    const char* name;
    int32_t bank;
    int32_t location;
    int64_t time = 0;
    int32_t category = 0;
    int32_t size = 100;
};

// Each entry in clicks is a column and a way to choose it. True acts like a click on the header,
// which can turn the direction round, and false sets the column to ascending outright. A preset
// model keeps its own settings, and with no clicks its current sort is used.
std::vector<std::pair<int32_t, int32_t>> SortedPlaces(const std::vector<SSortRow>& input,
                                                      const std::vector<std::pair<int32_t, bool>>& clicks,
                                                      CRowModel* preset = nullptr)
{
    CRowModel own;
    CRowModel& model = preset ? *preset : own;
    std::vector<CItem> items;
    items.reserve(input.size());
    for (const SSortRow& r : input)
        items.emplace_back(MakeFile(r.name, r.bank, r.location, r.size, 0, 1, r.time, r.category), &model);
    std::vector<CItem*> rows;
    // Addresses are taken only after the vector has its final size, so no later growth can move
    // the items.
    for (CItem& i : items)
        rows.push_back(&i);
    model.SetRows(rows);
    for (const auto& [column, select] : clicks) {
        if (select)
            model.SelectColumn(column);
        else
            model.SetSort(column, false);
    }
    model.Sort();
    std::vector<std::pair<int32_t, int32_t>> out;
    for (CItem* i : model.GetRows())
        out.emplace_back(i->GetBank(), i->GetLocation());
    // A preset model outlives the items, so it must not keep pointers to them.
    model.ClearRows();
    return out;
}

using TPlaces = std::vector<std::pair<int32_t, int32_t>>;

// Equal keys fall back to ascending location, even when the column is descending. For info the
// keys are "one", "c", "one", "C" and "b", which gives b, then c and C by location, then the two
// "one" rows.
TEST(SortOrder, ColumnsAndTieBreaks)
{
    const std::vector<SSortRow> names = {{"b", 0, 4}, {"A", 0, 2}, {"a", 0, 1}, {"B", 0, 3}, {"c", 0, 0}};
    struct SCase {
        const char* what;
        std::vector<SSortRow> rows;
        std::vector<std::pair<int32_t, bool>> clicks;
        TPlaces expected;
    } const cases[] = {
        {"name ascending, equal names by location", names, {{0, false}, {2, true}},
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 0}}},
        {"name twice: descending, equal names still ascending by location", names, {{0, false}, {2, true}, {2, true}},
         {{0, 0}, {0, 3}, {0, 4}, {0, 1}, {0, 2}}},
        {"info: the part after the last underscore, case ignored",
         {{"beta_one", 0, 0}, {"x_c", 0, 1}, {"alpha_one", 0, 2}, {"a_b_C", 0, 3}, {"b", 0, 4}},
         {{3, false}},
         {{0, 4}, {0, 1}, {0, 3}, {0, 0}, {0, 2}}},
        {"date: empty time counts 0", {{"x", 0, 3, 50}, {"y", 0, 1, 0}, {"z", 0, 0, 50}, {"w", 0, 2, 10}},
         {{7, false}},
         {{0, 1}, {0, 2}, {0, 0}, {0, 3}}},
        {"bank -1 sorts after every bank", {{"x", -1, 0}, {"y", 5, 9}, {"z", 0, 3}}, {{1, false}},
         {{0, 3}, {5, 9}, {-1, 0}}},
        {"size", {{"x", 0, 0, 0, 0, 300}, {"y", 0, 1, 0, 0, 100}, {"z", 0, 2, 0, 0, 200}}, {{6, false}},
         {{0, 1}, {0, 2}, {0, 0}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SortedPlaces(c.rows, c.clicks), c.expected);
    }
}

// Turns the direction only on a second click on the same column: column 2 goes to descending,
// column 6 takes that over, and the next click on 6 returns to ascending.
TEST(SortOrder, AnotherColumnKeepsTheDirection)
{
    CRowModel m;
    m.SetSort(2, false);
    m.SelectColumn(2);
    EXPECT_TRUE(m.IsDescending());
    m.SelectColumn(6);
    EXPECT_EQ(m.GetColumn(), 6);
    EXPECT_TRUE(m.IsDescending());
    m.SelectColumn(6);
    EXPECT_FALSE(m.IsDescending());
}

TEST(SortOrder, CategoryIndexOrder)
{
    using namespace Kivo::Product;
    // Codes of the index in reverse, one unknown code and -1.
    const uint32_t first = [] {
        const auto p = SoundCategoryIndex(0).GetCategory();
        return MakeCategoryCode(p.m_category, p.m_subCategory);
    }();
    const uint32_t last = [] {
        const auto p = SoundCategoryIndex(25).GetCategory();
        return MakeCategoryCode(p.m_category, p.m_subCategory);
    }();
    CRowModel model;
    EXPECT_EQ(model.GetCategoryOrder(first), 0);
    EXPECT_EQ(model.GetCategoryOrder(last), 25);
    // Codes outside the index get 0, the same order as the first code, so they can't be told apart
    // from it by order.
    EXPECT_EQ(model.GetCategoryOrder(0xFFFFFFFFu), 0);
    EXPECT_EQ(model.GetCategoryOrder(MakeCategoryCode(40, 0)), 0);
    EXPECT_EQ(model.GetCategoryOrder(MakeCategoryCode(0, 200)), 0);
    for (uint32_t i = 0; i < 26; ++i) {
        const auto p = SoundCategoryIndex(i).GetCategory();
        // The order may be lower than the position, which leaves room for a code that the index
        // lists more than once.
        EXPECT_LE(model.GetCategoryOrder(MakeCategoryCode(p.m_category, p.m_subCategory)), int32_t(i));
    }

    model.SetCategoryByIndex(true);
    // The -1, the first code and the unknown code all have order 0 and fall back to locations 1, 2
    // and 3. The last code has order 25 and ends the list, although its location is 0.
    const TPlaces sorted = SortedPlaces({{"a", 0, 0, 0, int32_t(last)}, {"b", 0, 1, 0, -1}, {"c", 0, 2, 0, int32_t(first)},
                                         {"d", 0, 3, 0, int32_t(MakeCategoryCode(40, 1))}},
                                        {{5, false}}, &model);
    EXPECT_EQ(sorted, (TPlaces{{0, 1}, {0, 2}, {0, 3}, {0, 0}}));
}

// Each model holds its own order table: models made and dropped around one leave its lookups alone.
TEST(SortOrder, CategoryOrderIsEachModelsOwn)
{
    const auto p = Kivo::Product::SoundCategoryIndex(25).GetCategory();
    const uint32_t code = Kivo::Product::MakeCategoryCode(p.m_category, p.m_subCategory);
    auto first = std::make_unique<CRowModel>();
    CRowModel second;
    EXPECT_EQ(first->GetCategoryOrder(code), 25);
    // Destroys one model while another is alive. The second must still answer 25 from its own
    // table.
    first.reset();
    EXPECT_EQ(second.GetCategoryOrder(code), 25);
    CRowModel third;
    EXPECT_EQ(third.GetCategoryOrder(code), 25);
    EXPECT_EQ(second.GetCategoryOrder(code), 25);
}

// The table reverses banks 0 to 5, so bank 5 gets 0, bank 2 gets 3 and bank 0 gets 5. Bank 7 lies
// outside it and keeps its number, and bank -1 still comes last.
TEST(SortOrder, BankOrderMapsBanksZeroToFive)
{
    CRowModel model;
    const int32_t order[] = {5, 4, 3, 2, 1, 0};
    model.SetBankOrder(order, 6);
    EXPECT_TRUE(model.HasBankOrder());
    EXPECT_EQ(model.GetBankOrderEntry(0), 5);
    EXPECT_EQ(model.GetBankOrderEntry(6), 6);
    model.SetSort(1, false);
    model.SelectColumn(0);  // copies the bank order into the sort state
    // Returns to the bank column in ascending order, as the click on column 0 was needed just for
    // the copy.
    model.SetSort(1, false);
    const TPlaces sorted =
        SortedPlaces({{"a", 0, 0}, {"b", 5, 0}, {"c", 7, 0}, {"d", 2, 1}, {"e", 2, 0}, {"f", -1, 0}}, {}, &model);
    EXPECT_EQ(sorted, (TPlaces{{5, 0}, {2, 0}, {2, 1}, {0, 0}, {7, 0}, {-1, 0}}));
    model.SetBankOrder(nullptr, 0);
    EXPECT_FALSE(model.HasBankOrder());
}

}  // namespace
