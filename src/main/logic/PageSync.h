#pragma once
// What of a change notification the editor pages get: a copy of the change set whose
// filters follow the page switch and the project's focus.

#include "project/SyncInfo.h"

namespace Project {
class CProject;
}

namespace ViewLogic {

// A page switch ("tabFocus" changed) lets every object through; otherwise a focused media
// file and then a valid focus narrow the filters to what is focused, widened again where
// that focus itself moved.
Project::CSyncInfo MakePageSync(const Project::CProject& project, const Project::CSyncInfo& info);

}  // namespace ViewLogic
