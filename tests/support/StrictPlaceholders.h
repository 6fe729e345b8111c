#pragma once
// Strict layouts for the GUI test binaries: while a CStrictPlaceholders exists (the GUI
// test main makes one), every placeholder a window makes for a control its layout lacks
// fails the running test with the control's name. Tests of the placeholder behaviour
// itself hold a CAllowPlaceholders.
#include "kivo/app/Services.h"
#include "widgets/PlaceholderReport.h"

namespace VaskTest {

class CStrictPlaceholders : public Widgets::IPlaceholderReport {
public:
    CStrictPlaceholders() : m_guard(*this) {}
    void OnPlaceholder(const wxString& layoutName, const wxString& className) override;

private:
    Kivo::TScopedService<Widgets::IPlaceholderReport> m_guard;
};

// Placeholders are made quietly for the guard's lifetime.
class CAllowPlaceholders {
public:
    CAllowPlaceholders() : m_guard(nullptr) {}

private:
    Kivo::TScopedService<Widgets::IPlaceholderReport> m_guard;
};

}  // namespace VaskTest
