/*
 * Writes a fontconfig file and its cache folder below the given folder, then exports the file's
 * path through the environment. Fontconfig reads that variable when it initialises, so the export
 * has to come first.
 */
#include "tests/support/TestFonts.h"

#include <cstdlib>
#include <fstream>

namespace VaskTest {

void UseTestFonts(const std::filesystem::path& folder)
{
    // An empty path leaves the environment and the disk untouched.
    if (folder.empty())
        return;
    const std::filesystem::path cache = folder / "fontconfig-cache";
    // Creates folder itself too when it is missing, so the stream below can open its file there.
    std::filesystem::create_directories(cache);
    const std::filesystem::path file = folder / "fonts.conf";
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
           "<fontconfig>\n"
           "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
           "  <cachedir>"
        << cache.string()
        << "</cachedir>\n"
           "  <selectfont><rejectfont>\n"
           "    <glob>*/DejaVuSerif*</glob><glob>*/DejaVuSansMono*</glob><glob>*/DejaVuMath*</glob>\n"
           "    <glob>*/DejaVuSansCondensed*</glob><glob>*/DejaVuSans-ExtraLight*</glob>\n"
           "  </rejectfont></selectfont>\n"
           "  <match target=\"pattern\">\n"
           "    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>DejaVu Sans</string></edit>\n"
           "  </match>\n"
           "  <match target=\"font\">\n"
           "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
           "    <edit name=\"hinting\" mode=\"assign\"><bool>true</bool></edit>\n"
           "    <edit name=\"hintstyle\" mode=\"assign\"><const>hintslight</const></edit>\n"
           "    <edit name=\"rgba\" mode=\"assign\"><const>none</const></edit>\n"
           "    <edit name=\"embeddedbitmap\" mode=\"assign\"><bool>false</bool></edit>\n"
           "  </match>\n"
           "</fontconfig>\n";
    // Closing flushes the buffered text, so the check below also sees a failed write and a partial
    // file is not exported.
    out.close();
    // The last argument replaces a value already set in the environment.
    if (out)
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace VaskTest
