/*
 * Turns the result of a finished device operation into the message to show: a text id, a caption,
 * an icon and format arguments, or nothing. resultMessage first drops replaced operations and
 * cancelled passwords. It then handles special cases per operation kind, flash loading, flash
 * downloading and configuration write, each with its own helper. Anything left falls through to
 * one shared switch on the outcome. The reason helper turns an outcome into the phrase that the
 * stop messages insert.
 */
#include "shell/app/ResultMessages.h"

#include "language/LanguageManager.h"
#include "language/TextFormat.h"
#include "language/TextIds.h"

namespace vandrel {
namespace {

// Stop is the error icon; the error() helper uses Warning instead.
constexpr MessageIcon Warning = MessageIcon::Warning;
constexpr MessageIcon Stop = MessageIcon::Error;
constexpr MessageIcon Information = MessageIcon::Information;

// Fills a one-argument format text with a single argument.
QString formatted(const LanguageManager& language, int textId, const QString& argument) {
    const FormatArg arg(argument);
    return FormatText(language.Text(textId), std::span(&arg, 1));
}

// Why an operation stopped, as a part of a sentence.
QString reason(const OperationResult& result, const LanguageManager& language) {
    // Outcomes without a phrase, such as Done, give an empty reason.
    switch (result.outcome) {
    case Outcome::GaveUp:
        return language.Text(text::ReasonNoAnswer);
    case Outcome::CutShortByRestart:
        return language.Text(text::ReasonRestart);
    case Outcome::LinkLost:
        return language.Text(text::ReasonPortGone);
    case Outcome::Refused:
    // Both kinds of refusal quote the converter's status text.
    case Outcome::PasswordRefused:
        return formatted(language, text::ReasonRefusedFormat,
                         QString::fromStdString(result.status));
    case Outcome::FileError:
        return language.Text(text::ReasonFileNotWritten);
    case Outcome::PasswordCancelled:
        return language.Text(text::ReasonPasswordCancelled);
    default:
        return QString();
    }
}

// Messages built here carry the error caption with the warning icon.
ResultMessage error(int textId, QStringList args = {}) {
    return {textId, text::CaptionError, Warning, std::move(args)};
}

std::optional<ResultMessage> flashLoading(const OperationResult& result,
                                          const LanguageManager& language) {
    // The percent is given as plain digits, for example 37 becomes "37".
    const QString percent = QString::number(result.percent);
    switch (result.outcome) {
    case Outcome::Done:
        return ResultMessage{text::FlashLoadDone, text::CaptionDone, Information, {}};
    case Outcome::Refused:
    // During loading, a cancel shows the failure message; during downloading, a cancel shows
    // nothing.
    case Outcome::Cancelled:
        return error(text::FlashLoadFailed);
    case Outcome::CutShortByRestart:
        // The restart kind picks between two formats; both carry the percent and the reason.
        if (result.restart == RestartKind::LoaderWaitsForFirmware) {
            return error(text::LoadingStoppedWaitsFormat, {percent, reason(result, language)});
        }
        return error(text::LoadingStoppedFormat, {percent, reason(result, language)});
    case Outcome::GaveUp:
    case Outcome::LinkLost:
    case Outcome::FileError:
        return error(text::LoadingStoppedFormat, {percent, reason(result, language)});
    default:
        return std::nullopt;
    }
}

std::optional<ResultMessage> flashDownloading(const OperationResult& result,
                                              const LanguageManager& language) {
    switch (result.outcome) {
    case Outcome::Done:
        return ResultMessage{text::FlashDownloadDone, text::CaptionDone, Information, {}};
    case Outcome::Refused:
        return error(text::FlashDownloadFailed);
    case Outcome::GaveUp:
    case Outcome::LinkLost:
    case Outcome::FileError:
    case Outcome::CutShortByRestart:
        return error(text::DownloadStoppedFormat,
                     {QString::number(result.percent), reason(result, language)});
    default:
        return std::nullopt; // cancelled by the user, or the password question
    }
}

std::optional<ResultMessage> configWrite(const OperationResult& result,
                                         const ResultContext& context,
                                         const LanguageManager& language) {
    // Through resultMessage, only Done or an unwritten restart or lost link reach this helper.
    if (result.outcome != Outcome::Done) {
        // Cut short in the middle: part of the configuration may be on the converter.
        return error(text::WriteStoppedFormat, {reason(result, language)});
    }
    switch (result.readBack) {
    case ReadBack::NotAsked:
        return ResultMessage{text::WriteDone, text::CaptionDone, Information, {}};
    case ReadBack::Identical:
        return ResultMessage{text::WriteVerified, text::CaptionDone, Information, {}};
    case ReadBack::Differs: {
        // Without a nameField callback the index is shown as a number, for example 12 becomes
        // "12".
        const QString field = context.nameField ? context.nameField(result.firstDifference)
                                                : QString::number(result.firstDifference);
        return error(text::WriteDiffersFormat, {field});
    }
    case ReadBack::Failed: {
        OperationResult why;
        // A read-back without a recorded outcome counts as unanswered; the status is kept for a
        // refusal phrase.
        why.outcome = result.readBackOutcome.value_or(Outcome::GaveUp);
        why.status = result.status;
        return error(text::WriteUncheckedFormat, {reason(why, language)});
    }
    }
    // Reached only for a value outside the listed read-back cases.
    return std::nullopt;
}

} // namespace

std::optional<ResultMessage> resultMessage(const OperationResult& result,
                                           const ResultContext& context,
                                           const LanguageManager& language) {
    // These two outcomes never show a message, whatever the operation.
    if (result.outcome == Outcome::Replaced || result.outcome == Outcome::PasswordCancelled) {
        return std::nullopt;
    }
    switch (result.kind) {
    case OperationKind::FlashLoading:
        return flashLoading(result, language);
    case OperationKind::FlashDownloading:
        return flashDownloading(result, language);
    case OperationKind::ConfigWrite:
        // A restart or lost link before anything was written gets the write-stopped message. After
        // writing, a restart shows nothing, while a lost link falls through to the shared LinkLost
        // message.
        if (result.outcome == Outcome::Done ||
            (!result.written && (result.outcome == Outcome::CutShortByRestart ||
                                 result.outcome == Outcome::LinkLost))) {
            return configWrite(result, context, language);
        }
        if (result.outcome == Outcome::CutShortByRestart) {
            return std::nullopt; // written; the loader that waits for firmware asks next
        }
        break; // refused or unanswered: as every other request
    case OperationKind::ConfigRead:
        if (result.outcome == Outcome::Done) {
            // A read that finished while system info went unanswered still reports no answer.
            if (result.systemInfoOutcome == Outcome::GaveUp) {
                return ResultMessage{text::NoAnswer, text::CaptionError, Stop, {}};
            }
            return std::nullopt;
        }
        // A read cut short gets its own message naming the reason.
        if (result.outcome == Outcome::CutShortByRestart || result.outcome == Outcome::LinkLost) {
            return error(text::ReadStoppedFormat, {reason(result, language)});
        }
        break;
    case OperationKind::PasswordChange:
        if (result.outcome == Outcome::Done) {
            return ResultMessage{text::PasswordChanged, text::CaptionDone, Information, {}};
        }
        return std::nullopt; // the change-password dialog tells why it did not go through
    case OperationKind::SystemInfo:
        return std::nullopt; // nobody asks for this
    case OperationKind::MonitorSwitch:
    case OperationKind::MonitorCommand:
        if (result.outcome == Outcome::CutShortByRestart || result.outcome == Outcome::LinkLost) {
            return std::nullopt; // the log and the status say it; monitoring comes back
        }
        break;
    case OperationKind::Reset:
    case OperationKind::LoaderWait:
        if (result.outcome == Outcome::CutShortByRestart) {
            return std::nullopt; // the loader asks for firmware: that question follows
        }
        break;
    case OperationKind::None:
        return std::nullopt;
    }
    // The shared handling for every kind that did not return above.
    switch (result.outcome) {
    case Outcome::Refused:
    case Outcome::PasswordRefused:
        return error(text::DeviceRefusedFormat, {QString::fromStdString(result.status)});
    case Outcome::GaveUp:
        // A loader timeout is checked before an awaited restart; the plain no-answer message
        // applies only when neither is set.
        if (context.loaderTimedOut) {
            return ResultMessage{text::LoaderNoAnswer, text::CaptionError, Stop, {}};
        }
        if (context.restartAwaited) {
            return ResultMessage{text::RestartTimedOut, text::CaptionError, Stop, {}};
        }
        return ResultMessage{text::NoAnswer, text::CaptionError, Stop, {}};
    case Outcome::LinkLost:
        return ResultMessage{text::LinkLost, text::CaptionError, Stop, {}};
    case Outcome::CutShortByRestart:
        // For CutShortByRestart the reason phrase is the restart text.
        return error(text::OperationStoppedFormat, {reason(result, language)});
    default:
        return std::nullopt;
    }
}

} // namespace vandrel
