#include "shell/app/MonitoringKeeper.h"

namespace vandrel {

void MonitoringKeeper::switchedByUser(bool on) {
    wanted_ = on;
    userStops_ = !on;
    resuming_ = false;
}

void MonitoringKeeper::notSent(bool on) {
    userStops_ = false;
    if (on) {
        wanted_ = false;
    }
}

bool MonitoringKeeper::resumeOnLinkBack() {
    if (!wanted_) {
        return false;
    }
    resuming_ = true;
    return true;
}

MonitoringKeeper::Next MonitoringKeeper::switchEnded(bool ok, bool on) {
    if (!ok || on) {
        if (ok && resuming_) {
            // Back after the port returned: the converter gets the mask it had.
            resuming_ = false;
            return Next::SendMask;
        }
        return Next::Nothing;
    }
    if (!userStops_) {
        return Next::Nothing; // a stop by a restart or a failure
    }
    userStops_ = false;
    return Next::OfferSaveLog;
}

} // namespace vandrel
