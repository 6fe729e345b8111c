/*
 * Pins how MakeSafeFileName replaces each separator or control character with one underscore, and
 * empty or dot-directory names with "Unnamed".
 */
#include <gtest/gtest.h>

#include "kivo/filemanager/manager/SafeFileName.h"

namespace Kivo::FileManager {
namespace {

TEST(SafeFileNameTest, NamesStayInsideTheirFolder)
{
    // Dots survive elsewhere: "../x" loses only its slash, giving ".._x".
    const struct {
        wxString name;
        wxString safe;
    } cases[] = {
        {"Bells", "Bells"},
        {"", "Unnamed"},
        {".", "Unnamed"},
        {"..", "Unnamed"},
        {"../x", ".._x"},
        {"/etc/x", "_etc_x"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {wxString("a\tb\x01", 4), "a_b_"},
        {"...", "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeSafeFileName(c.name), c.safe);
    }
    // Built in pieces because a plain literal would end at the NUL.
    wxString withNul("a");
    withNul += wxUniChar(0);
    withNul += "b";
    EXPECT_EQ(MakeSafeFileName(withNul), "a_b");
}

}  // namespace
}  // namespace Kivo::FileManager
