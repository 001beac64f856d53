/*
 * Shows a Sheet through a SheetModel and keeps the two in step in both directions. The sheet's
 * structureChanged and viewChanged signals drive applyStructure and applyView, and the user's
 * cursor moves, selections and scrolling are written back to the sheet in currentChanged,
 * selectionChanged and scrollContentsBy. The shared m_syncing flag, held by SyncGuard, stops a
 * write in one direction from echoing back in the other. Bursts of viewChanged are folded into one
 * queued applyView through m_viewQueued. Steps that index rows first flush the model's pending
 * changes, so its row count matches the sheet.
 */
#include "SheetView.h"

#include "grid/CellMoves.h"

#include <QApplication>

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QStyledItemDelegate>

namespace lng {

namespace {
// Draws a selected cell's fill under a see-through highlight, so colours set by the program
// (case-check marks, the context window's lines) stay visible when their cell is selected.
class FillAwareDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Called with each editor this delegate creates, with the cell's row and column counted from
    // 1; it stays empty until SheetView::setEditorHook stores one.
    SheetView::EditorHook hook;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The hook runs only when the base delegate actually made an editor.
        if (editor && hook)
            hook(editor, index.row() + 1, index.column() + 1);
        return editor;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant fill = index.data(Qt::BackgroundRole);
        // Unselected cells, and selected cells without a fill, paint the standard way.
        if (!(option.state & QStyle::State_Selected) || !fill.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell is painted as if unselected so its fill shows, then the palette's highlight
        // colour is laid over it at alpha 90 of 255.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, plain, index);
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlpha(90);
        painter->fillRect(option.rect, highlight);
    }
};

// Keeps a flag set for as long as the view is copying state from or to the sheet, so the two
// directions do not feed each other.
class SyncGuard {
public:
    // The previous value is restored on destruction, so a nested guard leaves the flag set until
    // the outermost guard ends.
    explicit SyncGuard(bool &flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    ~SyncGuard() { m_flag = m_previous; }

private:
    bool &m_flag;
    bool m_previous;
};
} // namespace

SheetView::SheetView(Sheet &sheet, QWidget *parent)
    : QTableView(parent)
    , m_sheet(sheet)
    , m_model(new SheetModel(sheet, this))
{
    QFont font(QStringLiteral("Arial"), 10);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    setModel(m_model);
    setItemDelegate(new FillAwareDelegate(this));
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Rows have a fixed height of the font's height plus 4 pixels; reportExtent divides the
    // viewport by this same size to count visible rows.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);

    connect(&m_sheet, &Sheet::structureChanged, this, &SheetView::applyStructure);
    // The pointer changes at once (a long command shows the hourglass while it runs); the
    // active cell, selection and scroll position follow on the next event-loop turn, once,
    // however often a command moved them.
    connect(&m_sheet, &Sheet::viewChanged, this, [this] {
        viewport()->setCursor(m_sheet.mousePointer() == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
        if (m_viewQueued || m_syncing)
            return;
        m_viewQueued = true;
        QMetaObject::invokeMethod(this, &SheetView::applyView, Qt::QueuedConnection);
    });
    // Both passes run once here so the view starts out matching the sheet; applyView is called
    // directly rather than queued.
    applyStructure();
    applyView();
}

int SheetView::pixelsForWidth(int width) const
{
    const int zero = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
    // The +128 rounds to the nearest pixel. Example: with "0" 7 pixels wide, width 2560 gives
    // (17920 + 128) / 256 = 70, plus 6 is 76.
    return (width * zero + 128) / 256 + 6; // plus the cell's margins
}

int SheetView::widthForPixels(int pixels) const
{
    // This is the inverse of pixelsForWidth, without rounding. The "0" width is kept at 1 or more
    // so the division cannot be by zero, and results below 0 (pixels under 6) become 0. Example:
    // 76 pixels with a 7-pixel "0" gives 70 * 256 / 7 = 2560.
    const int zero = std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')));
    return std::max(0, (pixels - 6) * 256 / zero);
}

bool SheetView::viewportEvent(QEvent *event)
{
    // A text cut off at the cell's edge shows whole as a tooltip; a text that fits shows none.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        // The same 6-pixel margin as in pixelsForWidth is taken off the cell's width.
        const int room = visualRect(index).width() - 6;
        if (!text.isEmpty() && QFontMetrics(font()).horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        // Every tooltip event is consumed here, so the base view never shows its own tooltip.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void SheetView::applyStructure()
{
    // A width is set when the sheet's changes, so widths the user dragged stay otherwise.
    m_appliedWidths.resize(static_cast<std::size_t>(m_sheet.columnCount()), -1);
    for (int col = 1; col <= m_sheet.columnCount(); ++col) {
        // Entries added by the resize start at -1, marking a column whose width has not been
        // applied yet.
        int &applied = m_appliedWidths[static_cast<std::size_t>(col - 1)];
        if (applied != m_sheet.ColumnWidth(col)) {
            applied = m_sheet.ColumnWidth(col);
            setColumnWidth(col - 1, pixelsForWidth(applied));
        }
        // The hidden flag is set again on every pass, whether or not it changed.
        setColumnHidden(col - 1, m_sheet.ColumnHidden(col));
    }
    // Hidden rows are hidden here too; only rows whose flag changed are touched.
    m_model->flushChanges();
    // The rows checked reach the higher of the sheet's last hidden-row flag and last pass's limit,
    // so rows hidden before can be shown again. Example: last pass went to row 40 and the flag now
    // ends at 10, so rows 1 to 40 are checked and 11 to 40 come back. The range is capped at the
    // model's rows.
    const int rows = std::min(m_model->rowCount(), std::max(m_sheet.lastHiddenRowFlag(), m_shownHiddenRows));
    for (int row = 1; row <= rows; ++row) {
        const bool hidden = m_sheet.RowHidden(row);
        if (isRowHidden(row - 1) != hidden)
            setRowHidden(row - 1, hidden);
    }
    m_shownHiddenRows = m_sheet.lastHiddenRowFlag();
}

void SheetView::applyView()
{
    // The flag is cleared first, so a later viewChanged queues a new pass.
    m_viewQueued = false;
    // Reached during a sync that is still running, this pass is dropped.
    if (m_syncing)
        return;
    SyncGuard guard(m_syncing);
    m_model->flushChanges(); // rows the view is about to select must exist in it

    const int rows = m_model->rowCount();
    const int cols = m_model->columnCount();
    const CellRange s = m_sheet.selection();
    if (rows > 0 && cols > 0) {
        // The active cell is clamped to the model's last row and column. Example: active row 5000
        // with 1000 model rows gives index row 999.
        const int activeRow = std::min(m_sheet.ActiveRow(), rows) - 1;
        const int activeCol = std::min(m_sheet.ActiveColumn(), cols) - 1;
        // NoUpdate moves the current index without touching the selection, which is set just
        // below.
        selectionModel()->setCurrentIndex(m_model->index(activeRow, activeCol), QItemSelectionModel::NoUpdate);
        // The selection is applied only when its top-left cell lies inside the model; its
        // bottom-right is clipped. Otherwise the view keeps its previous selection.
        if (s.row1 <= rows && s.col1 <= cols) {
            const QItemSelection selection(m_model->index(s.row1 - 1, s.col1 - 1),
                                           m_model->index(std::min(s.row2, rows) - 1, std::min(s.col2, cols) - 1));
            selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The sheet's first visible row and column, counted from 1, become scroll bar values counted
    // from 0.
    verticalScrollBar()->setValue(m_sheet.TopVisibleRow() - 1);
    horizontalScrollBar()->setValue(m_sheet.LeftVisibleColumn() - 1);
}

void SheetView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    SyncGuard guard(m_syncing);
    const CellRange s = m_sheet.selection();
    // When the new current cell lies inside the sheet's selection, the active cell is left to
    // selectionChanged, which keeps the range and moves the active cell within it.
    if (!s.contains(current.row() + 1, current.column() + 1))
        m_sheet.setActiveCell(current.row() + 1, current.column() + 1);
}

void SheetView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    if (indexes.isEmpty())
        return;
    // The sheet's range is the bounding box of the selected indexes. Example: selected index rows
    // 1 to 3 and columns 2 to 4 give the range rows 2 to 4, columns 3 to 5.
    int row1 = INT_MAX, col1 = INT_MAX, row2 = 0, col2 = 0;
    for (const QModelIndex &index : indexes) {
        row1 = std::min(row1, index.row() + 1);
        col1 = std::min(col1, index.column() + 1);
        row2 = std::max(row2, index.row() + 1);
        col2 = std::max(col2, index.column() + 1);
    }
    SyncGuard guard(m_syncing);
    const QModelIndex current = currentIndex();
    const CellRange range {row1, col1, row2, col2};
    // When the current cell lies in the range, it stays the sheet's active cell; otherwise
    // SelectRange is used.
    if (current.isValid() && range.contains(current.row() + 1, current.column() + 1))
        m_sheet.selectWithActiveCell(range, current.row() + 1, current.column() + 1);
    else
        m_sheet.SelectRange(row1, col1, row2, col2);
}

void SheetView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (m_syncing)
        return;
    SyncGuard guard(m_syncing);
    // Scroll bar values are counted from 0 and the sheet's counts from 1.
    m_sheet.SetTopVisibleRow(verticalScrollBar()->value() + 1);
    m_sheet.SetLeftVisibleColumn(horizontalScrollBar()->value() + 1);
}

void SheetView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    reportExtent();
}

void SheetView::reportExtent()
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    // At least one row is reported. Example: a viewport 400 pixels high with 20-pixel rows gives
    // 20.
    const int rows = std::max(1, viewport()->height() / rowHeight);
    int columns = 0;
    int width = 0;
    // Columns are counted from the leftmost visible one while they fit whole; a column cut off at
    // the right edge is not counted, and at least one column is reported.
    for (int col = m_sheet.LeftVisibleColumn() - 1; col < m_model->columnCount(); ++col) {
        width += columnWidth(col);
        if (width > viewport()->width())
            break;
        ++columns;
    }
    m_sheet.setVisibleExtent(rows, std::max(columns, 1));
}

QModelIndex SheetView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // Only Tab and Shift+Tab (MoveNext, MovePrevious) are handled here; every other move goes to
    // the base view.
    if (!current.isValid() || (cursorAction != MoveNext && cursorAction != MovePrevious))
        return QTableView::moveCursor(cursorAction, modifiers);
    // Tab moves to the next cell the user may type into, never onto a locked one.
    const auto [row, col] = cellAfterMove(m_sheet, current.row() + 1, current.column() + 1,
                                          cursorAction == MoveNext ? CellMove::Next : CellMove::Previous);
    m_model->flushChanges();
    // The flush makes the row clamp use the current row count.
    return m_model->index(std::min(row, m_model->rowCount()) - 1, col - 1);
}

void SheetView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Hints other than SubmitModelCache, the one QStyledItemDelegate sends for Enter and Return,
    // are handled by the base view.
    if (hint != QAbstractItemDelegate::SubmitModelCache) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Enter commits and moves down, Shift+Enter up, as in a spreadsheet.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Shift is read from the application's modifier state at the moment the editor closes.
    const bool up = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    const auto [row, col] = cellAfterMove(m_sheet, current.row() + 1, current.column() + 1, up ? CellMove::Up : CellMove::Down);
    m_model->flushChanges();
    const QModelIndex next = m_model->index(std::min(row, m_model->rowCount()) - 1, col - 1);
    // The index is invalid when the move gives no usable cell, and the current cell then stays
    // put.
    if (next.isValid())
        setCurrentIndex(next);
}

bool SheetView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A row the filter hides is never typed into, wherever the current index was left.
    if (index.isValid() && m_sheet.RowHidden(index.row() + 1))
        return false;
    return QTableView::edit(index, trigger, event);
}

void SheetView::setEditorHook(EditorHook hook)
{
    // The hook is stored in the delegate set up in the constructor and applies to editors created
    // from now on.
    static_cast<FillAwareDelegate *>(itemDelegate())->hook = std::move(hook);
}

void SheetView::commitEditing()
{
    QWidget *editor = QApplication::focusWidget();
    // Nothing happens unless the view is editing and the focused widget lies inside its viewport.
    if (state() != EditingState || !editor || !viewport()->isAncestorOf(editor))
        return;
    // commitData writes the editor's text to the model, then closing with NoHint leaves the
    // current cell in place, unlike Enter in closeEditor.
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SheetView::keyPressEvent(QKeyEvent *event)
{
    // Outside editing, Delete and Backspace clear the whole selection through the sheet; while
    // editing, the editor gets the key.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && state() != EditingState) {
        m_sheet.userClearSelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace lng
