#pragma once

#include "sim/inprocess/DemoPortOptions.h"
#include "sim/model/ConverterModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

// The stand-in converter of one demo port: the model and what it holds, kept for as long as this
// object lives, whichever port device holds it meanwhile. Its clock follows the real one while a
// port holds it and stands still otherwise, as a converter whose line is cut. A port's thread
// drives it; another thread may look at the model meanwhile.
namespace vandrel::sim {

class StandInConverter {
public:
    using Clock = std::chrono::steady_clock;

    // The holding port's side, called under the converter's lock, so they only take note: the
    // bytes the converter put on the line, and a wake-up after the model was changed from
    // another thread (its next event may have moved).
    struct Holder {
        std::function<void(std::span<const std::uint8_t>)> receive;
        std::function<void()> wake;
    };
    enum class Hold { Taken, Busy, Unplugged };

    explicit StandInConverter(DemoPortOptions options = {});
    // Writes the state files the options name.
    ~StandInConverter();
    StandInConverter(const StandInConverter&) = delete;
    StandInConverter& operator=(const StandInConverter&) = delete;

    // One port at a time holds the converter, and none while it is unplugged.
    Hold hold(Holder holder);
    void release();

    // The speed the link set; the line runs at it unless the options fix a rate.
    void setLinkRate(unsigned baudRate);
    // Bytes from the utility, arriving now. Answers, like runDue, the real time until the
    // converter's next event (none: nothing is due).
    std::optional<Clock::duration> receive(std::span<const std::uint8_t> bytes);
    // Runs what is due by the real clock.
    std::optional<Clock::duration> runDue();
    // Waits until the line has carried every byte received, at most until `deadline`; true when
    // it has.
    bool drain(Clock::time_point deadline);
    // When the port goes away (the unplug fault; counted from the first hold); none when never.
    std::optional<Clock::time_point> unplugTime() const;

    // Runs `action` on the model. It may change what the converter holds and does, but must not
    // move its clock.
    template <typename Action> auto withModel(Action&& action) {
        std::lock_guard lock(mutex_);
        struct Wake {
            Holder& holder;
            ~Wake() {
                if (holder.wake) {
                    holder.wake();
                }
            }
        } wakeAfter{holder_};
        return action(model_);
    }

private:
    // Under mutex_.
    void catchUp();
    std::optional<Clock::duration> untilNextDue() const;

    const DemoPortOptions options_;
    mutable std::mutex mutex_;
    ConverterModel model_;
    Holder holder_;
    bool held_ = false;
    Clock::time_point origin_; // the real time of the model's time zero while held
    std::optional<Clock::time_point> unplugAt_;
    std::optional<Clock::time_point> replugAt_;
};

} // namespace vandrel::sim
