#pragma once
// Shared helpers of the project-model tests: a recording view and builders of
// small projects with zones, strokes and media files.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "project/Project.h"
#include "project/ZoneKeyRange.h"

namespace ProjectTest {

using namespace Project;

// Records every change notification the project delivers.
class CRecorder : public IView {
public:
    void OnSync(CProject&, const CSyncInfo& info) override { m_infos.push_back(info); }
    void OnProjectOpen(CProject&) override {}
    void OnProjectClose(CProject&) override {}

    std::vector<CSyncInfo> m_infos;
};

// Counts the items of one operation and kind.
int Count(const CSyncInfo& info, int op, int kind);
// Counts every item of a kind.
int CountKind(const CSyncInfo& info, int kind);

// A project with a recorder attached; Flush delivers the posted notifications.
class CProjectFixture : public ::testing::Test {
protected:
    CProjectFixture();
    ~CProjectFixture() override;

    void Flush();
    // Drops what was delivered so far.
    void Reset();
    // The last delivered notification (fails the test when there is none).
    const CSyncInfo& Last();

    // Adds a media file with a unique path; answers its id.
    int AddMedia();
    // Adds a stroke of a media file at a key through AddStrokeAndUpdate.
    int AddStrokeAt(int key, int mediaId, bool enabled = true, int strength = 0);
    // Adds an enabled zone with one stroke at each root, highest first.
    void AddZones(const std::vector<int>& roots, int mediaId);
    // Sets a zone's range and enabled flag directly, bypassing every rule.
    void SetRangeRaw(int root, int bottom, int top, bool enabled = true);
    CZone& ZoneAt(int root);
    int Btm(int root) { return ZoneAt(root).GetInt(kZoneBtmNote); }
    int Top(int root) { return ZoneAt(root).GetInt(kZoneTopNote); }

    std::unique_ptr<CProject> m_project;
    CRecorder m_view;
    int m_nextPath = 0;
};

// Zones sharing one media file, for the key-range tests.
class CKeyRangeFixture : public CProjectFixture {
protected:
    CZoneKeyRange& Ranges() { return m_project->GetKeyRange(); }
    // Adds a media file and a zone at each root, then drops the notifications.
    void SetUpZones(const std::vector<int>& roots);
    // SetRangeRaw on enabled zones, each given as {root, bottom, top}.
    void SetRangesRaw(std::initializer_list<std::array<int, 3>> ranges);

    int m_media = -1;
};

}  // namespace ProjectTest
