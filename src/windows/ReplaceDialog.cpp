/*
 * Runs find and replace over the sheet in two steps. options() reads the widgets, and preview()
 * hands them to previewReplacements, which fills m_replacements. Each entry becomes one checkable
 * tree row whose IndexRole points back into that vector. replaceChecked gathers the checked
 * entries, applies them through applyReplacements and previews again to show what remains.
 * lockChanged keeps the column boxes in line with the sheet's lock, and MarkedTextDelegate draws
 * the Before and After cells from their marked HTML.
 */
#include "ReplaceDialog.h"

#include "commands/FindReplace.h"
#include "core/TableLayout.h"
#include "workbench/Workbench.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace lng {

namespace {
// HtmlRole holds the marked HTML of the Before and After cells, which MarkedTextDelegate reads.
// IndexRole holds the item's position in m_replacements.
constexpr int HtmlRole = Qt::UserRole + 1;
constexpr int IndexRole = Qt::UserRole + 2;
// The order matches the header labels set on the preview list.
enum PreviewColumn { MessageColumn, ColumnColumn, BeforeColumn, AfterColumn };

// The text with the spans in a colour of their own, as HTML.
QString markedHtml(const QString &text, const std::vector<WordSpan> &spans, const char *colour)
{
    // Spans are taken in the order given, each from the end of the previous one, and every plain
    // or marked piece is escaped on its own. For example, "a cat" with the span {start 2, length
    // 3} gives "a " followed by "cat" inside a coloured span, followed by an empty tail.
    QString html;
    qsizetype at = 0;
    for (const WordSpan &span : spans) {
        html += text.mid(at, span.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"background-color:%1\">%2</span>").arg(QLatin1String(colour), text.mid(span.start, span.length).toHtmlEscaped());
        at = span.start + span.length;
    }
    return html + text.mid(at).toHtmlEscaped();
}

// Draws a cell's HTML (the before and after texts with their marks) on one line.
class MarkedTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString html = index.data(HtmlRole).toString();
        // The Message and Column cells carry no HTML, so they, and their checkbox, are painted the
        // default way.
        if (html.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The item's background, selection and focus are drawn with the text removed, so the HTML
        // below is not drawn over a plain copy.
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        const QWidget *widget = option.widget;
        (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        // The document is given no text width, so it lays the HTML out on one line instead of
        // wrapping it.
        QTextDocument document;
        document.setDefaultFont(option.font);
        document.setDocumentMargin(1);
        document.setHtml(html);
        painter->save();
        // Moving the origin to the cell puts the document at its top left, and the clip cuts a
        // long text at the cell's edge.
        painter->translate(option.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        // On a selected row the text takes the highlighted-text colour so it stays readable; the
        // span backgrounds keep their colours.
        if (option.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        document.documentLayout()->draw(painter, context);
        painter->restore();
    }
};
} // namespace

ReplaceDialog::ReplaceDialog(Workbench &bench, QWidget *parent) : QDialog(parent), m_bench(bench)
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(tr("Find and Replace"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("ReplaceFind"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("ReplaceWith"));
    form->addRow(tr("Fi&nd:"), m_find);
    form->addRow(tr("Replace &with:"), m_replace);
    auto *how = new QHBoxLayout;
    m_regex = new QCheckBox(tr("Regular e&xpression"), this);
    m_regex->setObjectName(QStringLiteral("ReplaceRegex"));
    m_wholeWords = new QCheckBox(tr("Wh&ole words"), this);
    m_wholeWords->setObjectName(QStringLiteral("ReplaceWholeWords"));
    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("ReplaceMatchCase"));
    for (QCheckBox *box : {m_regex, m_wholeWords, m_matchCase})
        how->addWidget(box);
    how->addStretch(1);
    form->addRow(QString(), how);
    m_rows = new QComboBox(this);
    m_rows->setObjectName(QStringLiteral("ReplaceRows"));
    m_rows->addItems({tr("The filter's rows"), tr("All rows")});
    form->addRow(tr("&Rows:"), m_rows);
    auto *columns = new QHBoxLayout;
    const SharedState &state = bench.state();
    // The four editable columns, each with its caption; a column whose language name is empty is
    // shown as "Column N".
    for (const auto &[column, name] : {std::pair(int(CommentsColumn), tr("Comments")), std::pair(int(EnglishColumn), tr("English")),
                                       std::pair(int(SecondColumn), state.SecondLanguageName), std::pair(int(EditedColumn), state.EditedLanguageName)}) {
        auto *box = new QCheckBox(name.isEmpty() ? tr("Column %1").arg(column) : name, this);
        box->setObjectName(QStringLiteral("ReplaceColumn%1").arg(column));
        // Only the edited column starts checked.
        box->setChecked(column == EditedColumn);
        columns->addWidget(box);
        // m_columns is what columnBox and options() search to turn a column number into its box.
        m_columns.emplace_back(column, box);
    }
    columns->addStretch(1);
    form->addRow(tr("Columns:"), columns);
    layout->addLayout(form);

    m_preview = new QTreeWidget(this);
    m_preview->setObjectName(QStringLiteral("ReplacePreviewList"));
    m_preview->setHeaderLabels({tr("Message"), tr("Column"), tr("Before"), tr("After")});
    m_preview->setRootIsDecorated(false);
    m_preview->setUniformRowHeights(true);
    m_preview->setItemDelegate(new MarkedTextDelegate(m_preview));
    m_preview->header()->setSectionResizeMode(BeforeColumn, QHeaderView::Stretch);
    m_preview->header()->setSectionResizeMode(AfterColumn, QHeaderView::Stretch);
    m_preview->header()->setStretchLastSection(false);
    layout->addWidget(m_preview, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("ReplaceSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *previewButton = buttons->addButton(tr("&Preview"), QDialogButtonBox::ActionRole);
    previewButton->setObjectName(QStringLiteral("ReplacePreview"));
    // Enter therefore previews; it never replaces.
    previewButton->setDefault(true);
    m_apply = buttons->addButton(tr("&Replace Checked"), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("ReplaceApply"));
    // Replacing stays off until a preview finds something.
    m_apply->setEnabled(false);
    connect(previewButton, &QPushButton::clicked, this, &ReplaceDialog::preview);
    connect(m_apply, &QPushButton::clicked, this, &ReplaceDialog::replaceChecked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Unlocking changes the protection before it counts as unlocked: look once it has.
    connect(&bench.table(), &Sheet::structureChanged, this, &ReplaceDialog::lockChanged, Qt::QueuedConnection);
    // The first call sets the boxes for the lock state at opening.
    lockChanged();
    resize(900, 560);
}

QCheckBox *ReplaceDialog::columnBox(int column) const
{
    // A linear search over the four boxes; any other column number gives nullptr.
    for (const auto &[c, box] : m_columns) {
        if (c == column)
            return box;
    }
    return nullptr;
}

void ReplaceDialog::lockChanged()
{
    // Locked, only the edited column can change; the others are never touched.
    const bool unlocked = m_bench.state().IsUnlocked;
    // While locked, the boxes are disabled and reset to the edited column alone. Unlocking only
    // enables them and keeps whatever is checked.
    for (const auto &[column, box] : m_columns) {
        box->setEnabled(unlocked);
        if (!unlocked)
            box->setChecked(column == EditedColumn);
    }
}

ReplaceOptions ReplaceDialog::options() const
{
    ReplaceOptions options;
    options.find = m_find->text();
    options.replaceWith = m_replace->text();
    options.regularExpression = m_regex->isChecked();
    options.wholeWords = m_wholeWords->isChecked();
    options.matchCase = m_matchCase->isChecked();
    // Index 0 is "The filter's rows".
    options.filteredRowsOnly = m_rows->currentIndex() == 0;
    for (const auto &[column, box] : m_columns) {
        // The lock is checked again here, so a checked box for another column counts only while
        // unlocked.
        if (box->isChecked() && (m_bench.state().IsUnlocked || column == EditedColumn))
            options.columns.push_back(column);
    }
    return options;
}

void ReplaceDialog::preview()
{
    // The list, the pending changes and the Replace button are cleared before any early return, so
    // a failed or unloaded preview leaves nothing that could be applied.
    m_preview->clear();
    m_replacements.clear();
    m_apply->setEnabled(false);
    QString error;
    if (!m_bench.IsLoaded) {
        m_summary->setText(tr("Load the table first."));
        return;
    }
    // On failure, previewReplacements supplies the message that is shown.
    if (!previewReplacements(m_bench.table(), options(), &m_replacements, &error)) {
        m_summary->setText(error);
        return;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(m_replacements.size()));
    const Sheet &table = m_bench.table();
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        const Replacement &r = m_replacements[i];
        auto *item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(MessageColumn, Qt::Checked);
        item->setText(MessageColumn, table.CellText(r.row, PositionColumn));
        // The index into m_replacements lets replaceChecked find the entry that belongs to each
        // checked item.
        item->setData(MessageColumn, IndexRole, static_cast<qulonglong>(i));
        item->setText(ColumnColumn, columnBox(r.col) ? columnBox(r.col)->text() : QString());
        item->setText(BeforeColumn, r.before);
        // The found spans are marked in the before text with one colour, and the replaced spans in
        // the after text with another.
        item->setData(BeforeColumn, HtmlRole, markedHtml(r.before, r.found, "#f4c7c3"));
        item->setText(AfterColumn, r.after);
        item->setData(AfterColumn, HtmlRole, markedHtml(r.after, r.replaced, "#c8e6c9"));
        items << item;
    }
    m_preview->addTopLevelItems(items);
    // The set counts distinct rows. For example, three changes in rows 4, 4 and 7 read "3
    // change(s) in 2 message(s)".
    std::set<int> rows;
    for (const Replacement &r : m_replacements)
        rows.insert(r.row);
    // The counts are formatted with English digit grouping, whatever the system locale is.
    const QLocale english(QLocale::English);
    m_summary->setText(m_replacements.empty() ? tr("Nothing to replace.")
                                              : tr("%1 change(s) in %2 message(s). Uncheck those to leave as they are.")
                                                    .arg(english.toString(static_cast<qulonglong>(m_replacements.size())), english.toString(static_cast<qulonglong>(rows.size()))));
    m_apply->setEnabled(!m_replacements.empty());
}

int ReplaceDialog::replaceChecked()
{
    std::vector<Replacement> chosen;
    // The checked items are copied out by their IndexRole before preview() clears m_replacements,
    // so the copies survive the new preview.
    for (int i = 0; i < m_preview->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_preview->topLevelItem(i);
        if (item->checkState(MessageColumn) == Qt::Checked)
            chosen.push_back(m_replacements[item->data(MessageColumn, IndexRole).toULongLong()]);
    }
    const int made = applyReplacements(m_bench, chosen);
    preview(); // what is left to replace
    // When something changed, the workbench's status replaces the new preview's summary.
    if (made > 0)
        m_summary->setText(m_bench.lastStatus());
    return made;
}

} // namespace lng
