/*
 * Keeps one StandInConverter for each demo port key under mutex_. The converter is made on the
 * first converterFor and shared by every later open of that name, whatever the case of its prefix.
 */
#include "sim/inprocess/StandInPorts.h"

namespace vandrel::sim {

std::shared_ptr<StandInConverter> StandInPorts::converterFor(const std::string& portName,
                                                             std::string& error) {
    std::lock_guard lock(mutex_);
    // Options are parsed only for a new key. A name whose parse fails caches nothing, so each open
    // of it reports the error again.
    const std::string key = demoPortKey(portName).value_or(portName);
    if (const auto found = converters_.find(key); found != converters_.end()) {
        return found->second;
    }
    auto options = parseDemoPortOptions(portName, error);
    if (!options) {
        return nullptr;
    }
    auto converter = std::make_shared<StandInConverter>(std::move(*options));
    converters_.emplace(key, converter);
    return converter;
}

std::shared_ptr<StandInConverter> StandInPorts::existing(const std::string& portName) const {
    std::lock_guard lock(mutex_);
    const auto found = converters_.find(demoPortKey(portName).value_or(portName));
    return found == converters_.end() ? nullptr : found->second;
}

} // namespace vandrel::sim
