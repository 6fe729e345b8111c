/*
 * Keeps the process's one list of selectable sample-format versions, built on the first request
 * and held until it is destroyed. Callers pick an entry by its position.
 */
#include "codec/CodecVersionList.h"

#include <memory>
#include <stdexcept>

namespace Codec {

namespace {
std::unique_ptr<CodecVersionList> g_list;

void CreateCodecVersionList(CodecVersionList& list)
{
    // kDefaultCodecVersionIndex 3 means "v3 B (vsmp3)" here; a row inserted above it would shift
    // that choice.
    list = {
        {"NOT DONE - v2 A (vsmp)", {2, 0, 1, 0}},
        {"NOT DONE - v2 B (vsmp)", {2, 1, 1, 0}},
        {"v3 A (vsmp3)", {3, 0, 2, 12}},
        {"v3 B (vsmp3)", {3, 1, 2, 12}},
        {"v4 (vsmp4)", {4, 0, 2, 5}},
    };
}
}  // namespace

CodecVersionList& GetCodecVersionList()
{
    if (!g_list) {
        g_list = std::make_unique<CodecVersionList>();
        CreateCodecVersionList(*g_list);
    }
    return *g_list;
}

const CodecVersion& GetCodecVersion(const CodecVersionList& list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw std::out_of_range("invalid vector<T> subscript");
    return list[static_cast<size_t>(index)].m_version;
}

void DestroyCodecVersionList()
{
    // References handed out earlier dangle after this.
    g_list.reset();
}

}  // namespace Codec
