/*
 * Checks that exit hooks join a shared list when constructed, run once in that order, and leave it
 * when run or destroyed; g_ran outlives each test, so both clear it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivo/app/AppExit.h"

namespace {
std::vector<std::string> g_ran;

class CHook : public Kivo::CAppExit {
public:
    explicit CHook(std::string name) : m_name(std::move(name)) {}
    void OnExit() override { g_ran.push_back(m_name); }

private:
    std::string m_name;
};
}  // namespace

TEST(AppExit, HooksRunOnceInRegistrationOrder)
{
    g_ran.clear();
    Kivo::CAppExit::RunAll();  // start from an empty list
    // The names are not in alphabetical order, so b, a, c can only come from registration.
    CHook b("b"), a("a"), c("c");
    EXPECT_EQ(Kivo::CAppExit::GetCount(), 3u);
    Kivo::CAppExit::RunAll();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Kivo::CAppExit::GetCount(), 0u);
    // Hooks stay alive but are not run again.
    Kivo::CAppExit::RunAll();
    EXPECT_EQ(g_ran.size(), 3u);
}

TEST(AppExit, DestroyedHookLeavesTheList)
{
    g_ran.clear();
    Kivo::CAppExit::RunAll();
    CHook keep("keep");
    { CHook gone("gone"); }
    Kivo::CAppExit::RunAll();
    EXPECT_EQ(g_ran, std::vector<std::string>{"keep"});
}
