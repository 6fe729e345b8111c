#pragma once
// Import warning levels of strokes (0 none, 1 and 2 warnings): queries and
// clearing for the views. Works on the project the installed source answers.
// GUI thread only.

#include <functional>

namespace Project {

class CProject;
class CSyncInfo;

class CStrokeWarnings {
public:
    // Answers the current project, or nullptr when there is none.
    using ProjectSource = std::function<CProject*()>;

    // An empty source follows the current document (project/CurrentProject.h).
    explicit CStrokeWarnings(ProjectSource source = {});
    CStrokeWarnings(const CStrokeWarnings&) = delete;
    CStrokeWarnings& operator=(const CStrokeWarnings&) = delete;

    // Create makes an instance and installs it in the registry's slot (kivo/app/Services.h),
    // deleting the one installed before; Destroy removes the installed one and deletes it, so
    // both are only for what Create made. SetInstance installs without handing over
    // ownership (null removes). Get: the installed instance, or nullptr.
    static CStrokeWarnings* Create(ProjectSource source = {});
    static void Destroy();
    static CStrokeWarnings* Get();
    static void SetInstance(CStrokeWarnings* instance);

    void ClearAll();
    void ClearZone(int rootKey);
    void ClearStroke(int strokeId);

    bool ZoneHasWarning(int rootKey) const;
    bool StrokeHasWarning(int strokeId) const;
    int GetZoneWarning(int rootKey) const;
    int GetFocusZoneWarning(int index) const;

    void OnProjectSync(CProject& project, const CSyncInfo& info);

private:
    CProject* Project() const { return m_source ? m_source() : nullptr; }

    ProjectSource m_source;
};

}  // namespace Project
