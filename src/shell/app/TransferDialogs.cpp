/*
 * Drives the wait dialog and the FLASH progress dialog from progress-report actions, creating each
 * only when needed and dropping it when its operation ends. apply turns each DialogAction into
 * showWait, closeWait, resumeProgress or a position change, while openProgress builds a fresh
 * progress dialog and wires its cancel signal to onCancelRequested. The shared flag questionOpen_
 * keeps both dialogs from opening while another question is shown, and setQuestionOpen(true)
 * closes the wait dialog and hides the progress one. Because wait_ and progress_ are QPointers,
 * they read null once their dialog is destroyed.
 */
#include "shell/app/TransferDialogs.h"

#include "language/LanguageManager.h"
#include "language/TextIds.h"
#include "shell/app/FlashProgressDialog.h"
#include "shell/app/WaitDialog.h"
#include "shell/ui/Prompter.h"

namespace vandrel {

TransferDialogs::TransferDialogs(const LanguageManager& language, Prompter& prompter,
                                 QWidget* window)
    : language_(language), prompter_(prompter), window_(window) {}

// Dialogs handed to deleteLater were taken out of these pointers beforehand, so only the dialogs
// still held are deleted here.
TransferDialogs::~TransferDialogs() {
    delete wait_;
    delete progress_;
}

bool TransferDialogs::progressOpen() const {
    return progress_ != nullptr;
}

WaitDialog* TransferDialogs::waitDialog() const {
    return wait_;
}

FlashProgressDialog* TransferDialogs::progressDialog() const {
    return progress_;
}

void TransferDialogs::apply(DialogAction action, int value) {
    switch (action) {
    case DialogAction::None:
        break;
    case DialogAction::ShowWait:
        showWait();
        break;
    case DialogAction::CloseWait:
        closeWait();
        break;
    // The restart is over: the wait dialog goes, and a hidden progress dialog that has not ended
    // comes back.
    case DialogAction::ResumeTransfer:
        closeWait();
        resumeProgress();
        break;
    // The position is set even when a question keeps the dialog hidden, so the bar is current when
    // it returns; with no progress dialog the value is dropped.
    case DialogAction::ShowProgress:
        resumeProgress();
        if (progress_) {
            progress_->setPosition(value);
        }
        break;
    // The bar jumps to full, but the dialog stays until CloseAll or endTransfer.
    case DialogAction::FinishProgress:
        if (progress_) {
            progress_->setPosition(FlashProgressDialog::kMaximum);
        }
        break;
    // progress_ is kept, so progressOpen() and transfer() stay unchanged until endTransfer.
    case DialogAction::CloseAll:
        closeWait();
        if (progress_) {
            progress_->closeDialog();
        }
        break;
    }
}

// The dialog is reused across reports, and its note is set again each time.
void TransferDialogs::showWait() {
    if (!wait_) {
        wait_ = new WaitDialog(language_, window_);
    }
    wait_->setNote(text::WaitRestarting);
    // During another question the dialog waits for the next report to come back.
    if (!questionOpen_ && !wait_->isVisible()) {
        wait_->open();
    }
}

// Clearing wait_ first makes any later call return at once; deleteLater leaves destruction to the
// event loop.
void TransferDialogs::closeWait() {
    if (!wait_) {
        return;
    }
    WaitDialog* dialog = wait_;
    wait_ = nullptr;
    dialog->finish();
    dialog->deleteLater();
}

// Any earlier progress dialog is deleted outright. Only Transfer::Loading gives Loading mode, and
// any other value gives Downloading.
void TransferDialogs::openProgress(Transfer transfer) {
    transfer_ = transfer;
    delete progress_;
    progress_ = new FlashProgressDialog(transfer == Transfer::Loading
                                            ? FlashProgressDialog::Mode::Loading
                                            : FlashProgressDialog::Mode::Downloading,
                                        language_, window_);
    connect(progress_, &FlashProgressDialog::cancelRequested, this,
            &TransferDialogs::onCancelRequested);
    if (!questionOpen_) {
        progress_->open();
    }
    emit changed();
}

// Does nothing unless the dialog exists, is hidden, has not ended and no other question holds the
// screen.
void TransferDialogs::resumeProgress() {
    if (progress_ && !questionOpen_ && !progress_->ended() && !progress_->isVisible()) {
        progress_->open();
    }
}

void TransferDialogs::endTransfer() {
    transfer_ = Transfer::None;
    // Cleared so that the next transfer's Cancel press can ask again.
    asking_ = false;
    if (progress_) {
        // A cancel question still open goes with its dialog: there is nothing left to cancel.
        FlashProgressDialog* dialog = progress_;
        progress_ = nullptr;
        dialog->closeDialog();
        dialog->deleteLater();
    }
    emit changed();
}

// Passing false only clears the flag: nothing reopens until resumeProgress or the next report.
void TransferDialogs::setQuestionOpen(bool open) {
    questionOpen_ = open;
    if (open) {
        closeWait();
        if (progress_) {
            progress_->hide();
        }
    }
}

void TransferDialogs::onCancelRequested() {
    // Ignored without a dialog, for an ended one, or while the question is already open, so only
    // one cancel question is shown at a time.
    if (!progress_ || progress_->ended() || asking_) {
        return;
    }
    const bool loading = progress_->mode() == FlashProgressDialog::Mode::Loading;
    const std::optional<MessageRequest> question = language_.Message(
        loading ? text::FlashLoadCancelQuestion : text::FlashDownloadCancelQuestion,
        text::CaptionConfirm, MessageStyle{MessageButtons::YesNo, MessageIcon::Warning, ResultNo});
    if (!question) {
        return; // no texts: nothing can be asked, so nothing is stopped
    }
    asking_ = true;
    emit cancelAsked();
    // Either object may be destroyed before the answer arrives, and these QPointers then read
    // null.
    QPointer<TransferDialogs> self(this);
    QPointer<FlashProgressDialog> asked(progress_);
    prompter_.show(*question, progress_, [self, asked](int answer) {
        // A transfer that ended while the question was open took its dialog along.
        if (!self || !asked || asked != self->progress_) {
            return;
        }
        self->asking_ = false;
        // Yes cancels only a dialog that has not ended meanwhile. If it ended while the question
        // was open, Yes still gives cancelAnswered(false).
        const bool cancel = answer == ResultYes && !asked->ended();
        if (cancel) {
            asked->cancelConfirmed();
        }
        emit self->cancelAnswered(cancel);
    });
}

void TransferDialogs::retranslate() {
    if (wait_) {
        wait_->retranslate();
    }
    if (progress_) {
        progress_->retranslate();
    }
}

} // namespace vandrel
