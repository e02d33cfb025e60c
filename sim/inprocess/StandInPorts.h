#pragma once

#include "sim/inprocess/StandInConverter.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vandrel::sim {

// The stand-in converters of one run of a program, one for each demo port name: each is made
// from its name's options when its port is first opened, and is kept, with what it holds, until
// this object ends.
class StandInPorts {
public:
    // The converter for a demo port name (UTF-8); none with `error` set when its options are bad.
    std::shared_ptr<StandInConverter> converterFor(const std::string& portName, std::string& error);
    // The converter made for a name so far; none before its port was first opened.
    std::shared_ptr<StandInConverter> existing(const std::string& portName) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<StandInConverter>> converters_;
};

} // namespace vandrel::sim
