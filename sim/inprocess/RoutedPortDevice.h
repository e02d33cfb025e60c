#pragma once

#include "link/PortDevice.h"

#include <memory>

namespace vandrel {

namespace sim {
class StandInPorts;
}

// The port device of a program that offers demo ports: each open picks the device for the name
// it is given, a stand-in converter for a demo port name and the serial port otherwise, so that
// one channel serves both.
class RoutedPortDevice final : public PortDevice {
public:
    explicit RoutedPortDevice(sim::StandInPorts& standIns);
    ~RoutedPortDevice() override;

    void setHandlers(std::function<void()> onReadyRead, std::function<void()> onGone) override;
    PortOpenResult open(const QString& devicePath) override;
    bool setLineSettings(std::uint32_t baudRate) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    void clearBuffers(bool output) override;
    bool drainOutput(int timeoutMs) override;
    void close() override;
    bool isOpen() const override;
    std::size_t write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;

private:
    sim::StandInPorts& standIns_;
    std::unique_ptr<PortDevice> device_;
    bool standIn_ = false;
    std::function<void()> onReadyRead_;
    std::function<void()> onGone_;
};

// The devices of a channel that offers the demo ports of `standIns` beside the serial ports.
PortDeviceFactory routedPortDevices(sim::StandInPorts& standIns);

} // namespace vandrel
