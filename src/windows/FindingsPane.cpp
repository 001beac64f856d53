/*
 * Shows the workbench's translation findings in a sortable four-column tree and turns the user's
 * choices there into workbench actions. Each item keeps its position in the findings vector under
 * kIndexRole, so sorting never breaks the link back to its finding. Activation and ignoring both
 * read that index and check it against the current vector before use. refresh rebuilds the whole
 * tree on every change signal from the findings, and once at construction.
 */
#include "FindingsPane.h"

#include "workbench/Workbench.h"

#include <QHeaderView>
#include <QLabel>
#include <QFontMetrics>
#include <QScrollBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lng {

namespace {
// Role on column 0 under which each item keeps its index into findings(), beside the displayed
// message number.
constexpr int kIndexRole = Qt::UserRole;

// Message numbers sort as numbers.
class FindingItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Column 0 compares by numeric value, so 9 sorts before 10 where text order would put "10"
    // first; a text that is not a number converts to 0. Other columns use the default text
    // comparison.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // An item that is not yet in a tree compares as if column 0 were the sort column.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return text(0).toLongLong() < other.text(0).toLongLong();
        return QTreeWidgetItem::operator<(other);
    }
};
} // namespace

FindingsPane::FindingsPane(Workbench &bench, QWidget *parent)
    : QDockWidget(tr("Translation checks"), parent)
    , m_bench(bench)
{
    setObjectName(QStringLiteral("FindingsPane"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    m_summary = new QLabel(content);
    m_summary->setObjectName(QStringLiteral("FindingsSummary"));
    m_list = new QTreeWidget(content);
    m_list->setObjectName(QStringLiteral("FindingsList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({tr("Message"), tr("Check"), tr("Severity"), tr("Detail")});
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(0, Qt::AscendingOrder);
    m_list->header()->setStretchLastSection(true);
    // Message, check and severity as wide as their longest words, the detail the rest.
    const QFontMetrics metrics(m_list->font());
    // Two digit-widths of slack per column, so the header words are not cut off.
    const int padding = metrics.horizontalAdvance(QLatin1Char('0')) * 2;
    m_list->setColumnWidth(0, metrics.horizontalAdvance(tr("Message")) + padding + 8);
    // Column 1 is sized to the text "placeholders" rather than to its header.
    m_list->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("placeholders")) + padding);
    m_list->setColumnWidth(2, metrics.horizontalAdvance(tr("Severity")) + padding);
    m_ignore = new QPushButton(tr("Ignore this finding"), content);
    m_ignore->setObjectName(QStringLiteral("IgnoreFinding"));
    // The same ignore command is offered from the list's right-click menu; it and the button both
    // go through ignoreCurrent.
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *ignoreAction = new QAction(tr("Ignore this finding"), m_list);
    m_list->addAction(ignoreAction);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_ignore, 0, Qt::AlignLeft);
    setWidget(content);

    // Activation (double-click or Enter) uses the stored index, not the visible row, because the
    // view may be sorted.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { jumpTo(item->data(0, kIndexRole).toInt()); });
    connect(m_ignore, &QPushButton::clicked, this, &FindingsPane::ignoreCurrent);
    connect(ignoreAction, &QAction::triggered, this, &FindingsPane::ignoreCurrent);
    // The pane keeps no copy of the findings besides its items, so every change rebuilds the list.
    connect(&bench.findings(), &TableFindings::changed, this, &FindingsPane::refresh);
    refresh();
}

int FindingsPane::wholeWidth() const
{
    const QHeaderView *header = m_list->header();
    // The detail column is given 24 digit-widths; to that are added the current widths of the
    // first three sections, the vertical scroll bar, both frame edges and 16 pixels of slack.
    const int detail = m_list->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24;
    return header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2) + detail + m_list->verticalScrollBar()->sizeHint().width()
           + 2 * m_list->frameWidth() + 16;
}

void FindingsPane::refresh()
{
    const std::vector<RowFinding> &findings = m_bench.findings().findings();
    // Sorting is off while items are added and turned on again afterwards, which sorts the whole
    // set once by the current sort column.
    m_list->setSortingEnabled(false);
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding &f = findings[i].finding;
        auto *item = new FindingItem({QString::number(f.number), f.check, f.severity == Severity::Error ? tr("error") : tr("warning"), f.detail});
        // i is the position in findings before any sorting, which is what jumpTo and ignoreCurrent
        // index with.
        item->setData(0, kIndexRole, static_cast<int>(i));
        items << item;
    }
    m_list->addTopLevelItems(items);
    m_list->setSortingEnabled(true);
    // Before the first run the summary points to F7 instead of showing an empty count.
    m_summary->setText(m_bench.findings().hasRun() ? m_bench.findings().summary() : tr("The checks have not run yet (F7)."));
    // The button is enabled whenever findings exist, even with no current item; ignoreCurrent then
    // does nothing.
    m_ignore->setEnabled(!findings.empty());
}

void FindingsPane::jumpTo(int index)
{
    const std::vector<RowFinding> &findings = m_bench.findings().findings();
    // An index from an item built before the findings changed may be out of range, and is dropped.
    if (index < 0 || index >= static_cast<int>(findings.size()))
        return;
    Sheet &table = m_bench.table();
    // Moves to the finding's row in the edited column, then scrolls that cell into view.
    table.setActiveCell(findings[static_cast<std::size_t>(index)].row, EditedColumn);
    table.ScrollToActiveCell();
}

void FindingsPane::ignoreCurrent()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const int index = item->data(0, kIndexRole).toInt();
    const std::vector<RowFinding> &findings = m_bench.findings().findings();
    // The index is checked against the current findings again, as in jumpTo.
    if (index < 0 || index >= static_cast<int>(findings.size()))
        return;
    QString error;
    // On failure the error text from ignore is shown with the database path; on success this
    // method leaves the list as it is.
    if (!m_bench.findings().ignore(findings[static_cast<std::size_t>(index)], &error))
        m_bench.critical(QStringLiteral("Cannot keep the finding ignored in %1\n\n%2").arg(m_bench.databasePath(), error));
}

} // namespace lng
