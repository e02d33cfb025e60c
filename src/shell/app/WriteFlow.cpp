/*
 * Runs a write or a restore as a chain of asynchronous steps, each picked up in a callback.
 * readConverter fetches the converter's configuration. onConverterRead then goes to the backup
 * list for a restore, to the review when the settings ask for one, or to backupAndWrite, which
 * saves a backup when asked and then hands record_ to the gateway in startWrite. step_ records
 * which step is pending, so running() turns a second request away with a beep. The gateway's
 * resultTold signal reaches writeEnded, which uses writing_, purpose_ and backupNote_ to confirm a
 * document write or offer to show a restored configuration.
 */
#include "shell/app/WriteFlow.h"

#include "config/AccessPassword.h"
#include "config/ConfigBackups.h"
#include "config/ConfigFields.h"
#include "config/ConfigFile.h"
#include "configview/CompareView.h"
#include "configview/ConfigComparison.h"
#include "language/LanguageManager.h"
#include "language/TextFormat.h"
#include "language/TextIds.h"
#include "settings/WindowSettings.h"
#include "shell/app/BackupLocation.h"
#include "shell/ui/BackupListDialog.h"
#include "shell/ui/Prompter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <utility>

namespace vandrel {

namespace {

// Goes through milliseconds since the epoch, so any finer part is dropped; fromMSecsSinceEpoch
// gives local time.
QString shownTime(std::chrono::system_clock::time_point when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Gives the path in the local 8-bit file-name encoding, as the std::string-based file functions
// take it.
std::string localPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

WriteFlow::WriteFlow(DeviceGateway& gateway, const LanguageManager& language, Prompter& prompter,
                     const WindowSettings& settings, QWidget* window)
    : QObject(window), gateway_(gateway), language_(language), prompter_(prompter),
      settings_(settings), window_(window) {
    // Only ConfigWrite results go on, and writeEnded itself ignores them unless this flow started
    // a write.
    connect(&gateway_, &DeviceGateway::resultTold, this, [this](const OperationResult& result) {
        if (result.kind == OperationKind::ConfigWrite) {
            writeEnded(result);
        }
    });
}

WriteFlow::~WriteFlow() {
    delete review_;
    delete list_;
}

void WriteFlow::write(const ConverterConfig& record) {
    if (running()) {
        QApplication::beep();
        return;
    }
    // Stored before the read so the later steps write it. With review and backup both off, nothing
    // is read and step_ stays Idle.
    record_ = record;
    purpose_ = Purpose::Write;
    if (!settings_.reviewBeforeWrite && !settings_.backupBeforeWrite) {
        startWrite();
        return;
    }
    readConverter(Purpose::Write);
}

void WriteFlow::restoreBackup() {
    if (running()) {
        QApplication::beep();
        return;
    }
    purpose_ = Purpose::Restore;
    readConverter(Purpose::Restore);
}

void WriteFlow::readConverter(Purpose purpose) {
    step_ = Step::Reading;
    // Cleared so that no snapshot of an earlier run is reviewed or backed up.
    present_.reset();
    QPointer<WriteFlow> self(this);
    const bool sent = gateway_.readForComparison([self, purpose](auto snapshot) {
        if (self) {
            self->onConverterRead(purpose, std::move(snapshot));
        }
    });
    // The request was not sent, so no callback will come and the flow is idle again.
    if (!sent) {
        step_ = Step::Idle;
    }
}

void WriteFlow::onConverterRead(Purpose purpose, std::optional<ConverterSnapshot> snapshot) {
    if (!snapshot) {
        // The read's failure has been told; without the converter's configuration nothing is
        // reviewed, backed up or written.
        step_ = Step::Idle;
        emit statusNote(language_.Text(text::NothingWritten));
        return;
    }
    present_ = std::move(snapshot);
    if (purpose == Purpose::Restore) {
        listBackups();
    } else if (settings_.reviewBeforeWrite) {
        openReview(language_.Text(text::SideToWrite));
    } else {
        backupAndWrite();
    }
}

// Each entry shows when the backup was saved, its firmware (or the unknown text) and how many
// settings differ from the converter; an unreadable file shows the damaged text instead. An empty
// folder gives a message naming it, and the flow returns to Idle.
void WriteFlow::listBackups() {
    const QString folder = backupFolderPath(settings_);
    const BackupFolder backups(localPath(folder));
    std::vector<BackupListEntry> entries;
    for (const BackupEntry& backup : backups.list()) {
        BackupListEntry entry;
        entry.path = QFile::decodeName(backup.path.string().c_str());
        entry.saved = shownTime(backup.when);
        entry.firmware = backup.firmwareVersion.empty()
                             ? language_.Text(text::FirmwareUnknown)
                             : QString::fromStdString(backup.firmwareVersion);
        ConverterConfig record;
        if (backup.readable && ReadConfigFile(backup.path.string(), record) == kConfigLoaded) {
            // Counted as the review will list them, so the two numbers agree.
            const ConfigComparison comparison =
                CompareConfigurations(ConfigSide{present_->record, std::nullopt},
                                      ConfigSide{record, std::nullopt}, language_);
            // For example, 3 differences on pages and 1 apart from them show "4".
            entry.differing = QString::number(comparison.onPages.size() + comparison.apart.size());
        } else {
            entry.differing = language_.Text(text::BackupDamaged);
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) {
        step_ = Step::Idle;
        tell(text::NoBackupsFormat, {QDir::toNativeSeparators(folder)});
        return;
    }
    step_ = Step::Choosing;
    list_ = new BackupListDialog(std::move(entries), language_, window_);
    BackupListDialog* dialog = list_;
    // The chosen entry is copied out before the dialog is scheduled for deletion. A rejected
    // dialog or no selection ends the flow.
    prompter_.openDialog(*dialog, [this, dialog](int result) {
        std::optional<BackupListEntry> chosen;
        if (result == QDialog::Accepted && dialog->chosen() != nullptr) {
            chosen = *dialog->chosen();
        }
        dialog->deleteLater();
        list_ = nullptr;
        if (!chosen) {
            step_ = Step::Idle;
            return;
        }
        onBackupChosen(chosen->path, chosen->saved);
    });
}

void WriteFlow::onBackupChosen(const QString& path, const QString& saved) {
    ConverterConfig record;
    // kConfigMissing gives the missing-file text, and any other failure code gives the
    // damaged-file text.
    const int code = ReadConfigFile(localPath(path), record);
    if (code != kConfigLoaded) {
        step_ = Step::Idle;
        tell(text::BackupUnreadableFormat,
             {QDir::toNativeSeparators(path),
              language_.Text(code == kConfigMissing ? text::ConfigFileMissing
                                                    : text::ConfigFileDamaged)});
        return;
    }
    // Like every write, with the password this session uses: the converter stays reachable with
    // it, whatever password it had when the backup was made.
    record_ = record;
    stampAccessPassword(record_, gateway_.accessPassword());
    const FormatArg when(saved);
    // A restore is always reviewed: the user picked a backup from a list, not a page they edited.
    openReview(FormatText(language_.Text(text::SideBackupFormat), std::span(&when, 1)));
}

// The converter's present record goes on the left and record_ on the right. Rejecting returns to
// Idle with a note that nothing was written, and accepting goes on to backupAndWrite.
void WriteFlow::openReview(const QString& rightCaption) {
    step_ = Step::Reviewing;
    ConfigSide converter{present_->record, std::nullopt};
    ConfigSide written{record_, std::nullopt};
    review_ = new CompareView(CompareConfigurations(converter, written, language_),
                              language_.Text(text::SideConverter), rightCaption,
                              CompareView::Purpose::Review, language_, window_);
    CompareView* view = review_;
    connect(view, &CompareView::controlWanted, this, &WriteFlow::controlWanted);
    prompter_.openDialog(*view, [this, view](int result) {
        view->deleteLater();
        review_ = nullptr;
        if (result != QDialog::Accepted) {
            step_ = Step::Idle;
            emit statusNote(language_.Text(text::NothingWritten));
            return;
        }
        backupAndWrite();
    });
}

void WriteFlow::backupAndWrite() {
    // From here on running() is false even while the write is under way; writing_ tracks that
    // part.
    step_ = Step::Idle;
    if (settings_.backupBeforeWrite) {
        const QString folder = backupFolderPath(settings_);
        const BackupFolder backups(localPath(folder));
        // The device info is used when the read brought it, and a default DeviceInfo otherwise.
        // The reason text is shown when present, and the error text otherwise.
        const BackupSaveResult saved =
            backups.save(present_->record, present_->info.value_or(DeviceInfo{}),
                         std::chrono::system_clock::now());
        if (!saved.ok()) {
            // Nothing is overwritten on the converter without its backup.
            const std::string& why = saved.reason.empty() ? saved.error : saved.reason;
            tell(text::BackupFailedFormat,
                 {QDir::toNativeSeparators(folder), QString::fromStdString(why)});
            return;
        }
        const FormatArg file(QDir::toNativeSeparators(QFile::decodeName(saved.path.c_str())));
        // Built now but shown only once the write has started.
        backupNote_ = FormatText(language_.Text(text::BackupSavedFormat), std::span(&file, 1));
    }
    startWrite();
}

void WriteFlow::startWrite() {
    // Holds whether the gateway took the write. If it did not, the note is dropped so that a later
    // write does not show it.
    writing_ = gateway_.writeConfiguration(record_);
    if (!writing_) {
        backupNote_.clear();
        return;
    }
    // After the write's start, which ends the note of whatever came before.
    if (!backupNote_.isEmpty()) {
        emit statusNote(backupNote_);
    }
}

void WriteFlow::writeEnded(const OperationResult& result) {
    // Clears the flag and returns its old value, so a result when no write of this flow is under
    // way, or a second result, is ignored.
    if (!std::exchange(writing_, false)) {
        return;
    }
    // The write's progress took the status bar; the backup is named again so that the
    // technician sees where what the converter held went.
    if (!backupNote_.isEmpty()) {
        emit statusNote(std::exchange(backupNote_, QString()));
    }
    if (purpose_ == Purpose::Write) {
        // A document write is confirmed only when it succeeded and read back identical; other
        // outcomes emit nothing here.
        if (result.ok() && result.readBack == ReadBack::Identical) {
            emit writeConfirmed(record_);
        }
        return;
    }
    if (!result.ok()) {
        // Cut short: what the converter holds now is known to nobody.
        emit converterChanged();
        return;
    }
    // Starts from the written record and any device info read before. Bytes read back are copied
    // over the start of the record's bytes.
    ConverterSnapshot converter{record_, present_ ? present_->info : std::nullopt};
    if (result.config) {
        // Read back: what the converter holds for certain, differing or not.
        std::copy(result.config->begin(), result.config->end(), converter.record.bytes.begin());
    }
    offerRestored(std::move(converter));
}

void WriteFlow::offerRestored(ConverterSnapshot converter) {
    // Without texts nothing can be asked, so the flow falls back to converterChanged.
    const std::optional<MessageRequest> question =
        language_.Message(text::RestoreShowQuestion, text::RestoreTitle,
                          MessageStyle{MessageButtons::YesNo, MessageIcon::Question, ResultYes});
    if (!question) {
        emit converterChanged();
        return;
    }
    // After the write's message: the box waits for its turn.
    QPointer<WriteFlow> self(this);
    // The snapshot is captured by value. Yes asks to show it, and No reports the converter as
    // changed.
    prompter_.show(*question, window_, [self, converter](int answer) {
        if (!self) {
            return;
        }
        if (answer == ResultYes) {
            emit self->restoredWanted(converter);
        } else {
            emit self->converterChanged();
        }
    });
}

// Each argument becomes a FormatArg for an error warning with an OK button; nothing is shown when
// no message exists for textId.
void WriteFlow::tell(int textId, const QStringList& args) {
    std::vector<FormatArg> formatArgs;
    for (const QString& arg : args) {
        formatArgs.emplace_back(arg);
    }
    const std::optional<MessageRequest> message =
        language_.Message(textId, text::CaptionError,
                          MessageStyle{MessageButtons::Ok, MessageIcon::Warning}, formatArgs);
    if (message) {
        prompter_.show(*message, window_);
    }
}

} // namespace vandrel
