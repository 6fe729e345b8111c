/*
 * Turns a placeholder report into a non-fatal failure, so the running test carries on and can
 * report further ones.
 */
#include "tests/support/StrictPlaceholders.h"

#include <gtest/gtest.h>

namespace VaskTest {

void CStrictPlaceholders::OnPlaceholder(const wxString& layoutName, const wxString& className)
{
    ADD_FAILURE() << "a placeholder " << className.utf8_string() << " stands in for the layout's control \""
                  << layoutName.utf8_string() << "\" (missing or of another class)";
}

}  // namespace VaskTest
