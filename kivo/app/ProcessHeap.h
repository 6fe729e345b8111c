#pragma once
// Heap settings for processes that read large files (a project of 100,000 lines, a folder
// of 100,000 names) and build many small objects from them.

namespace Kivo {

// Grows the heap once by a reserve whose whole 2 MB stretches may use large pages where the
// system offers them on request, and serves blocks up to 32 MB (a whole project file) from
// the heap. A fresh process then faults once per 2 MB instead of once per 4 KB as it first
// touches what it reads and builds. Does nothing where malloc is not the C library's own
// heap (sanitizer builds), and on later calls. Call on the main thread, before other
// threads start.
void PrepareHeapForLargeData();

// Blocks up to 32 MB come from the heap and up to 64 MB may stay free at its top (the C
// library's own limits once it has seen large blocks freed, set from the start), with no
// reserve and no large pages: a block freed and asked for again (a stroke's samples, once
// per encode job) reuses pages already touched instead of fresh ones the kernel must map
// and clear. PrepareHeapForLargeData includes it. Any thread; later calls change nothing.
void KeepLargeBlocksOnHeap();

}  // namespace Kivo
