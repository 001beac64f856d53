#pragma once

#include "WindowLayout.h"
#include "workbench/Workbench.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QLabel;
class QToolBar;

namespace lng {

class FilterPane;
class FindingsPane;
class FindDlg;
class MessagePane;
class ReplaceDialog;
class SheetView;

// The main window: the toolbar, the message table and the hidden exchange grid.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(Workbench &bench, QWidget *parent = nullptr);
    ~MainForm() override;

    Workbench &workbench() { return m_bench; }
    SheetView *F1Book1() const { return m_table; }
    SheetView *F1Book2() const { return m_exchange; }
    QToolBar *toolbar() const { return m_toolbar; }
    FindDlg *findDialog() const;
    ReplaceDialog *replaceDialog() const { return m_replaceDialog; }
    FilterPane *filterPane() const { return m_filterPane; }
    FindingsPane *findingsPane() const { return m_findingsPane; }
    MessagePane *messagePane() const { return m_messagePane; }
    // Commits a text being typed, in the table's cell or in the message pane.
    void commitEditing();
    // The action of a tool, found by its identifier.
    QAction *toolAction(const QString &identifier) const;

    // Opens another working folder in the window's place (asking about unsaved changes first);
    // the program's session does it. Without one, the commands that open folders say nothing.
    void setFolderOpener(std::function<void(const QString &)> opener) { m_folderOpener = std::move(opener); }

    // The window's geometry, its panes and the table's column widths, to keep for the next
    // start; saved when the window closes or gives way to another folder's.
    WindowLayout layout() const;

    // The initial client area, centred on the screen.
    static QSize initialClientSize();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolbar();
    // Commands that open one of the program's windows.
    void bindWindowCommands();
    void applyResizeRule();
    void restoreLayout();
    void placeFindingsPane();
    void fitColumnsToWindow();
    void createStatusBar();
    void createFilterPane();
    void createMessagePane();
    void createFindingsPane();
    // The title's modified mark and the status bar's figures, after anything that may change them.
    void showWorkState();

    Workbench &m_bench;
    QToolBar *m_toolbar = nullptr;
    QWidget *m_gridArea = nullptr;
    SheetView *m_table = nullptr;
    SheetView *m_exchange = nullptr;
    QPointer<FindDlg> m_findDialog;
    FilterPane *m_filterPane = nullptr;
    FindingsPane *m_findingsPane = nullptr;
    MessagePane *m_messagePane = nullptr;
    ReplaceDialog *m_replaceDialog = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_unsavedLabel = nullptr;
    QLabel *m_lockLabel = nullptr;
    QLabel *m_databaseLabel = nullptr; // the server the table was loaded from, if any
    bool m_columnsFitted = false;
    bool m_fittingColumns = false;
    bool m_userSizedColumns = false; // a drag of the user's, or a restored layout: kept
    bool m_layoutRestored = false;
    bool m_findingsPlaced = false;
    std::function<void(const QString &)> m_folderOpener;
    int m_loadObserver = 0;
    bool m_closingByUser = false; // File > Close or its shortcut is running
    bool m_closeAnswered = false; // the session's end asked the question already
};

} // namespace lng
