#include "tests/support/ContactSheet.h"

#include <algorithm>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

namespace VaskTest {

std::vector<std::filesystem::path> ListScreenshots(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_regular_file() && path.extension() == ".png" &&
            path.filename().string().rfind("contact-sheet", 0) != 0)
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ContactSheetName(size_t index)
{
    return index == 0 ? std::string("contact-sheet.png") : "contact-sheet-" + std::to_string(index + 1) + ".png";
}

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
    const auto draw = [&] {
        const int sheetHeight = y + rowHeight + kGap;
        wxBitmap sheet(sheetWidth, sheetHeight, 24);
        wxMemoryDC dc(sheet);
        dc.SetBackground(wxBrush(wxColour(255, 255, 255)));
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(wxColour(0, 0, 0));
        for (const STile& tile : tiles) {
            dc.DrawText(tile.m_name, tile.m_rect.x, tile.m_rect.y - labelHeight);
            if (tile.m_image.IsOk()) {
                dc.DrawBitmap(wxBitmap(tile.m_image), tile.m_rect.GetPosition(), false);
                dc.SetPen(wxPen(wxColour(128, 128, 128)));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(wxRect(tile.m_rect).Inflate(1));
            }
        }
        dc.SelectObject(wxNullBitmap);
        sheets.push_back(sheet.ConvertToImage());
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
        x += std::max(size.x, 120) + kGap;
        rowHeight = std::max(rowHeight, labelHeight + size.y);
        sheetWidth = std::max(sheetWidth, x);
        tiles.push_back(std::move(tile));
    }
    draw();
    return sheets;
}

}  // namespace VaskTest
