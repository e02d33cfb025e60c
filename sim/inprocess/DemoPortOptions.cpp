/*
 * Turns a demo port name into vandrel-sim's options. demoPortKey folds only the prefix to lower
 * case and refuses names without it. parseDemoPortOptions splits what follows at commas, turns
 * each item into a dashed option and hands the whole list to parseSimOptions. A "baud" item also
 * fixes the line's rate, so the link's speed no longer moves it.
 */
#include "sim/inprocess/DemoPortOptions.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace vandrel::sim {
namespace {

constexpr std::string_view kPrefix = "demo:";

// vandrel-sim's options that have no meaning inside the program.
constexpr std::array<std::string_view, 3> kRefused = {"link", "help", "h"};

} // namespace

std::optional<std::string> demoPortKey(const std::string& portName) {
    std::string key = portName;
    // Only the prefix is folded, so "DEMO:Drop=5" becomes "demo:Drop=5" and the options keep their
    // case; a name shorter than the prefix is folded whole and then fails the test.
    for (std::size_t i = 0; i < std::min(kPrefix.size(), key.size()); ++i) {
        if (key[i] >= 'A' && key[i] <= 'Z') {
            key[i] = static_cast<char>(key[i] - 'A' + 'a');
        }
    }
    if (!key.starts_with(kPrefix)) {
        return std::nullopt;
    }
    return key;
}

std::optional<DemoPortOptions> parseDemoPortOptions(const std::string& portName,
                                                    std::string& error) {
    if (!demoPortKey(portName)) {
        error = "not a demo port: " + portName;
        return std::nullopt;
    }
    std::vector<std::string> args;
    bool fixedRate = false;
    const std::string_view rest = std::string_view(portName).substr(kPrefix.size());
    std::size_t begin = 0;
    // The <= lets a trailing empty item be taken and skipped: "a,,b" yields "a" and "b", and
    // "demo:" alone takes one empty item and ends with no arguments.
    while (begin <= rest.size()) {
        const std::size_t end = std::min(rest.find(',', begin), rest.size());
        const std::string_view item = rest.substr(begin, end - begin);
        begin = end + 1;
        if (item.empty()) {
            continue;
        }
        const std::string_view name = item.substr(0, item.find('='));
        if (std::find(kRefused.begin(), kRefused.end(), name) != kRefused.end()) {
            error = "the demo port has no option " + std::string(name);
            return std::nullopt;
        }
        // Only noted here; the rate is read from the parsed options below, once every item has
        // been accepted.
        fixedRate = fixedRate || name == "baud";
        args.push_back("--" + std::string(item));
        // An option that wants a value gets it after "=", never from the next item.
        if (name.size() == item.size() && !parseSimOptions({args.back()}, error)) {
            return std::nullopt;
        }
    }
    auto sim = parseSimOptions(args, error);
    if (!sim) {
        return std::nullopt;
    }
    DemoPortOptions options{std::move(*sim), std::nullopt};
    if (fixedRate) {
        options.lineRate = options.sim.faults.line.baudRate;
    }
    return options;
}

} // namespace vandrel::sim
