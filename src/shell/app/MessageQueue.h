#pragma once

#include "shell/ui/Prompter.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace vandrel {

// One message box at a time in the window. Every message, question and file dialog of the window
// goes through here. A box shown without waiting opens once the box before it has been closed, in
// the order they were asked for; a box or file dialog that the caller waits for holds the others
// back until it is closed. A box whose window has gone before its turn is dropped. Dialogs pass
// straight through: they may show boxes of their own while they are open.
class MessageQueue : public Prompter {
public:
    // `shown` puts the boxes on screen; it must outlive the queue.
    explicit MessageQueue(Prompter& shown);
    ~MessageQueue() override;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // A box (or a file dialog) of the queue is open.
    bool boxOpen() const;
    // Boxes and file dialogs waiting for their turn.
    std::size_t waiting() const;

    int message(const MessageRequest& request) override;
    using Prompter::message;
    void show(const MessageRequest& request, QWidget* parent,
              std::function<void(int)> answered = {}) override;
    using Prompter::show;
    std::optional<FileChoice> getOpenFileName(const FileDialogRequest& request) override;
    std::optional<FileChoice> getSaveFileName(const FileDialogRequest& request) override;
    void openFileName(const FileDialogRequest& request, QWidget* parent,
                      std::function<void(std::optional<FileChoice>)> chosen) override;
    int runDialog(QDialog& dialog) override;
    void openDialog(QDialog& dialog, std::function<void(int)> finished) override;

private:
    struct Turn {
        // Opens the box; it calls `closed` once the box is gone.
        std::function<void(std::function<void()> closed)> open;
        QPointer<QWidget> parent;
        bool hasParent = false;
    };
    struct State {
        explicit State(Prompter& p) : shown(p) {}
        Prompter& shown;
        std::deque<Turn> turns;
        bool open = false;
        int waitedFor = 0;         // boxes and file dialogs a caller waits for, open now
        std::uint64_t current = 0; // the turn on screen
        QObject context;           // what hears of a box's window going away
    };

    static void next(const std::shared_ptr<State>& state);
    void enqueue(Turn turn);
    // Runs a box the caller waits for; the queue holds back until it has ended.
    template <typename Call> auto waitedFor(Call&& call);

    std::shared_ptr<State> state_;
};

} // namespace vandrel
