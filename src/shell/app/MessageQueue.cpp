#include "shell/app/MessageQueue.h"

#include <QWidget>

#include <utility>

namespace vandrel {

MessageQueue::MessageQueue(Prompter& shown) : state_(std::make_shared<State>(shown)) {}

// Boxes still open finish into nothing: their answers reach no one once the window is gone.
MessageQueue::~MessageQueue() = default;

bool MessageQueue::boxOpen() const {
    return state_->open || state_->waitedFor > 0;
}

std::size_t MessageQueue::waiting() const {
    return state_->turns.size();
}

template <typename Call> auto MessageQueue::waitedFor(Call&& call) {
    ++state_->waitedFor;
    auto result = call();
    --state_->waitedFor;
    next(state_);
    return result;
}

int MessageQueue::message(const MessageRequest& request) {
    return waitedFor([&] { return state_->shown.message(request); });
}

std::optional<FileChoice> MessageQueue::getOpenFileName(const FileDialogRequest& request) {
    return waitedFor([&] { return state_->shown.getOpenFileName(request); });
}

std::optional<FileChoice> MessageQueue::getSaveFileName(const FileDialogRequest& request) {
    return waitedFor([&] { return state_->shown.getSaveFileName(request); });
}

void MessageQueue::show(const MessageRequest& request, QWidget* parent,
                        std::function<void(int)> answered) {
    Prompter* shown = &state_->shown;
    Turn turn;
    turn.parent = parent;
    turn.hasParent = parent != nullptr;
    turn.open = [shown, request, parent, answered](std::function<void()> closed) {
        shown->show(request, parent, [answered, closed](int answer) {
            // The answer first: what it asks for next queues behind the boxes already waiting.
            if (answered) {
                answered(answer);
            }
            closed();
        });
    };
    enqueue(std::move(turn));
}

void MessageQueue::openFileName(const FileDialogRequest& request, QWidget* parent,
                                std::function<void(std::optional<FileChoice>)> chosen) {
    Prompter* shown = &state_->shown;
    Turn turn;
    turn.parent = parent;
    turn.hasParent = parent != nullptr;
    turn.open = [shown, request, parent, chosen](std::function<void()> closed) {
        shown->openFileName(request, parent, [chosen, closed](std::optional<FileChoice> choice) {
            chosen(std::move(choice));
            closed();
        });
    };
    enqueue(std::move(turn));
}

int MessageQueue::runDialog(QDialog& dialog) {
    return state_->shown.runDialog(dialog);
}

void MessageQueue::openDialog(QDialog& dialog, std::function<void(int)> finished) {
    state_->shown.openDialog(dialog, std::move(finished));
}

void MessageQueue::enqueue(Turn turn) {
    state_->turns.push_back(std::move(turn));
    next(state_);
}

void MessageQueue::next(const std::shared_ptr<State>& state) {
    while (!state->open && state->waitedFor == 0 && !state->turns.empty()) {
        Turn turn = std::move(state->turns.front());
        state->turns.pop_front();
        if (turn.hasParent && !turn.parent) {
            continue; // its window went away while it waited: nobody is there to read it
        }
        state->open = true;
        const std::uint64_t id = ++state->current;
        const std::weak_ptr<State> weak = state;
        auto watch = std::make_shared<QMetaObject::Connection>();
        const auto closed = [weak, id, watch] {
            QObject::disconnect(*watch);
            const std::shared_ptr<State> alive = weak.lock();
            if (!alive || !alive->open || alive->current != id) {
                return;
            }
            alive->open = false;
            next(alive);
        };
        // A box goes with the window it belongs to, answered or not. The next one waits until
        // that window is gone: a box waiting for it must not open over it while it dies.
        if (turn.parent) {
            QObject* context = &state->context;
            *watch = QObject::connect(
                turn.parent->window(), &QObject::destroyed, context, [context, closed] {
                    QMetaObject::invokeMethod(context, closed, Qt::QueuedConnection);
                });
        }
        turn.open(closed);
    }
}

} // namespace vandrel
