#pragma once

#include "shell/app/ProgressTable.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace vandrel {

class FlashProgressDialog;
class LanguageManager;
class Prompter;
class WaitDialog;

// The dialogs that show a device operation under way: the wait dialog while the converter
// restarts, and the FLASH progress dialog with its cancel question. Each lives only while its
// operation does. They open without a loop of their own and step aside while another question
// (the password) has the screen. The gateway owns them, tells them what the progress reports say
// and hears from them what the user answered.
class TransferDialogs : public QObject {
    Q_OBJECT
public:
    enum class Transfer { None, Loading, Downloading };

    TransferDialogs(const LanguageManager& language, Prompter& prompter, QWidget* window);
    ~TransferDialogs() override;

    Transfer transfer() const { return transfer_; }
    // A loading the converter asked for: it counts as under way while the user chooses its file,
    // before there is a progress dialog.
    void awaitFirmware() { transfer_ = Transfer::Loading; }
    bool progressOpen() const;
    // The cancel question is open.
    bool askingToCancel() const { return asking_; }

    // What a progress report does to the dialogs.
    void apply(DialogAction action, int value);
    void closeWait();
    // The transfer's dialog, opened unless another question has the screen.
    void openProgress(Transfer transfer);
    // The transfer ended: its dialog (and a cancel question over it) goes.
    void endTransfer();
    // While another question has the screen the dialogs stay hidden; they come back with the
    // next report, or the progress dialog at once with resumeProgress.
    void setQuestionOpen(bool open);
    void resumeProgress();

    WaitDialog* waitDialog() const;
    FlashProgressDialog* progressDialog() const;
    void retranslate();

signals:
    // The user pressed Cancel and is being asked; a loading should hold until the answer.
    void cancelAsked();
    // The user answered the cancel question: true to cancel, false to go on.
    void cancelAnswered(bool cancel);
    // A dialog came or went: the busy state may have changed.
    void changed();

private:
    void showWait();
    void onCancelRequested();

    const LanguageManager& language_;
    Prompter& prompter_;
    QWidget* window_;
    Transfer transfer_ = Transfer::None;
    bool asking_ = false;
    bool questionOpen_ = false;
    QPointer<WaitDialog> wait_;
    QPointer<FlashProgressDialog> progress_;
};

} // namespace vandrel
