/*
 * Presents a Sheet as a Qt table model, turning 0-based model indices into the sheet's 1-based
 * rows and columns. The row count, column count and protection are cached, so a structure change
 * can be reported as rows inserted or removed and a protection change as new editability. A burst
 * of cell-change notices leads to one queued flushChanges per turn of the event loop, which
 * reports the sheet's dirty range. The row header shows marks from an optional m_rowMarker
 * callback.
 */
#include "SheetModel.h"

#include "core/Geometry.h"

#include <QApplication>
#include <QColor>
#include <QMetaObject>
#include <QStyle>

namespace lng {

SheetModel::SheetModel(Sheet &sheet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sheet(sheet)
    , m_rows(sheet.RowLimit())
    , m_columns(sheet.columnCount())
    , m_protected(sheet.SheetProtected())
{
    // Only the first notice queues a flush; later ones are dropped until flushChanges clears the
    // flag.
    connect(&m_sheet, &Sheet::changesPending, this, [this] {
        if (m_flushQueued)
            return;
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &SheetModel::flushChanges, Qt::QueuedConnection);
    });
    connect(&m_sheet, &Sheet::structureChanged, this, &SheetModel::onStructureChanged);
}

int SheetModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: no index has children.
    return parent.isValid() ? 0 : m_rows;
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // For example, model cell (0, 0) is sheet cell (1, 1).
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return m_sheet.CellText(row, col);
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("%1, row %2").arg(m_sheet.ColumnHeading(col)).arg(row);
    case Qt::TextAlignmentRole:
        if (m_sheet.CellTypeAt(row, col) == CellType::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // A cell with no fill returns no brush, so the view's own background is used.
        if (const auto fill = m_sheet.CellFill(row, col)) {
            const Rgb rgb = rgbOf(*fill);
            return QColor(rgb.red, rgb.green, rgb.blue);
        }
        return {};
    default:
        return {};
    }
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // If the sheet refuses the text, false keeps the view's old value. On success the change is
    // flushed at once rather than at the queued flush, so views show the new text right away.
    if (!m_sheet.userSetText(index.row() + 1, index.column() + 1, value.toString()))
        return false;
    flushChanges();
    return true;
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Marks are given only for the row header, and only when a marker callback is set; the
    // callback takes the 1-based row.
    if (orientation == Qt::Vertical && m_rowMarker && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) {
        const RowMarks marks = m_rowMarker(section + 1);
        const bool needsReview = marks.review == ReviewState::NeedsReview;
        const bool reviewed = marks.review == ReviewState::Reviewed;
        // One icon per row, chosen in order of priority: findings, then needs review, then
        // reviewed.
        if (role == Qt::DecorationRole && (marks.findings || needsReview || reviewed))
            return QApplication::style()->standardIcon(marks.findings ? QStyle::SP_MessageBoxWarning
                                                       : needsReview  ? QStyle::SP_BrowserReload
                                                                      : QStyle::SP_DialogApplyButton);
        if (role == Qt::ToolTipRole) {
            QStringList tips;
            if (marks.findings)
                tips << tr("The translation checks found something in this row");
            if (needsReview)
                tips << tr("The translation needs review: its English changed since it was made, or it was marked so");
            if (reviewed)
                tips << tr("The translation is reviewed");
            // With no tips, the request falls through to the base class.
            if (!tips.isEmpty())
                return tips.join(QLatin1Char('\n'));
        }
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return m_sheet.ColumnHeading(section + 1);
    // Row headings are the 1-based sheet row numbers.
    return section + 1;
}

void SheetModel::rowMarksChanged()
{
    // The whole row header is refreshed, because the rows whose marks changed are not known here.
    if (m_rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The sheet decides editability cell by cell, which also takes the protection into account.
    if (m_sheet.isEditable(index.row() + 1, index.column() + 1))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void SheetModel::flushChanges()
{
    // The flag is cleared first, so a change that arrives later queues a new flush.
    m_flushQueued = false;
    const std::optional<CellRange> dirty = m_sheet.takeDirtyRange();
    if (!dirty || m_rows == 0 || m_columns == 0)
        return;
    const int top = dirty->row1 - 1;
    const int left = dirty->col1 - 1;
    // A dirty range that starts beyond the model reports nothing.
    if (top >= m_rows || left >= m_columns)
        return;
    // The range is clipped to the model. For example, dirty rows 5 to 20 in a model of 10 rows
    // give indices 4 to 9.
    const int bottom = std::min(dirty->row2, m_rows) - 1;
    const int right = std::min(dirty->col2, m_columns) - 1;
    emit dataChanged(index(top, left), index(bottom, right));
}

void SheetModel::onStructureChanged()
{
    // Compared before m_protected is updated at the end.
    const bool protectionChanged = m_protected != m_sheet.SheetProtected();
    const int rows = m_sheet.RowLimit();
    // Only the row count follows the sheet; the column count stays as read in the constructor, and
    // only the headings are refreshed.
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    // Protection decides which cells are editable: let views ask again.
    if (protectionChanged && m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DisplayRole});
    // The cached state is updated only after every notice above has been sent.
    m_protected = m_sheet.SheetProtected();
}

} // namespace lng
