/*
 * Handles the main window's own commands: choosing the port and the LinkHost callbacks that store
 * it or report a failed start, switching the language and retranslating every open part, the help
 * viewer, showing or hiding the monitor tab, cycling through tabs, and the log commands (copy,
 * clear, select all, find, save, context menu). Every log command does nothing unless activeView()
 * reports the monitor tab in front. The search text and its options live in the frame, not in the
 * dialog, so they outlive each FindDialog and seed the next one.
 */
#include "configview/ConfigDocument.h"
#include "configview/ConfigView.h"
#include "language/LanguageManager.h"
#include "language/TextIds.h"
#include "settings/LinkSettings.h"
#include "settings/RegistryStore.h"
#include "settings/WindowSettings.h"
#include "shell/app/CommandActions.h"
#include "shell/app/CommandIds.h"
#include "shell/app/DialogRunner.h"
#include "shell/app/FileDialogMemory.h"
#include "shell/app/FindDialog.h"
#include "shell/app/HeaderBar.h"
#include "shell/app/MainFrame.h"
#include "shell/app/StatusPanes.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Prompter.h"
#include "shell/ui/SystemMonitorPane.h"
#include "shell/ui/UiResources.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

namespace vandrel {

namespace {

// The log's proposed name: beside the configuration file, named after it, never the file
// itself, so that Enter in the save dialog cannot put log text over a configuration.
QString logNameBeside(const QString& configPath) {
    // An empty path gives an empty proposal, so the save dialog starts without a name.
    if (configPath.isEmpty()) {
        return QString();
    }
    const QFileInfo config(configPath);
    const QString stem = config.path() + QLatin1Char('/') + config.completeBaseName();
    const QString name = stem + QLatin1String(".txt");
    // completeBaseName drops only the last suffix. For example, "/cfg/unit.cfg" gives
    // "/cfg/unit.txt", while "/cfg/unit.TXT" matches its own proposal regardless of case and
    // becomes "/cfg/unit.log.txt".
    return name.compare(configPath, Qt::CaseInsensitive) == 0 ? stem + QLatin1String(".log.txt")
                                                              : name;
}

} // namespace

void MainFrame::onPort() {
    // The gateway learns of a started link only when the controller reports success; the status is
    // refreshed either way.
    if (link_.choosePortCommand(portName(), linkSettings_.baudrate)) {
        gateway_->linkStarted();
    }
    refreshStatus();
}

std::optional<QString> MainFrame::choosePort(const QString& currentName) {
    return dialogRunner_->choosePort(currentName);
}

void MainFrame::storePortName(const QString& name) {
    linkSettings_.portName = name;
    // Clearing the run's override makes portName() answer the stored name from now on.
    portOverride_.clear();
    linkSettings_.save();
}

void MainFrame::reportStartFailure(const QString& portName, const ChannelStartResult& result) {
    const LanguageManager& language = language_;
    const MessageStyle style{MessageButtons::Ok, MessageIcon::Error};
    // A thread failure has its own message, without a port name or reason.
    if (result.threadFailed) {
        language.MessageBox(text::PortThreadsFailed, text::CaptionError, style);
        return;
    }
    // The reason's text id is the format's id offset by the open result's numeric value, so each
    // open result picks its own reason text.
    const QString reason =
        language.Text(text::PortOpenFailedFormat + static_cast<int>(result.open));
    language.FormatMessageBox(text::PortOpenFailedFormat, text::CaptionError, style,
                              {FormatArg(portName), FormatArg(reason)});
}

void MainFrame::onLanguage() {
    const std::optional<int> chosen =
        dialogRunner_->chooseLanguage(static_cast<int>(linkSettings_.language));
    // A cancelled choice, or the language already in use, changes nothing and saves nothing.
    if (!chosen || *chosen == static_cast<int>(linkSettings_.language)) {
        return;
    }
    // A language that does not load (the reason has been shown) leaves the one in use, and the
    // setting, as they were: otherwise every text would be empty and the next start would end.
    if (!language_.Switch(*chosen)) {
        return;
    }
    // The setting is stored only after the switch succeeded.
    linkSettings_.language = static_cast<quint32>(*chosen);
    linkSettings_.save();
    applyLanguage();
}

void MainFrame::applyLanguage() {
    LanguageManager& language = language_;
    // The document name of a new or received document is itself a text.
    updateTitle();
    // The menus are rebuilt, so their texts come from the language now loaded.
    buildMenus();
    retranslateToolBar();
    tabs_->setTabText(tabs_->indexOf(viewHolder_), language.Text(text::ConfigTab));
    // A hidden monitor tab is skipped here; onMonitorTab names it with the current language when
    // it is added again.
    if (const int index = tabs_->indexOf(monitor_); index >= 0) {
        tabs_->setTabText(index, language.Text(text::MonitorTab));
    }
    // The pane and the view are retranslated even while the monitor tab is hidden.
    monitor_->retranslate();
    view_->RetranslateView();
    status_->fitTexts(language);
    // The help and find windows exist only once opened; each QPointer is null after its window is
    // destroyed.
    if (help_) {
        help_->retranslate(language.HelpUrl());
    }
    if (find_) {
        find_->retranslate();
    }
    gateway_->retranslate();
    refresh();
    header_->updateLogo();
}

void MainFrame::showOwnHelp(const QUrl& url) {
    // The help window is made on first use, owned by the frame, and reused afterwards.
    if (!help_) {
        help_ = new HelpWindow(language_, this);
    }
    help_->showHelp(url);
}

HelpWindow* MainFrame::helpWindow() const {
    return help_;
}

void MainFrame::onMonitorTab() {
    // indexOf gives -1 when the pane is not a tab. removeTab does not delete the page, so the pane
    // is kept and hidden for the next time.
    if (const int index = tabs_->indexOf(monitor_); index >= 0) {
        tabs_->removeTab(index);
        monitor_->hide();
    } else {
        tabs_->addTab(monitor_, uiIcon(icon::MonitorTab), language_.Text(text::MonitorTab));
    }
    // The flag flips in both branches, following whether the tab is present.
    monitorTabShown_ = !monitorTabShown_;
    updateCommandStates();
}

void MainFrame::switchTab(int id) {
    const int count = tabs_->count();
    // With one tab or none there is nothing to switch to.
    if (count <= 1) {
        return;
    }
    int next = tabs_->currentIndex();
    if (id == cmd::NextTab) {
        // With two tabs, current 1 gives (1+1)%2 = 0; PreviousTab from 0 gives (0+2-1)%2 = 1. Any
        // other id selects the first tab.
        next = (next + 1) % count;
    } else if (id == cmd::PreviousTab) {
        next = (next + count - 1) % count;
    } else {
        next = 0;
    }
    tabs_->setCurrentIndex(next);
}

void MainFrame::onLogCommand(int id) {
    if (activeView() != 1) {
        return;
    }
    TraceLog& trace = monitor_->traceLog();
    QPlainTextEdit* log = trace.window();
    // Without a log window the command does nothing.
    if (log == nullptr) {
        return;
    }
    switch (id) {
    case cmd::EditCopy:
        log->copy();
        break;
    case cmd::EditClear:
        trace.clear(); // with the lines kept outside the window
        break;
    case cmd::EditSelectAll:
        // The trace is flushed before the text is selected, so the selection covers what the flush
        // puts into the window.
        trace.flush();
        log->selectAll();
        break;
    default:
        break;
    }
}

FindDialog* MainFrame::findDialog() const {
    return find_;
}

void MainFrame::onFind() {
    // Only one find dialog exists; Find again brings it forward and focuses its edit.
    if (find_) {
        find_->activateWindow();
        find_->edit()->setFocus();
        return;
    }
    find_ = new FindDialog(language_, findText_, findMatchCase_, findWholeWord_, this);
    connect(find_, &FindDialog::findNext, this, &MainFrame::onFindEvent);
    find_->show();
}

void MainFrame::onFindEvent() {
    if (!find_) {
        return;
    }
    // Searching belongs to the log: with the configuration in front the box goes away.
    if (activeView() == 0) {
        find_->close();
        return;
    }
    // The options are kept even when neither known tab is in front; only the monitor tab searches.
    findText_ = find_->text();
    findMatchCase_ = find_->matchCase();
    findWholeWord_ = find_->wholeWord();
    if (activeView() == 1) {
        monitor_->traceLog().findText(findText_, findMatchCase_, findWholeWord_);
    }
}

void MainFrame::onFindNext() {
    // Find Next without an earlier search opens the Find dialog instead.
    if (findText_.isEmpty()) {
        onFind();
        return;
    }
    if (activeView() == 1) {
        monitor_->traceLog().findText(findText_, findMatchCase_, findWholeWord_);
    }
}

void MainFrame::onSaveLog() {
    if (activeView() != 1) {
        return;
    }
    const LanguageManager& language = language_;
    FileDialogRequest request;
    request.title = language.Text(text::SaveLogTitle);
    request.filter = language.Text(text::LogFilter);
    request.defaultSuffix = QStringLiteral("TXT");
    // The proposed name comes from the document's file path, so a document without a file gets no
    // proposal.
    request.fileName = logNameBeside(document_->filePath());
    request.confirmOverwrite = true;
    // The dialog goes through the frame's message queue, so it waits its turn behind any box
    // already open.
    const std::optional<FileChoice> chosen = askForFile(
        prompter_, FileDialogKind::Save, request, logFilterIndex_, windowSettings_.browsePathLog);
    // A cancelled dialog does nothing; only a save that fails shows an error.
    if (chosen && !monitor_->traceLog().saveText(chosen->path)) {
        language.MessageBox(text::SaveLogFailed, text::CaptionError,
                            MessageStyle{MessageButtons::Ok, MessageIcon::Error});
    }
}

void MainFrame::showLogMenu(const QPoint& globalPos) {
    if (activeView() != 1) {
        return;
    }
    // Command states are updated first because this menu holds the shared actions, and their
    // enabled states must be current when it pops up.
    updateCommandStates();
    // The log's menu holds the same command actions as the keys.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("logMenu"));
    // Each popup builds a new menu, which deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A 0 in the list stands for a separator.
    for (const int id : {cmd::EditCopy, cmd::EditClear, cmd::EditFind, cmd::FindNext,
                         cmd::EditSelectAll, 0, cmd::SaveLog}) {
        if (id == 0) {
            menu->addSeparator();
        } else {
            menu->addAction(commands_->action(id));
        }
    }
    menu->popup(globalPos);
}

} // namespace vandrel
