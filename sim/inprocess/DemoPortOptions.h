#pragma once

#include "sim/SimOptions.h"

#include <optional>
#include <string>

// The options a demo port's name carries: "demo:" alone is the stand-in converter as it comes;
// "demo:NAME[=VALUE],..." sets it up with vandrel-sim's options, named without their dashes
// (for example "demo:password=1234,drop=5,refuse=config-write:0x42:1").
namespace vandrel::sim {

struct DemoPortOptions {
    SimOptions sim;
    // The line runs at this rate whatever the link's speed ("baud"); without it, at the speed the
    // link sets, as a real line would.
    std::optional<unsigned> lineRate;
};

// The name with its "demo:" in lower case, which names one port however it is written; none for
// a name that is no demo port's.
std::optional<std::string> demoPortKey(const std::string& portName);

// The options of a demo port name (UTF-8, "demo:" in any case at its start), or none with
// `error` set.
std::optional<DemoPortOptions> parseDemoPortOptions(const std::string& portName,
                                                    std::string& error);

} // namespace vandrel::sim
