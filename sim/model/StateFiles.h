#pragma once

#include "sim/model/ConverterModel.h"

#include <string>
#include <vector>

// What the stand-in converter holds, written to files when it ends, so that whoever drove it can
// check what a session left behind.
namespace vandrel::sim {

// Writes the configuration (640 bytes, as on the line) to `configPath` and the FLASH image to
// `flashPath`; an empty path writes nothing. Paths are UTF-8. Answers the paths that could not
// be written.
std::vector<std::string> saveModelState(const ConverterModel& model, const std::string& configPath,
                                        const std::string& flashPath);

} // namespace vandrel::sim
