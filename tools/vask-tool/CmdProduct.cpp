// vask-tool product: which model class the factory chooses for an identity.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "kivo/product/ProductFactory.h"
#include "tools/vask-tool/Command.h"

namespace {

// Builds an identity from the command line, makes it the current product and prints the chosen
// class with its name, version limits, keys, backup data and partitions. RunProduct must call
// SetCurrentProduct before GetCurrentProduct, because the choice is passed on through that shared
// current product. ClassName reads the dynamic type and falls back to the raw type name when
// demangling fails; the demangled buffer comes from malloc, so it is copied and then freed.
std::string ClassName(const Kivo::Product::CProductBase& product)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(product).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(product).name();
    std::free(name);
    return out;
}

// Two values are markers rather than versions and are given words; any other is printed as a plain
// decimal number.
std::string ProductVersionText(uint32_t v)
{
    if (v == Kivo::Product::kOpenVersion) return "open";
    if (v == 0xFFFFFFFFu) return "unset";
    return std::to_string(v);
}

// Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. Trailing characters and an empty text are refused.
bool ParseAnyBaseLong(const std::string& text, long& out)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && end && *end == 0;
}

int RunProduct(const VaskTool::Args& args)
{
    using namespace Kivo::Product;
    long id = 0, os = 0, build = 0, variant = 0;
    // The count is tested first, so the short-circuit keeps the args accesses in range. VARIANT
    // stays 0 when it is left out.
    if (args.size() < 3 || args.size() > 4 || !ParseAnyBaseLong(args[0], id) || !ParseAnyBaseLong(args[1], os) ||
        !ParseAnyBaseLong(args[2], build) || (args.size() == 4 && !ParseAnyBaseLong(args[3], variant))) {
        std::fprintf(stderr, "usage: vask-tool product ID OSx100 BUILD [VARIANT]\n");
        return 2;
    }
    SCaps caps;
    caps.m_modelId = static_cast<int32_t>(id);
    caps.m_osVersion = static_cast<uint32_t>(os);
    caps.m_build = static_cast<uint32_t>(build);
    caps.m_ftVersion = 0;
    caps.m_keyboardVariant = static_cast<uint32_t>(variant);
    const int result = SetCurrentProduct(caps);
    const CProductBase& p = *GetCurrentProduct();
    std::printf("result: %d\n", result);
    std::printf("class: %s\n", ClassName(p).c_str());
    std::printf("name: %s\n", p.GetName().utf8_string().c_str());
    std::printf("os: min %s, recommended %s, max %s\n", ProductVersionText(p.GetMinVersion()).c_str(),
                ProductVersionText(p.GetRecommendedVersion()).c_str(), ProductVersionText(p.GetMaxVersion()).c_str());
    std::printf("keys: %d..%d\n", p.GetLowestKey(), p.GetHighestKey());
    std::printf("backup: %s \"%s\"\n", p.GetBackupExtension().utf8_string().c_str(),
                p.GetBackupTitle().utf8_string().c_str());
    // Each partition becomes one line, its file types joined by commas, for example "ext(type
    // 1..3), ext(type)".
    for (const auto& [name, partition] : p.GetPartitions()) {
        std::string types;
        for (uint32_t i = 0; i < partition->m_fileSpecs.GetCount(); ++i) {
            const CFileSpec& spec = partition->m_fileSpecs.At(i);
            if (!types.empty()) types += ", ";
            types += spec.GetExtension().utf8_string() + "(" + spec.GetType().ToString().utf8_string();
            // The range is left out only when both ends are -1; if one end is set, both are
            // printed, as in "-1..3".
            if (spec.GetMinVersion() != -1 || spec.GetMaxVersion() != -1) {
                types += ' ';
                types += std::to_string(spec.GetMinVersion());
                types += "..";
                types += std::to_string(spec.GetMaxVersion());
            }
            types += ")";
        }
        std::printf("partition \"%s\" kind %d: %s\n", name.utf8_string().c_str(), partition->GetKind(), types.c_str());
    }
    // A nonzero result does not stop the listing above, which then describes the default model.
    // The message and exit code 1 mark that case.
    if (result != 0)
        std::fprintf(stderr, "product: no model %ld (result %d); the default model stands in\n", id, result);
    return result == 0 ? 0 : 1;
}

const VaskTool::CRegister product("product", "ID OSx100 BUILD [VARIANT]", RunProduct);

}  // namespace
