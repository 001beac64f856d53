#include "MainForm.h"

#include "MenuBar.h"
#include "StatusRoom.h"
#include "cat/CatPlan.h"
#include "commands/CatExchange.h"
#include "commands/ContextCommand.h"
#include "commands/SettingsChoice.h"
#include "core/Geometry.h"
#include "core/Installation.h"
#include "core/Texts.h"
#include "core/ToolTable.h"
#include "core/Version.h"
#include "db/ServerAddress.h"
#include "windows/ContextWindow.h"
#include "windows/FilterPane.h"
#include "windows/FindDlg.h"
#include "windows/FindingsPane.h"
#include "windows/GlossaryWindow.h"
#include "windows/MessagePane.h"
#include "windows/PreferencesDialog.h"
#include "windows/ReplaceDialog.h"
#include "windows/SettingsDialog.h"
#include "windows/SheetView.h"
#include "windows/SpellingUnderline.h"
#include "workbench/TableReview.h"
#include "workbench/WorkingFolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace lng {

namespace {
QIcon toolIcon(const Tool &tool, QStyle *style)
{
    static const std::map<std::string_view, QStyle::StandardPixmap> fallbacks {
        {"ID_Load", QStyle::SP_DialogOpenButton},  {"ID_Save", QStyle::SP_DialogSaveButton},
        {"ID_Settings", QStyle::SP_FileDialogDetailedView}, {"ID_Unlock", QStyle::SP_DialogApplyButton},
        {"ID_Copy", QStyle::SP_FileIcon},           {"ID_Paste", QStyle::SP_FileLinkIcon},
        {"ID_Search", QStyle::SP_FileDialogContentsView}, {"ID_BuildDLL", QStyle::SP_DriveFDIcon},
        {"ID_Context", QStyle::SP_DialogHelpButton}, {"ID_ToExcel", QStyle::SP_ArrowRight},
        {"ID_FromExcel", QStyle::SP_ArrowLeft},     {"ID_Rows", QStyle::SP_FileDialogListView},
        {"ID_FindBlank", QStyle::SP_ArrowDown},     {"ID_CheckCase", QStyle::SP_DialogYesButton},
    };
    const auto fallback = fallbacks.find(tool.identifier);
    const QIcon standard = fallback != fallbacks.end() ? style->standardIcon(fallback->second) : QIcon();
    return QIcon::fromTheme(QString::fromLatin1(tool.icon.data(), static_cast<qsizetype>(tool.icon.size())), standard);
}

QString toQString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

MainForm::MainForm(Workbench &bench, QWidget *parent)
    : QMainWindow(parent)
    , m_bench(bench)
{
    setWindowTitle(windowCaption(texts::AppTitle, bench.folder(), programFolder()) + QStringLiteral("[*]"));
    setObjectName(QStringLiteral("MainForm"));

    m_gridArea = new QWidget(this);
    setCentralWidget(m_gridArea);
    m_gridArea->installEventFilter(this); // the panes' splitters change its size too
    m_table = new SheetView(bench.table(), m_gridArea);
    m_table->setObjectName(QStringLiteral("F1Book1"));
    m_table->setAccessibleName(QStringLiteral("Message table"));
    // English and the edited language are spell-checked as they are typed.
    m_table->setEditorHook([&bench](QWidget *editor, int, int column) {
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (line && (column == EditedColumn || column == EnglishColumn))
            underlineMisspelt(line, bench, column == EnglishColumn ? MessageTableLayout::EnglishField : bench.state().EditedLanguageField);
    });
    m_exchange = new SheetView(bench.exchangeSheet(), m_gridArea);
    m_exchange->setObjectName(QStringLiteral("F1Book2"));
    m_exchange->setGeometry(twipsToPixels(1320), twipsToPixels(1200), twipsToPixels(11055), twipsToPixels(10575));
    m_exchange->hide();

    createToolbar();
    buildMenuBar(
        *this, m_bench, [this](const QString &identifier) { return toolAction(identifier); },
        [this] { commitEditing(); });
    createStatusBar();
    createFilterPane();
    createMessagePane();
    createFindingsPane();
    // Whatever runs a command, a tool, a menu or a key, the text being typed is committed first.
    bench.dispatcher().setBeforeCommand([this] { commitEditing(); });
    bindWindowCommands();
    // The title marks unsaved work; whatever changes the flag, an edit, an undo or a command,
    // is followed by this.
    const auto showState = [this] { showWorkState(); };
    connect(&bench.table(), &Sheet::CellEdited, this, showState);
    connect(&bench.history().stack(), &QUndoStack::indexChanged, this, showState);
    connect(&bench.progress(), &TranslationProgress::changed, this, showState);
    bench.dispatcher().setAfterCommand([this] {
        showWorkState();
        m_messagePane->showHistory(); // a save or a load adds to what the history shows
        m_table->sheetModel()->rowMarksChanged(); // and may change where translations stand
    });

    bench.setYield([] { QCoreApplication::processEvents(); });

    // Form load: headings and protection.
    bench.formLoad();
    // Before the first load the table is empty: say where the database is and what Load does.
    bench.status(beforeLoadHint(bench.folder()));

    const int bars = m_toolbar->sizeHint().height() + menuBar()->sizeHint().height() + statusBar()->sizeHint().height()
                     + m_filterPane->sizeHint().height();
    QSize size(initialClientSize().width(), initialClientSize().height() + bars);
    // The first size fits the screen at any scale, title bar in reach; the frame's own border
    // (not known before the window is shown) is allowed for.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize border(16, 40);
        const QRect place = firstWindowPlace(size + border, available);
        size = place.size() - border;
        resize(size);
        move(place.topLeft());
    } else {
        resize(size);
    }
    restoreLayout();
    // A column the user widens or narrows stays so; the others share what the panes leave.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fittingColumns && m_columnsFitted)
            m_userSizedColumns = true;
    });
    // The row header widens for its marks (findings, review states): the columns make room.
    connect(m_table->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] {
        if (m_columnsFitted && !m_userSizedColumns)
            fitColumnsToWindow();
    });
}

void MainForm::restoreLayout()
{
    const std::optional<WindowLayout> saved = WindowLayout::saved();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (saved && restoreGeometry(saved->geometry)) {
        restoreState(saved->state);
        if (screen) {
            const QRect place = clampedToScreen(frameGeometry(), screen->availableGeometry());
            move(place.topLeft());
            resize(size().boundedTo(place.size()));
        }
        for (std::size_t col = 0; col < saved->columnWidths.size() && col < EditedColumn; ++col)
            m_table->setColumnWidth(static_cast<int>(col), saved->columnWidths[col]);
        m_userSizedColumns = !saved->columnWidths.empty();
        m_layoutRestored = m_findingsPlaced = true;
        return;
    }
    // A screen too short for the table above the message pane: the pane goes beside the table,
    // the checks with it as a tab.
    if (screen && isShortScreen(screen->availableGeometry().size(), fontMetrics().height())) {
        removeDockWidget(m_messagePane);
        removeDockWidget(m_findingsPane);
        addDockWidget(Qt::RightDockWidgetArea, m_messagePane);
        addDockWidget(Qt::RightDockWidgetArea, m_findingsPane);
        tabifyDockWidget(m_messagePane, m_findingsPane);
        m_messagePane->show();
        m_findingsPane->hide();
        m_findingsPlaced = true;
    }
}

WindowLayout MainForm::layout() const
{
    WindowLayout layout {saveGeometry(), saveState(), {}};
    if (m_userSizedColumns) {
        for (int col = PositionColumn; col <= EditedColumn; ++col)
            layout.columnWidths.push_back(m_table->columnWidth(col - 1));
    }
    return layout;
}

void MainForm::placeFindingsPane()
{
    // The first time the checks show: wide enough for every column, beside the message pane.
    if (m_findingsPlaced)
        return;
    m_findingsPlaced = true;
    if (dockWidgetArea(m_findingsPane) == Qt::BottomDockWidgetArea && !tabifiedDockWidgets(m_findingsPane).contains(m_messagePane))
        resizeDocks({m_findingsPane}, {std::min(m_findingsPane->wholeWidth(), width() / 2)}, Qt::Horizontal);
}

MainForm::~MainForm()
{
    // The workbench outlives the window: nothing of it may call into the window once its own
    // members start to go, before QObject's destructor would cut the connections.
    m_bench.dispatcher().setBeforeCommand({});
    m_bench.dispatcher().setAfterCommand({});
    m_bench.setStatusReporter({});
    m_bench.setYield({});
    m_bench.removeLoadObserver(m_loadObserver);
    for (const QObject *sender : std::initializer_list<const QObject *> {&m_bench.table(), &m_bench.history().stack(), &m_bench.progress(),
                                                                         &m_bench.findings(), qApp, m_table->horizontalHeader(),
                                                                         m_table->verticalHeader()})
        disconnect(sender, nullptr, this, nullptr);
    m_table->sheetModel()->setRowMarker({});
    disconnect(&m_bench.findings(), nullptr, m_table->sheetModel(), nullptr);
}

void MainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The columns are fitted once the window has its first real size and layout.
    if (!m_columnsFitted) {
        if (!m_layoutRestored) {
            if (dockWidgetArea(m_messagePane) == Qt::RightDockWidgetArea) {
                // Beside the table: a good part of the width, the table its rows.
                resizeDocks({m_messagePane}, {width() / 3}, Qt::Horizontal);
            } else {
                // The table keeps most of the height; the message pane takes about a quarter.
                resizeDocks({m_messagePane}, {std::max(height() / 4, fontMetrics().height() * 10)}, Qt::Vertical);
            }
        }
        m_columnsFitted = true;
        if (!m_userSizedColumns)
            fitColumnsToWindow();
    }
}

void MainForm::fitColumnsToWindow()
{
    // The edited column is in view at the first size: columns 2 to 4 give up width when the
    // window is narrower than the table's column widths, none below about 12 characters nor
    // below its heading.
    applyResizeRule();
    Sheet &table = m_bench.table();
    std::vector<int> widths, minimums;
    std::vector<bool> shrinkable;
    const QFontMetrics headings(m_table->horizontalHeader()->font());
    for (int col = PositionColumn; col <= EditedColumn; ++col) {
        widths.push_back(m_table->pixelsForWidth(table.ColumnWidth(col)));
        shrinkable.push_back(col > PositionColumn && col < EditedColumn);
        // No column narrower than about 12 characters, nor than its heading.
        minimums.push_back(std::max(m_table->pixelsForWidth(12 * 256), headings.horizontalAdvance(table.ColumnHeading(col)) + 16));
    }
    const int available = m_table->width() - m_table->verticalHeader()->sizeHint().width()
                          - m_table->verticalScrollBar()->sizeHint().width() - 2 * m_table->frameWidth();
    std::vector<int> fitted = shrinkToFit(widths, shrinkable, available, minimums);
    // Still too wide (a small screen, a large scale): the edited column gives up width too
    // rather than leave the view.
    fitted = shrinkToFit(fitted, {false, false, false, false, true}, available, minimums);
    // Shown widths only, as a drag of the user's would set them: the table keeps its own.
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    for (int col = PositionColumn; col <= EditedColumn; ++col)
        m_table->setColumnWidth(col - 1, fitted[static_cast<std::size_t>(col - 1)]);
}

QSize MainForm::initialClientSize()
{
    return {twipsToPixels(15225), twipsToPixels(12630)};
}

void MainForm::createToolbar()
{
    m_toolbar = new QToolBar(toQString(ToolbarName), this);
    m_toolbar->setObjectName(toQString(ToolbarName));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    for (std::string_view entry : ToolbarLayout) {
        if (entry.empty()) {
            m_toolbar->addSeparator();
            continue;
        }
        const Tool *tool = toolByCaption(entry);
        auto *action = new QAction(toolIcon(*tool, style()), toQString(tool->caption), this);
        const QString identifier = toQString(tool->identifier);
        action->setObjectName(identifier);
        action->setToolTip(toQString(tool->description));
        action->setStatusTip(toQString(tool->description));
        action->setWhatsThis(toQString(tool->description));
        if (!tool->shortcut.empty())
            action->setShortcut(QKeySequence(toQString(tool->shortcut)));
        connect(action, &QAction::triggered, this, [this, identifier] { m_bench.dispatcher().dispatch(identifier); });
        m_toolbar->addAction(action);
        if (QWidget *button = m_toolbar->widgetForAction(action)) {
            button->setAccessibleName(action->text());
            button->setAccessibleDescription(action->toolTip());
        }
    }
}

void MainForm::bindWindowCommands()
{
    CommandDispatcher &commands = m_bench.dispatcher();
    // File > Close and Ctrl+Q are the user's own close: they ask as the window's close button does.
    commands.bind(QStringLiteral("ID_Close"), [this] {
        const QScopedValueRollback byUser(m_closingByUser, true);
        close();
    });
    // At the end of a desktop session the same question is asked when the session lets us;
    // otherwise the journal keeps the unsaved edits for the next start.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        commitEditing();
        if (!m_bench.state().IsModified || !manager.allowsInteraction())
            return;
        if (m_bench.closePrompt(true))
            m_closeAnswered = true;
        else
            manager.cancel();
        manager.release();
    });
    commands.bind(QStringLiteral("ID_Settings"), [this] {
        settingsCommand(m_bench, [this] {
            SettingsDialog dialog(m_bench, this);
            dialog.exec();
        });
    });
    commands.bind(QStringLiteral("ID_Preferences"), [this] {
        PreferencesDialog dialog(m_bench, this);
        dialog.exec();
    });
    commands.bind(QStringLiteral("ID_Search"), [this] {
        // One find dialog at a time: while it is open, the command only brings it forward.
        if (!m_findDialog) {
            m_findDialog = new FindDlg(m_bench, this);
            m_findDialog->show();
        }
        m_findDialog->raise();
        m_findDialog->activateWindow();
    });
    // Files for translators' tools, chosen in the application folder (.xlf, .xliff or .po).
    const QString filter = tr("Translation files (*.po *.xlf *.xliff)");
    commands.bind(QStringLiteral("ID_ExportTranslation"), [this, filter] {
        const QString suggested = m_bench.pathOf(suggestedCatFileName(m_bench.state().EditedLanguageName, CatFormat::Po));
        const QString path = QFileDialog::getSaveFileName(this, tr("Export for translation"), suggested, filter);
        if (!path.isEmpty())
            exportForTranslation(m_bench, path);
    });
    commands.bind(QStringLiteral("ID_ImportTranslation"), [this, filter] {
        QFileDialog dialog(this, tr("Import translation"), m_bench.folder(), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontUseNativeDialog); // it carries the checkbox
        auto *reviewed = new QCheckBox(tr("Mark the imported translations reviewed"), &dialog);
        reviewed->setObjectName(QStringLiteral("ImportReviewed"));
        if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
            grid->addWidget(reviewed, grid->rowCount(), 0, 1, grid->columnCount());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            importTranslation(m_bench, dialog.selectedFiles().constFirst(), reviewed->isChecked());
    });
    commands.bind(QStringLiteral("ID_OpenFolder"), [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Open Folder"), m_bench.folder());
        if (!folder.isEmpty() && m_folderOpener)
            m_folderOpener(folder);
    });
    for (int k = 1; k <= RecentFolders::Limit; ++k) {
        commands.bind(QStringLiteral("ID_OpenRecent%1").arg(k), [this, k] {
            const QStringList folders = RecentFolders().list();
            if (k <= folders.size() && m_folderOpener)
                m_folderOpener(folders[k - 1]);
        });
    }
    commands.bind(QStringLiteral("ID_About"), [this] {
        m_bench.prompts().message(tr("LngManager %1\n\nThe message database of Tesmora's user-interface texts, in every language.\n\n"
                                     "Working folder: %2")
                                      .arg(QLatin1String(ProgramVersion), QDir::toNativeSeparators(m_bench.folder())),
                                  Buttons::Ok, Icon::Information, tr("About LngManager"));
    });
    commands.bind(QStringLiteral("ID_Replace"), [this] {
        commitEditing();
        if (!m_replaceDialog)
            m_replaceDialog = new ReplaceDialog(m_bench, this);
        m_replaceDialog->show();
        m_replaceDialog->raise();
        m_replaceDialog->activateWindow();
    });
    commands.bind(QStringLiteral("ID_Glossary"), [this] {
        commitEditing();
        GlossaryWindow window(m_bench, this);
        window.exec();
        m_messagePane->refreshNow(); // its terms may have changed
    });
    commands.bind(QStringLiteral("ID_Context"), [this] {
        contextCommand(m_bench, [this] {
            ContextWindow window(m_bench, this);
            window.exec();
        });
    });
}

void MainForm::createFilterPane()
{
    m_filterPane = new FilterPane(m_bench, this);
    m_filterPane->setMaximumHeight(m_filterPane->sizeHint().height());
    addDockWidget(Qt::BottomDockWidgetArea, m_filterPane);
    if (QMenu *view = menuBar()->findChild<QMenu *>(QStringLiteral("ViewMenu"))) {
        view->addSeparator();
        for (QAction *action : m_filterPane->actions())
            view->addAction(action);
        view->addSeparator();
        view->addAction(m_filterPane->toggleViewAction());
    }
}

void MainForm::commitEditing()
{
    m_table->commitEditing();
    if (m_messagePane)
        m_messagePane->commitEditing();
}

void MainForm::createMessagePane()
{
    m_messagePane = new MessagePane(m_bench, this);
    // Under the filter, which keeps its one line.
    addDockWidget(Qt::BottomDockWidgetArea, m_messagePane);
    splitDockWidget(m_filterPane, m_messagePane, Qt::Vertical);
    if (QMenu *view = menuBar()->findChild<QMenu *>(QStringLiteral("ViewMenu")))
        view->addAction(m_messagePane->toggleViewAction());
    for (int k = 1; k <= 9; ++k) {
        auto *insert = new QAction(tr("Insert Term %1").arg(k), this);
        insert->setObjectName(QStringLiteral("ID_InsertTerm%1").arg(k));
        insert->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + k)));
        const QString identifier = insert->objectName();
        connect(insert, &QAction::triggered, this, [this, identifier] {
            m_table->commitEditing(); // the cell's editor, if open, keeps what was typed
            m_bench.dispatcher().dispatch(identifier);
            m_messagePane->refreshNow();
        });
        addAction(insert);
        m_messagePane->addAction(insert);
    }
    for (int k = 1; k <= 5; ++k) {
        auto *use = new QAction(tr("Use Suggestion %1").arg(k), this);
        use->setObjectName(QStringLiteral("ID_UseSuggestion%1").arg(k));
        use->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + k)));
        const QString identifier = use->objectName();
        connect(use, &QAction::triggered, this, [this, identifier] { m_bench.dispatcher().dispatch(identifier); });
        addAction(use);
        m_messagePane->addAction(use); // also while the pane floats
    }
    if (QMenu *tools = menuBar()->findChild<QMenu *>(QStringLiteral("ToolsMenu"))) {
        tools->addSeparator();
        auto *fill = new QAction(tr("&Fill from Identical English Texts"), this);
        fill->setObjectName(QStringLiteral("ID_FillFromIdentical"));
        connect(fill, &QAction::triggered, this, [this] { m_bench.dispatcher().dispatch(QStringLiteral("ID_FillFromIdentical")); });
        tools->addAction(fill);
    }
}

void MainForm::createFindingsPane()
{
    m_findingsPane = new FindingsPane(m_bench, this);
    // Beside the message pane: the filter keeps its one line, the findings share the rest.
    addDockWidget(Qt::BottomDockWidgetArea, m_findingsPane);
    splitDockWidget(m_messagePane, m_findingsPane, Qt::Horizontal);
    m_findingsPane->hide(); // until the checks run
    auto *check = new QAction(tr("Check &Translations"), this);
    check->setObjectName(QStringLiteral("ID_CheckTranslations"));
    check->setShortcut(QKeySequence(Qt::Key_F7));
    connect(check, &QAction::triggered, this, [this] {
        m_bench.dispatcher().dispatch(QStringLiteral("ID_CheckTranslations"));
        m_findingsPane->show();
        m_findingsPane->raise();
        placeFindingsPane();
    });
    if (QMenu *tools = menuBar()->findChild<QMenu *>(QStringLiteral("ToolsMenu"))) {
        tools->addSeparator();
        tools->addAction(check);
    }
    if (QMenu *view = menuBar()->findChild<QMenu *>(QStringLiteral("ViewMenu")))
        view->addAction(m_findingsPane->toggleViewAction());
    // Rows with findings are marked in the row header; the cells keep their fills.
    m_table->sheetModel()->setRowMarker([this](int row) {
        return SheetModel::RowMarks {m_bench.findings().rowHasFindings(row), m_bench.review().stateOf(row)};
    });
    connect(&m_bench.findings(), &TableFindings::changed, m_table->sheetModel(), &SheetModel::rowMarksChanged);
}

void MainForm::createStatusBar()
{
    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    m_unsavedLabel = new QLabel(this);
    m_unsavedLabel->setObjectName(QStringLiteral("UnsavedLabel"));
    m_lockLabel = new QLabel(this);
    m_lockLabel->setObjectName(QStringLiteral("LockLabel"));
    statusBar()->addPermanentWidget(m_progressLabel);
    statusBar()->addPermanentWidget(m_unsavedLabel);
    statusBar()->addPermanentWidget(m_lockLabel);
    // A team's table on a server says which one; the folder's own file needs no word.
    m_databaseLabel = new QLabel(this);
    m_databaseLabel->setObjectName(QStringLiteral("DatabaseLabel"));
    m_databaseLabel->hide();
    statusBar()->addPermanentWidget(m_databaseLabel);
    m_loadObserver = m_bench.addLoadObserver([this] {
        const std::optional<QString> server = serverPointer(m_bench.databasePath());
        m_databaseLabel->setText(server ? tr("Server: %1").arg(shownServer(*server)) : QString());
        m_databaseLabel->setVisible(server.has_value());
    });
    m_bench.setStatusReporter([this](const QString &text) { statusBar()->showMessage(text, 10000); });
    makeRoomForMessages(statusBar(), m_progressLabel);
    showWorkState();
}

void MainForm::showWorkState()
{
    const SharedState &state = m_bench.state();
    setWindowModified(state.IsModified);
    QString progress = m_bench.IsLoaded ? m_bench.progress().summary(state.EditedLanguageName) : QString();
    if (m_bench.IsLoaded) {
        const TableReview::Counts review = m_bench.review().counts();
        const QLocale english(QLocale::English);
        if (review.needsReview > 0 || review.reviewed > 0)
            progress += tr(", %1 need review, %2 reviewed").arg(english.toString(review.needsReview), english.toString(review.reviewed));
    }
    m_progressLabel->setText(progress);
    // The texts a save would write, counted as the save counts them.
    const int cells = state.IsModified ? m_bench.history().unsavedCells() : 0;
    m_unsavedLabel->setText(!state.IsModified ? tr("No unsaved changes")
                            : cells == 1      ? tr("1 unsaved change")
                            : cells > 1       ? tr("%1 unsaved changes").arg(QLocale(QLocale::English).toString(cells))
                                              : tr("Unsaved changes"));
    m_lockLabel->setText(state.IsUnlocked ? tr("Unlocked") : tr("Locked"));
    if (m_filterPane)
        m_filterPane->showCurrent();
}

FindDlg *MainForm::findDialog() const
{
    return m_findDialog;
}

QAction *MainForm::toolAction(const QString &identifier) const
{
    return findChild<QAction *>(identifier, Qt::FindDirectChildrenOnly);
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyResizeRule();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gridArea && event->type() == QEvent::Resize) {
        // The panes took or gave back room: the columns share what is left, unless the user
        // sized them.
        if (m_columnsFitted && !m_userSizedColumns)
            fitColumnsToWindow();
        else
            applyResizeRule();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::applyResizeRule()
{
    const std::optional<QSize> size = gridSizeForWindow(frameGeometry().size());
    if (!size)
        return; // a size the grid cannot take: it keeps its previous size
    // The grid never reaches past the window's client area, whatever the frame adds.
    const QSize area = m_gridArea->size();
    m_table->resize(std::min(size->width(), area.width()), std::min(size->height(), area.height()));
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // A text still being typed is the user's edit: committed before deciding whether to ask.
    commitEditing();
    if (m_closeAnswered || m_bench.closePrompt(event->spontaneous() || m_closingByUser)) {
        layout().save();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace lng
