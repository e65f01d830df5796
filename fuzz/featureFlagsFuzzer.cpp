// A feature-flag list as the power-nap flag tool finds it: loaded, dumped, written back
// in its own format and loaded again to the same lines. Plain C++ like the tool itself.
#include "tool/FeatureFlags.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

std::filesystem::path scratchFile()
{
    static const std::filesystem::path path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "featureFlagsFuzzer.XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        return std::filesystem::path(folder) / "powerd.plist";
    }();
    return path;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path path = scratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    wakegate::PlistFile list(path, "/powerd.plist");
    try {
        list.load();
    } catch (const wakegate::ToolError&) {
        return 0;
    }
    const std::vector<std::string> lines = wakegate::dump(list.root());
    try {
        if (plist_t feature = wakegate::featureOf(list, "SmartPowerNap")) {
            if (plist_t enabled = plist_dict_get_item(feature, "Enabled"))
                (void)wakegate::formatValue(enabled);
        }
    } catch (const wakegate::ToolError&) {
    }
    list.save();
    wakegate::PlistFile again(path, "/powerd.plist");
    again.load();
    if (wakegate::dump(again.root()) != lines)
        std::abort();
    return 0;
}
