/*
 * Collects the PNG screenshots of a folder and lays them out as labelled tiles on one or more
 * in-memory images. The layout loop gathers tiles row by row; when a new row would pass the height
 * limit, the gathered tiles are painted onto a sheet and the layout starts again from the top. The
 * tiles left after the loop make the last sheet. Listing and naming share the contact-sheet
 * prefix, so sheets saved under these names are not taken for screenshots in a later run.
 */
#include "tests/support/ContactSheet.h"

#include <algorithm>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

namespace VaskTest {

// A folder that cannot be opened gives an empty list, because the iterator takes an error code and
// then starts at its end.
std::vector<std::filesystem::path> ListScreenshots(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        // Searching backwards from position 0 can match only at the start of the name:
        // contact-sheet-2.png is left out, my-contact-sheet.png is kept. The extension test is
        // case-sensitive.
        if (entry.is_regular_file() && path.extension() == ".png" &&
            path.filename().string().rfind("contact-sheet", 0) != 0)
            files.push_back(path);
    }
    // Directory iteration has no defined order; sorting makes the tile order repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string ContactSheetName(size_t index)
{
    return index == 0 ? std::string("contact-sheet.png") : "contact-sheet-" + std::to_string(index + 1) + ".png";
}

namespace {

// A file name drawn once in black on white, as an image to paste.
wxImage LabelImage(const wxString& text, const wxFont& font, int height)
{
    // Text can be measured only with a bitmap selected into the memory DC; one pixel is enough
    // because nothing is drawn.
    wxBitmap probe(1, 1);
    wxMemoryDC measure(probe);
    measure.SetFont(font);
    // An empty text has no width, and a bitmap of width 0 would be invalid.
    const int width = std::max(1, measure.GetTextExtent(text).x);
    measure.SelectObject(wxNullBitmap);
    wxBitmap bitmap(width, height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 255, 255)));
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(0, 0, 0));
    dc.DrawText(text, 0, 0);
    // The bitmap must be released from the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// Blends a picture with transparency over white, as it shows on the sheet.
void FlattenOnWhite(wxImage& image)
{
    // The image must have an alpha channel, since the loop reads it without a check.
    unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    // Adding 127 before dividing by 255 rounds to the nearest value. A black pixel with alpha 128
    // becomes (0 + 255 x 127 + 127) / 255 = 127, and alpha 0 gives pure white.
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[3 * i + c] = static_cast<unsigned char>((rgb[3 * i + c] * alpha[i] + 255 * (255 - alpha[i]) + 127) / 255);
    image.ClearAlpha();
}

// A one-pixel grey frame around rect, inside the sheet.
void Frame(wxImage& sheet, const wxRect& rect)
{
    // Growing the rectangle by one puts the line just outside the picture, so no picture pixel is
    // covered; the intersection keeps the writes within the sheet.
    const wxRect r = wxRect(rect).Inflate(1).Intersect(wxRect(sheet.GetSize()));
    if (r.IsEmpty())
        return;
    sheet.SetRGB(wxRect(r.x, r.y, r.width, 1), 128, 128, 128);
    sheet.SetRGB(wxRect(r.x, r.GetBottom(), r.width, 1), 128, 128, 128);
    sheet.SetRGB(wxRect(r.x, r.y, 1, r.height), 128, 128, 128);
    sheet.SetRGB(wxRect(r.GetRight(), r.y, 1, r.height), 128, 128, 128);
}

}  // namespace

std::vector<wxImage> ComposeContactSheets(const std::vector<std::filesystem::path>& files, int width, int maxHeight)
{
    std::vector<wxImage> sheets;
    if (files.empty())
        return sheets;
    constexpr int kGap = 12;
    const wxFont font(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
    struct STile {
        wxImage m_image;
        wxString m_name;
        wxRect m_rect;  // image area; the name sits above it
    };
    int labelHeight = 0;
    {
        wxBitmap probe(1, 1);
        wxMemoryDC dc(probe);
        dc.SetFont(font);
        labelHeight = dc.GetCharHeight() + 2;
    }
    std::vector<STile> tiles;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    int sheetWidth = 0;
    // Pixels are copied straight into the sheet's memory: no drawing surface the size of a sheet.
    const auto draw = [&] {
        // y is the top of the last row, so its height and a bottom margin complete the sheet.
        const int sheetHeight = y + rowHeight + kGap;
        wxImage sheet(sheetWidth, sheetHeight, false);
        std::fill_n(sheet.GetData(), static_cast<size_t>(sheetWidth) * sheetHeight * 3, 255);
        for (STile& tile : tiles) {
            // A long name may reach past its own tile; the tile to its right is pasted later and
            // covers the overlap.
            sheet.Paste(LabelImage(tile.m_name, font, labelHeight), tile.m_rect.x, tile.m_rect.y - labelHeight);
            if (tile.m_image.IsOk()) {
                if (tile.m_image.HasAlpha())
                    FlattenOnWhite(tile.m_image);
                sheet.Paste(tile.m_image, tile.m_rect.x, tile.m_rect.y);
                Frame(sheet, tile.m_rect);
            }
        }
        sheets.push_back(std::move(sheet));
        tiles.clear();
        x = kGap;
        y = kGap;
        rowHeight = 0;
        sheetWidth = 0;
    };
    for (const auto& file : files) {
        STile tile;
        tile.m_name = wxString::FromUTF8(file.filename().string());
        tile.m_image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
        const wxSize size = tile.m_image.IsOk() ? tile.m_image.GetSize() : wxSize(120, 20);
        // The first test keeps a picture wider than the sheet from breaking an empty row. At width
        // 1600, pictures of 500 pixels start at 12, 524 and 1036; the fourth would start at 1548
        // and wraps.
        if (x > kGap && x + size.x + kGap > width) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        // A row that would pass the limit starts the next sheet.
        if (!tiles.empty() && x == kGap && y + labelHeight + size.y + kGap > maxHeight) {
            y -= kGap;  // the row break above added a gap the finished sheet does not need
            draw();
        }
        tile.m_rect = wxRect(x, y + labelHeight, size.x, size.y);
        // A narrow picture still takes 120 pixels, which leaves its name some room.
        x += std::max(size.x, 120) + kGap;
        rowHeight = std::max(rowHeight, labelHeight + size.y);
        // x already includes the gap after the tile, which serves as the right margin.
        sheetWidth = std::max(sheetWidth, x);
        tiles.push_back(std::move(tile));
    }
    // At least one tile is waiting here: files is not empty, and each pass adds its tile after any
    // sheet it finishes.
    draw();
    return sheets;
}

}  // namespace VaskTest
