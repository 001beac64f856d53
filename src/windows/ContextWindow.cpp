/*
 * Shows, in a modal dialog, the lines of the source listing that call the table's current message,
 * filling them in just after the dialog opens. The constructor lays out a protected grid over the
 * found-lines sheet and a Close button, then starts a 100 ms timer whose tick calls scan. scan
 * stops the timer, reads the listing into the grid while both sheets hold a busy pointer, fits the
 * grid's row limit to what was written and reports a failed read.
 */
#include "ContextWindow.h"

#include "SheetView.h"
#include "commands/ContextCommand.h"
#include "context/SourceScan.h"
#include "core/Geometry.h"
#include "core/Texts.h"
#include "workbench/Workbench.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

namespace lng {

ContextWindow::ContextWindow(Workbench &bench, QWidget *parent)
    : QDialog(parent)
    , m_bench(bench)
{
    setObjectName(QStringLiteral("Context"));
    setWindowTitle(QStringLiteral("Source context"));
    setModal(true);
    resize(twipsToPixels(9030), twipsToPixels(5700));

    // A provisional limit; scan replaces it with one fitted to the rows the scan wrote.
    m_lines.SetRowLimit(1000);
    m_grid = new SheetView(m_lines, this);
    m_grid->setObjectName(QStringLiteral("F1Book1"));
    m_grid->setAccessibleName(QStringLiteral("Source lines"));
    m_grid->setGeometry(0, 0, twipsToPixels(9015), twipsToPixels(5175));

    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("Command1"));
    const QSize button(twipsToPixels(1575), twipsToPixels(375));
    // Centres the button across the dialog, 4 pixels below the bottom edge of the grid.
    m_close->setGeometry((width() - button.width()) / 2, twipsToPixels(5175) + 4, button.width(), button.height());
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    // Load: the found lines cannot be edited.
    m_lines.SetSheetProtected(true);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // The scan runs from the event loop, after the constructor has returned, not inside it.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ContextWindow::scan);
    m_timer->start();
}

void ContextWindow::scan()
{
    // Stopping first makes the scan run once; otherwise each 100 ms tick would scan again.
    m_timer->stop();
    QString error;
    bool scanned = false;
    {
        // The inner block ends both busy pointers before the row limit is set and any error is
        // shown.
        BusyPointer busy(m_bench.table());
        BusyPointer busyHere(m_lines);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        scanned = SourceScan::scanFile(m_bench.pathOf(SourceListingName), m_bench.table(), m_lines, &error);
        QGuiApplication::restoreOverrideCursor();
    }
    // The grid offers every row the scan wrote.
    m_lines.SetRowLimit(std::max(m_lines.LastUsedRow() + 1, 30));
    if (!scanned)
        m_bench.critical(texts::CannotRead + m_bench.pathOf(SourceListingName) + QStringLiteral("\n\n") + error);
    m_close->setFocus();
}

} // namespace lng
