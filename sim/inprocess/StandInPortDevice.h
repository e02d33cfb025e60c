#pragma once

#include "link/PortDevice.h"
#include "sim/inprocess/StandInConverter.h"

#include <QTimer>

#include <memory>
#include <vector>

namespace vandrel::sim {

class StandInPorts;

// A demo port: the serial device whose other end is a stand-in converter inside the program.
// It lives in the channel's I/O thread like any port device, and that thread's timers drive the
// converter's clock, so the channel above it runs as on a serial port. The converter paces the
// line at the link's speed.
class StandInPortDevice final : public PortDevice {
public:
    explicit StandInPortDevice(StandInPorts& ports);
    ~StandInPortDevice() override;

    void setHandlers(std::function<void()> onReadyRead, std::function<void()> onGone) override;
    // NotFound for bad options or an unplugged converter, AccessDenied while another port holds
    // it.
    PortOpenResult open(const QString& devicePath) override;
    bool setLineSettings(std::uint32_t baudRate) override;
    void setDtr(bool) override {}
    void setRts(bool) override {}
    void clearBuffers(bool output) override;
    bool drainOutput(int timeoutMs) override;
    void close() override;
    bool isOpen() const override { return converter_ != nullptr; }
    std::size_t write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;

private:
    void runDue();
    // Wakes the thread when the converter's next event is due.
    void wakeAfter(std::optional<StandInConverter::Clock::duration> wait);
    void onUnplugged();

    StandInPorts& ports_;
    std::shared_ptr<StandInConverter> converter_;
    std::function<void()> onReadyRead_;
    std::function<void()> onGone_;
    QTimer dueTimer_;
    QTimer unplugTimer_;
    std::vector<std::uint8_t> received_; // not read yet from `readFrom_` on
    std::size_t readFrom_ = 0;
};

} // namespace vandrel::sim
