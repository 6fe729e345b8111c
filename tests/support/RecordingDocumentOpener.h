#pragma once
// A document opener that only records the paths it is asked to open.

#include <vector>

#include "kivo/app/DocumentOpener.h"

namespace VaskTest {

class CRecordingDocumentOpener : public Kivo::IDocumentOpener {
public:
    void OpenDocument(const wxString& path) override { m_paths.push_back(path); }
    std::vector<wxString> m_paths;
};

}  // namespace VaskTest
