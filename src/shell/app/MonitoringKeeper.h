#pragma once

namespace vandrel {

// Monitoring the user switched on survives the port going away: once the converter is back it
// is switched on again and gets the mask it had. The keeper also remembers whether the user
// stopped monitoring, so that only the user's stop offers to save the log. It decides; the
// gateway sends.
class MonitoringKeeper {
public:
    // What follows the end of a switch of monitoring.
    enum class Next { Nothing, SendMask, OfferSaveLog };

    // The user switched monitoring on or off.
    void switchedByUser(bool on);
    // The user's switch did not go out.
    void notSent(bool on);
    // Nothing is to be monitored any more: the converter stopped answering, the window closes.
    void forget() { wanted_ = false; }
    // The port is back: true when the monitoring the user wanted is to be switched on again.
    bool resumeOnLinkBack();
    // A switch ended, `ok` when the converter confirmed it, `on` for a switch on.
    Next switchEnded(bool ok, bool on);

    bool wanted() const { return wanted_; }

private:
    bool wanted_ = false;    // the user switched it on and has not switched it off
    bool userStops_ = false; // the user's stop is under way
    bool resuming_ = false;  // switched on again after the port came back
};

} // namespace vandrel
