/*
 * Builds the main window and connects its parts: a header holding the menu bar and toolbar, tabs
 * holding the configuration view and the monitor pane, and status panes under them. All commands
 * are actions held by CommandActions. Each trigger runs its handler and then recomputes the
 * command states. The device work goes through one DeviceGateway, shared with the write, compare,
 * document and FLASH helpers. While the gateway is busy, its busy signal disables the header and
 * tabs. Its other signals feed the document, the status bar and the refresh. The constructor's
 * order matters: document, then view and monitor pane, then gateway, then the helpers that take
 * references to them. The destructor removes the gateway before the view and the view before the
 * document.
 */
#include "shell/app/MainFrame.h"

#include "configview/ConfigComparison.h"
#include "configview/ConfigDocument.h"
#include "configview/ConfigView.h"
#include "configview/DocumentName.h"
#include "language/LanguageManager.h"
#include "language/TextFormat.h"
#include "language/TextIds.h"
#include "link/SerialChannel.h"
#include "protocol/DeviceSession.h"
#include "settings/LinkSettings.h"
#include "settings/RegistryStore.h"
#include "settings/WindowSettings.h"
#include "shell/app/Artwork.h"
#include "shell/app/CommandActions.h"
#include "shell/app/CommandIds.h"
#include "shell/app/CompareCommand.h"
#include "shell/app/DialogRunner.h"
#include "shell/app/FindDialog.h"
#include "shell/app/HeaderBar.h"
#include "shell/app/IdleUpdater.h"
#include "shell/app/MenuDescription.h"
#include "shell/app/StatusPanes.h"
#include "shell/app/WriteFlow.h"
#include "shell/ui/Prompter.h"
#include "shell/ui/SystemMonitorPane.h"
#include "shell/ui/UiResources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in a file-scope function
// that the constructor calls.
static void initialiseViewResources() {
    Q_INIT_RESOURCE(configview);
}

namespace vandrel {

namespace {

// The recent-files list keeps six entries and shortens each shown name to 64 characters; both go
// to recent_ in buildMenus.
constexpr int kRecentDisplayLength = 64;
constexpr int kRecentEntries = 6;

// The toolbar's buttons in order; a 0 stands for a separator, and both buildToolBar and
// retranslateToolBar skip it when looking up actions.
constexpr int kToolbarCommands[] = {
    cmd::FileNew, cmd::FileOpen, cmd::FileSave, cmd::FileCompare, 0, cmd::HelpIndex};

// Recent-file ids form one inclusive range and have no entry in the handler table; command() and
// the menus' triggered signal route them separately.
bool isRecentFile(int id) {
    return id >= cmd::FileRecentFirst && id <= cmd::FileRecentLast;
}

} // namespace

// The steps below depend on each other: buildTabs needs document_, the gateway needs monitor_ from
// buildTabs, and the helpers take *view_ and *gateway_ by reference. Moving a step earlier would
// use a pointer that is not yet set.
MainFrame::MainFrame(LinkSettings& linkSettings, WindowSettings& windowSettings,
                     LanguageManager& language, SerialChannel& channel, DeviceSession& session,
                     TimerService& timers, Prompter& prompter, const QString& portOverride)
    : linkSettings_(linkSettings), windowSettings_(windowSettings), language_(language),
      channel_(channel), session_(session), timers_(timers), screen_(prompter), prompter_(prompter),
      portOverride_(portOverride), link_(channel, *this) {
    // The language's own boxes (a page's refusal, the save question) queue with the others.
    routeMessages(language_, prompter_);
    // The configuration tab's icon in buildTabs is read from this resource, so it is registered
    // before the tabs are built.
    initialiseViewResources();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(uiIcon(icon::Program));
    setMinimumSize(kMinWidth, kMinHeight);
    setAcceptDrops(true);
    // The document is a child of the window, so Qt deletes it after the destructor's body, which
    // is after the view.
    document_ = new ConfigDocument(this);
    updateTitle();

    dialogRunner_ = std::make_unique<DialogRunner>(prompter_, language_, this);
    commands_ = std::make_unique<CommandActions>(this);
    header_ = new HeaderBar(this);
    setMenuWidget(header_);
    // The logo opens About through the same command path, so it does nothing while the action is
    // disabled.
    connect(header_->logo(), &LogoWidget::clicked, this, [this] { command(cmd::AppAbout); });
    buildMenus();
    buildToolBar();
    // The status panes wrap the window's own status bar; fitTexts sizes them to the current
    // language's texts.
    status_ = std::make_unique<StatusPanes>(statusBar());
    status_->fitTexts(language_);
    buildTabs();

    // When an operation needs the port, the gateway calls back into openLink, which opens the link
    // on demand and refreshes the status.
    gateway_ = new DeviceGateway(
        session_, channel_, timers_, language_, prompter_, [this] { return openLink(); }, this);
    gateway_->attachMonitorPane(monitor_);
    // The gateway starts from the saved setting; the ReadBackAfterWrite command keeps both in step
    // afterwards.
    gateway_->setReadBackAfterWrite(windowSettings_.readBackAfterWrite);
    gateway_->setFieldNamer([this](std::size_t offset, const ConverterConfig& written,
                                   const ConverterConfig& readBack) {
        return FieldAtOffsetLabel(offset, written, readBack, language_);
    });
    writeFlow_ = new WriteFlow(*gateway_, language_, prompter_, windowSettings_, this);
    compare_ = new CompareCommand(*document_, *view_, *gateway_, *dialogRunner_, prompter_,
                                  language_, windowSettings_, this);
    documents_ = std::make_unique<DocumentCommands>(
        *document_, *view_, *gateway_, *writeFlow_, *dialogRunner_, prompter_, language_,
        windowSettings_, recent_, [this] { return states_.save; });
    flash_ = new FlashCommands(language_, windowSettings_, prompter_, *gateway_, this);
    // connectCommands looks up every handler's action, and connectGateway connects writeFlow_ and
    // compare_; both therefore run only after those objects exist.
    connectCommands();
    connectGateway();

    connect(view_, &ConfigView::configurationTabWanted, this,
            [this] { command(cmd::ConfigTabToFront); });
    connect(view_, &ConfigView::saveToFileWanted, this, [this] { command(cmd::SaveToFile); });
    connect(view_, &ConfigView::pageChangesChanged, this, &MainFrame::updateTitle);
    // The title, its modified marker and Save follow the document.
    connect(document_, &ConfigDocument::stateChanged, this, [this] {
        updateTitle();
        updateCommandStates();
    });
    connect(monitor_, &SystemMonitorPane::logContextMenuRequested, this, &MainFrame::showLogMenu);
    language_.setHelpViewer([this](const QUrl& url) { showOwnHelp(url); });
    // An application-wide filter, so that key presses to any focused widget pass through
    // eventFilter; the destructor removes it first.
    qApp->installEventFilter(this);
    idle_ = new IdleUpdater([this] { refresh(); }, this);
    // A first refresh, so the commands and status match the empty document before startUp opens
    // the link.
    refresh();
}

MainFrame::~MainFrame() {
    qApp->removeEventFilter(this);
    // From here on the language's boxes go to screen_ instead of the prompter this window queued
    // them with.
    routeMessages(language_, screen_);
    // The help viewer callback captures this window, so it is cleared before the window goes.
    language_.setHelpViewer(nullptr);
    // The gateway goes first: nothing from the converter reaches parts that are going away.
    delete gateway_;
    gateway_ = nullptr;
    // The view follows the document to the end: it goes before the document does.
    delete view_;
    view_ = nullptr;
}

void MainFrame::connectGateway() {
    connect(gateway_, &DeviceGateway::busyChanged, this,
            [this](bool busy) { setInputEnabled(!busy); });
    connect(gateway_, &DeviceGateway::configurationRead, this,
            [this](const ConverterConfig& record, const std::optional<DeviceInfo>& info) {
                // The read record is taken first; the device information follows only when the
                // read brought it.
                document_->takeRead(record);
                if (info) {
                    document_->takeDeviceInfo(*info);
                }
            });
    // Outside the report's handling: the choice runs dialogs of its own.
    connect(
        gateway_, &DeviceGateway::firmwareWanted, this,
        [this] { flash_->chooseFirmwareForConverter(); }, Qt::QueuedConnection);
    connect(gateway_, &DeviceGateway::statusNote, this,
            [this](const QString& note) { statusBar()->showMessage(note); });
    connect(gateway_, &DeviceGateway::saveLogWanted, this, [this] { command(cmd::SaveLog); });
    // Any change of link, monitoring or session state redraws both command states and status
    // texts.
    connect(gateway_, &DeviceGateway::stateChanged, this, [this] { refresh(); });
    // A row of a comparison or review: its page in front, its control focused.
    const auto showControl = [this](int pageId, const QString& control) {
        command(cmd::ConfigTabToFront);
        view_->showControl(pageId, control);
    };
    connect(writeFlow_, &WriteFlow::controlWanted, this, showControl);
    connect(compare_, &CompareCommand::controlWanted, this, showControl);
    connect(writeFlow_, &WriteFlow::statusNote, this,
            [this](const QString& note) { statusBar()->showMessage(note); });
    // What the converter holds after a write or a restore, as the document shows it.
    connect(writeFlow_, &WriteFlow::writeConfirmed, document_, &ConfigDocument::takeWritten);
    connect(writeFlow_, &WriteFlow::converterChanged, document_, &ConfigDocument::converterChanged);
    // QuerySave offers to keep the user's unsaved work. If it returns false, the document only
    // learns that the converter changed; otherwise the restored record replaces it, with a default
    // DeviceInfo when the snapshot has none.
    connect(writeFlow_, &WriteFlow::restoredWanted, this, [this](const ConverterSnapshot& shown) {
        if (view_->QuerySave()) {
            document_->takeConverterRecord(shown.record, shown.info.value_or(DeviceInfo{}));
        } else {
            document_->converterChanged();
        }
    });
}

QString MainFrame::portName() const {
    // A port given on the command line wins over the saved one whenever it is non-empty.
    return portOverride_.isEmpty() ? linkSettings_.portName : portOverride_;
}

bool MainFrame::openLink() {
    // The status is refreshed whether or not the link came up, so a failed open shows at once.
    const bool ready = link_.ensureLink(portName(), linkSettings_.baudrate);
    refreshStatus();
    return ready;
}

void MainFrame::startUp(const QString& commandLineFile) {
    // Only a link opened here triggers the gateway's quiet identity question.
    if (link_.startUp(portName(), linkSettings_.baudrate)) {
        gateway_->linkStarted();
    }
    refreshStatus();
    // Posted, so that the question or the file's message shows over the window.
    if (commandLineFile.isEmpty()) {
        // With no file on the command line, the open dialog is offered instead. Both branches are
        // posted, and each recomputes command states afterwards.
        QMetaObject::invokeMethod(
            this,
            [this] {
                documents_->onFileOpen();
                updateCommandStates();
            },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, commandLineFile] {
            documents_->onCommandLineFile(commandLineFile);
            updateCommandStates();
        },
        Qt::QueuedConnection);
}

void MainFrame::connectCommands() {
    // The table maps command ids to handlers. ReadBackAfterWrite updates both the settings and the
    // gateway. ReviewBeforeWrite and BackupBeforeWrite only update the settings, which the write
    // flow reads by reference.
    const std::pair<int, std::function<void()>> handlers[] = {
        {cmd::FileNew, [this] { documents_->onFileNew(); }},
        {cmd::FileOpen, [this] { documents_->onFileOpen(); }},
        {cmd::FileSave, [this] { documents_->onFileSave(); }},
        {cmd::FileClose, [this] { documents_->onFileClose(); }},
        {cmd::AppExit, [this] { onExit(); }},
        {cmd::Port, [this] { onPort(); }},
        {cmd::AccessPassword, [this] { gateway_->openChangePassword(); }},
        {cmd::ReadBackAfterWrite,
         [this] {
             windowSettings_.readBackAfterWrite =
                 commands_->action(cmd::ReadBackAfterWrite)->isChecked();
             gateway_->setReadBackAfterWrite(windowSettings_.readBackAfterWrite);
         }},
        {cmd::ReviewBeforeWrite,
         [this] {
             windowSettings_.reviewBeforeWrite =
                 commands_->action(cmd::ReviewBeforeWrite)->isChecked();
         }},
        {cmd::BackupBeforeWrite,
         [this] {
             windowSettings_.backupBeforeWrite =
                 commands_->action(cmd::BackupBeforeWrite)->isChecked();
         }},
        {cmd::FileCompare, [this] { compare_->run(); }},
        {cmd::RestoreBackup, [this] { writeFlow_->restoreBackup(); }},
        {cmd::Language, [this] { onLanguage(); }},
        {cmd::DeviceReset, [this] { gateway_->resetConverter(); }},
        {cmd::FlashLoad, [this] { flash_->onFlashLoad(); }},
        {cmd::FlashDownload, [this] { flash_->onFlashDownload(); }},
        {cmd::MonitorTab, [this] { onMonitorTab(); }},
        {cmd::HelpIndex, [this] { language_.ShowHelp(this); }},
        {cmd::AppAbout, [this] { dialogRunner_->showAbout(); }},
        {cmd::EditCopy, [this] { onLogCommand(cmd::EditCopy); }},
        {cmd::EditClear, [this] { onLogCommand(cmd::EditClear); }},
        {cmd::EditSelectAll, [this] { onLogCommand(cmd::EditSelectAll); }},
        {cmd::EditFind, [this] { onFind(); }},
        {cmd::FindNext, [this] { onFindNext(); }},
        {cmd::SaveLog, [this] { onSaveLog(); }},
        {cmd::NextTab, [this] { switchTab(cmd::NextTab); }},
        {cmd::PreviousTab, [this] { switchTab(cmd::PreviousTab); }},
        {cmd::SaveToFile, [this] { documents_->onSaveToFile(); }},
        {cmd::ConfigTabToFront, [this] { switchTab(cmd::ConfigTabToFront); }},
        {cmd::NextPane, [this] { view_->NextPane(); }},
        {cmd::PreviousPane, [this] { view_->PreviousPane(); }},
    };
    for (const auto& [id, handler] : handlers) {
        // Each handler is copied into its connection, since the table is local. Every trigger
        // recomputes command states after the handler, so an action changing the document or tab
        // is reflected at once.
        connect(commands_->action(id), &QAction::triggered, this, [this, handler] {
            handler();
            updateCommandStates();
        });
    }
}

void MainFrame::command(int id) {
    // Recent-file entries are not actions of commands_. They are handled directly, and ignored
    // while busy, since no disabled action guards them.
    if (isRecentFile(id)) {
        if (!busy()) {
            documents_->onRecentFile(id);
            updateCommandStates();
        }
        return;
    }
    // Ids without an action yield null and are ignored; a disabled action's trigger has no effect,
    // so the states computed earlier decide.
    if (QAction* action = commands_->action(id)) {
        action->trigger(); // a disabled action does nothing
    }
}

void MainFrame::buildMenus() {
    commands_->showLabelNumbers();
    QMenuBar* bar = buildMenuBar(mainMenuDescription(), *commands_, header_);
    bar->setObjectName(QStringLiteral("menuBar"));
    language_.TranslateMenuBar(bar);
    commands_->translateRemaining(language_);
    header_->setMenuBar(bar);
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr) {
            continue;
        }
        // The recent files are entries of the menu's own; every other entry is a command.
        connect(menu, &QMenu::triggered, this, [this](QAction* action) {
            bool ok = false;
            const int id = action->data().toInt(&ok);
            if (ok && isRecentFile(id) && action != commands_->action(id)) {
                command(id);
            }
        });
        // Menu entries take their states from the table whenever a drop-down opens.
        connect(menu, &QMenu::aboutToShow, this, [this] { updateCommandStates(); });
    }
    // The recent list is placed in the first top-level menu; value(0) gives null for an empty bar,
    // leaving fileMenu null.
    QMenu* fileMenu = bar->actions().value(0) ? bar->actions().value(0)->menu() : nullptr;
    recent_.setMenu(fileMenu);
    recent_.setMaxEntries(kRecentEntries);
    recent_.setDisplayLength(kRecentDisplayLength);
    // When reading the saved list fails, the menu is still rebuilt from what recent_ holds.
    if (!recent_.readFromRegistry(kSettingsKeyPath)) {
        recent_.rebuildMenu();
    }
}

void MainFrame::buildToolBar() {
    QToolBar* bar = header_->toolBar();
    bar->setIconSize(QSize(artwork::kToolbarImageSize, artwork::kToolbarImageSize));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const int id : kToolbarCommands) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QAction* action = commands_->action(id);
        // Icons are drawn for the window's device pixel ratio so the buttons stay sharp on scaled
        // screens.
        action->setIcon(artwork::toolbarIcon(id, devicePixelRatioF()));
        bar->addAction(action);
    }
    retranslateToolBar();
}

void MainFrame::retranslateToolBar() {
    for (const int id : kToolbarCommands) {
        QString tip;
        // A missing or empty tooltip leaves the action's previous tooltip in place.
        if (id != 0 && language_.Tooltip(id, tip) && !tip.isEmpty()) {
            commands_->action(id)->setToolTip(tip);
        }
    }
}

void MainFrame::buildTabs() {
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setDocumentMode(false);
    setCentralWidget(tabs_);

    viewHolder_ = new QWidget(tabs_);
    viewHolder_->setObjectName(QStringLiteral("configurationTab"));
    auto* layout = new QVBoxLayout(viewHolder_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view gets no parent here; adding it to the layout makes viewHolder_ its parent, and the
    // destructor deletes it explicitly before the document.
    view_ = new ConfigView(*document_, language_);
    view_->CreateView(viewHolder_, windowSettings_.splitterPos);
    layout->addWidget(view_);
    tabs_->addTab(viewHolder_, QIcon(QStringLiteral(":/configview/icons/icon210.png")),
                  language_.Text(text::ConfigTab));

    // The monitor pane lives as long as the window; its tab comes and goes.
    monitor_ = new SystemMonitorPane(language_, this);
    monitor_->setObjectName(QStringLiteral("monitorPane"));
    // The log keeps at most the configured number of lines; the setting is narrowed to int for the
    // log.
    monitor_->traceLog().setLineLimit(static_cast<int>(windowSettings_.logLines));
    // Hidden until its tab is shown, since it is not in the tab widget yet.
    monitor_->hide();
    // The front tab decides which log and edit commands apply, so a tab change recomputes the
    // states.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] { updateCommandStates(); });
}

QAction* MainFrame::menuAction(int commandId) const {
    // Returns the first menu entry whose data holds commandId, or null when there is no bar or no
    // such entry.
    QMenuBar* bar = header_->menuBar();
    if (bar == nullptr) {
        return nullptr;
    }
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (menu == nullptr) {
            continue;
        }
        for (QAction* action : menu->actions()) {
            bool ok = false;
            // ok is checked so that an entry whose data is not a number, which toInt turns into 0,
            // never matches id 0.
            if (action->data().toInt(&ok) == commandId && ok) {
                return action;
            }
        }
    }
    return nullptr;
}

QAction* MainFrame::toolAction(int commandId) const {
    QAction* shared = commands_->action(commandId);
    // The shared action counts as a tool action only while it is one of the toolbar's actions.
    return shared && header_->toolBar()->actions().contains(shared) ? shared : nullptr;
}

// 0 means the configuration tab is in front, 1 the monitor pane, and -1 anything else, including
// no tab.
int MainFrame::activeView() const {
    QWidget* front = tabs_->currentWidget();
    if (front == viewHolder_) {
        return 0;
    }
    return front == monitor_ ? 1 : -1;
}

void MainFrame::updateCommandStates() {
    CommandInputs inputs;
    inputs.documentEmpty = document_->isEmpty();
    inputs.activeView = activeView();
    // A log selection counts only while the monitor is in front and its log has a text window.
    inputs.logHasSelection = inputs.activeView == 1 && monitor_->traceLog().window() != nullptr &&
                             monitor_->traceLog().window()->textCursor().hasSelection();
    inputs.monitorTabShown = monitorTabShown_;
    states_ = computeCommandStates(inputs);
    // The null check covers the time after the destructor has deleted the gateway.
    commands_->apply(states_, gateway_ != nullptr && gateway_->busy());
    // The three check marks are reset from the settings on every update, so they cannot drift from
    // what the write flow reads.
    commands_->action(cmd::ReadBackAfterWrite)->setChecked(windowSettings_.readBackAfterWrite);
    commands_->action(cmd::ReviewBeforeWrite)->setChecked(windowSettings_.reviewBeforeWrite);
    commands_->action(cmd::BackupBeforeWrite)->setChecked(windowSettings_.backupBeforeWrite);
}

void MainFrame::refreshStatus() {
    StatusInputs inputs;
    inputs.channelRunning = channel_.isOpen();
    inputs.sessionFailed = session_.state() == SessionState::Failed;
    // Null checks as above: without a gateway the converter counts as unheard and monitoring as
    // off.
    inputs.converterHeard = gateway_ != nullptr && gateway_->converterHeard();
    // Only what really runs: monitoring the user wants while the port is away is not on.
    inputs.monitoringOn = gateway_ != nullptr && gateway_->monitoringRunning();
    status_->refresh(language_, inputs);
    status_->showPortName(portName());
}

void MainFrame::refresh() {
    updateCommandStates();
    refreshStatus();
}

QString MainFrame::documentName() const {
    return DocumentName(*document_, language_);
}

void MainFrame::updateTitle() {
    const QString title = language_.Text(text::AppTitle);
    QString name = documentName();
    // Without a document name the title is the program's alone and never shows as modified.
    if (name.isEmpty()) {
        setWindowTitle(title);
        setWindowModified(false);
        return;
    }
    // "[*]" is the marker's place; one in the name itself stands for itself when doubled.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] - ") + title);
    // An edit on the page in front counts before the page's values are taken in.
    setWindowModified(document_->isModified() || view_->pageHoldsChanges());
}

void MainFrame::setInputEnabled(bool enabled) {
    header_->setEnabled(enabled);
    tabs_->setEnabled(enabled);
    updateCommandStates();
}

void MainFrame::rememberPlacement() {
    // While maximized or full screen, the normal geometry is kept, so the saved rectangle restores
    // the unmaximized size.
    const QRect normal = (isMaximized() || isFullScreen()) ? normalGeometry() : geometry();
    WindowSettings& settings = windowSettings_;
    // The rectangle is stored as left, top, right, bottom: at 100,50 with 800x600 it becomes {100,
    // 50, 900, 650}.
    settings.rect = WindowRect{normal.left(), normal.top(), normal.left() + normal.width(),
                               normal.top() + normal.height()};
    settings.maximized = isMaximized();
    settings.splitterPos = view_->SplitterPosition();
}

void MainFrame::onExit() {
    // Posted, so the command's handler and its state update finish before the window starts
    // closing.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // A device operation runs to its end (each ends by itself, at the latest when the converter
    // stops answering): stopping the channel now could leave the converter half-written.
    if (busy()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    // Monitoring is switched off before the save question, and stays off even when the question
    // keeps the window open.
    gateway_->stopMonitoringForClose();
    if (!view_->QuerySave()) {
        event->ignore();
        return;
    }
    // The channel stops only once the close is certain, after the save question agreed.
    channel_.stop();
    rememberPlacement();
    if (find_) {
        find_->close();
    }
    event->accept();
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Drags are accepted only while idle and only when they carry URLs; dropEvent repeats the busy
    // check.
    if (!busy() && event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainFrame::dropEvent(QDropEvent* event) {
    if (busy()) {
        event->ignore();
        return;
    }
    QStringList paths;
    // Only local files are passed on; a drop of remote URLs hands on an empty list.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths << url.toLocalFile();
        }
    }
    event->acceptProposedAction();
    documents_->onDropFiles(paths);
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // While busy, key presses go straight to the base class: no view handling and no Save beep.
    if (event->type() == QEvent::KeyPress && !busy()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets inside this window count, so keys in other top-level windows such as the
        // find dialog are left alone.
        const bool inWindow = widget != nullptr && widget->window() == this;
        // The configuration view's own keyboard handling of the page being edited comes first.
        if (inWindow && view_ != nullptr && view_->FilterMessage(watched, event)) {
            return true;
        }
        // Save by its key while there is nothing to save: a beep, as the command says.
        QAction* save = commands_->action(cmd::FileSave);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The pressed combination is compared against all of Save's shortcuts, so any one of them
        // beeps while Save is disabled.
        if (inWindow && !save->isEnabled() &&
            save->shortcuts().contains(QKeySequence(key->keyCombination()))) {
            QApplication::beep();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace vandrel
