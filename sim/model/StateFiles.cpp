/*
 * Saves what the modelled converter holds, its configuration image and its FLASH image, each to
 * its own file. The two paths are handled independently, so a failure on one does not stop the
 * other, and the caller gets back only the paths that failed.
 */
#include "sim/model/StateFiles.h"

#include <filesystem>
#include <fstream>
#include <span>

namespace vandrel::sim {
namespace {

bool writeFile(const std::string& utf8Path, std::span<const std::uint8_t> bytes) {
    // Through a UTF-8 path, so that a name outside the local code page works everywhere.
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
    // trunc replaces any earlier content, so a shorter image leaves no old bytes behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close, so an error while flushing the buffered bytes also counts
    // as a failure.
    return !out.fail();
}

} // namespace

std::vector<std::string> saveModelState(const ConverterModel& model, const std::string& configPath,
                                        const std::string& flashPath) {
    std::vector<std::string> failed;
    // An empty path is skipped without counting as a failure.
    if (!configPath.empty() && !writeFile(configPath, model.configImage())) {
        failed.push_back(configPath);
    }
    if (!flashPath.empty() && !writeFile(flashPath, model.flashImage())) {
        failed.push_back(flashPath);
    }
    return failed;
}

} // namespace vandrel::sim
