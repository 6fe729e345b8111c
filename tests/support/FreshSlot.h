#pragma once
// A fresh T in its services registry slot (kivo/app/Services.h) around every test of the
// binary, so what one test leaves in a process-wide object (a system value, a cached
// estimate) never reaches the next, whatever order they run in. Register once per binary,
// at namespace scope in one of its sources:
//   const bool kFreshSystem = VaskTest::FreshSlotEachTest<Project::CSystem>();
// A test that installs its own with a scoped guard still wins for the guard's lifetime.

#include <gtest/gtest.h>

#include <memory>

#include "kivo/app/Services.h"

namespace VaskTest {

template <class T>
class TFreshSlotEachTest : public ::testing::EmptyTestEventListener {
public:
    // Runs before the fixture is made.
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_fresh = std::make_unique<T>();
        m_previous = Kivo::TService<T>::Install(m_fresh.get());
    }
    // Runs after the fixture is gone.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        Kivo::TService<T>::Install(m_previous);
        m_previous = nullptr;
        m_fresh.reset();
    }

private:
    std::unique_ptr<T> m_fresh;
    T* m_previous = nullptr;
};

// Appends the listener to the binary's (gtest owns it); answers true for a static initializer.
template <class T>
bool FreshSlotEachTest()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshSlotEachTest<T>);
    return true;
}

}  // namespace VaskTest
