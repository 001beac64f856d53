/*
 * Edits the workbench glossary in a five-column table dialog, one row per stored entry, showing
 * only the translation for the edited language. fill rebuilds every row from the stored entries
 * and then reapplies the search filter; while it runs, m_filling tells the itemChanged handler to
 * ignore the items being created. Each edit is written at once by rowEdited as a one-entry write,
 * keyed by the entry id kept in the English item, where 0 marks a row not yet stored. Adding,
 * deleting and importing change the stored glossary and then refill the table.
 */
#include "GlossaryWindow.h"

#include "workbench/TableGlossary.h"
#include "workbench/Workbench.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace lng {

namespace {
// Role of the English item that holds the entry id; 0 marks a row that has not been written yet.
constexpr int IdRole = Qt::UserRole;
const QString kFileFilter = QStringLiteral("Glossary files (*.tbx *.csv)");
}

GlossaryWindow::GlossaryWindow(Workbench &bench, QWidget *parent) : QDialog(parent), m_bench(bench)
{
    setObjectName(QStringLiteral("GlossaryWindow"));
    setWindowTitle(tr("Glossary"));
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("GlossarySearch"));
    m_search->setPlaceholderText(tr("Search terms, translations and notes"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("GlossaryTable"));
    // The translation column falls back to "Translation" when the edited language has no name.
    const QString language = bench.state().EditedLanguageName.isEmpty() ? tr("Translation") : bench.state().EditedLanguageName;
    m_table->setHorizontalHeaderLabels({tr("English"), language, tr("Note"), tr("Do not translate"), tr("Forbidden")});
    m_table->horizontalHeader()->setSectionResizeMode(Note, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(DoNotTranslate, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(Forbidden, QHeaderView::ResizeToContents);
    m_table->setColumnWidth(English, 200);
    m_table->setColumnWidth(Translation, 200);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting stays off: rows keep the order of the stored entries, and added rows stay at the end
    // where addTerm puts them.
    m_table->setSortingEnabled(false);
    layout->addWidget(m_table, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Adds an action button that is never auto-default, so Enter while editing a cell does not
    // press it.
    const auto button = [&](const QString &text, const QString &name) {
        QPushButton *b = buttons->addButton(text, QDialogButtonBox::ActionRole);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    connect(button(tr("&Add"), QStringLiteral("GlossaryAdd")), &QPushButton::clicked, this, &GlossaryWindow::addTerm);
    connect(button(tr("&Delete"), QStringLiteral("GlossaryDelete")), &QPushButton::clicked, this, &GlossaryWindow::deleteSelected);
    connect(button(tr("&Import\u2026"), QStringLiteral("GlossaryImport")), &QPushButton::clicked, this, [this] {
        // A cancelled file dialog returns an empty path, and nothing is imported.
        const QString path = QFileDialog::getOpenFileName(this, tr("Import glossary"), m_bench.folder(), kFileFilter);
        if (!path.isEmpty())
            importFile(path);
    });
    connect(button(tr("&Export\u2026"), QStringLiteral("GlossaryExport")), &QPushButton::clicked, this, [this] {
        // The save dialog starts at "Glossary.tbx" resolved by the workbench's pathOf.
        const QString path = QFileDialog::getSaveFileName(this, tr("Export glossary"), m_bench.pathOf(QStringLiteral("Glossary.tbx")), kFileFilter);
        if (!path.isEmpty())
            exportFile(path);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_search, &QLineEdit::textChanged, this, &GlossaryWindow::search);
    connect(m_table, &QTableWidget::itemChanged, this, &GlossaryWindow::rowEdited);
    resize(860, 520);
    fill();
}

void GlossaryWindow::fill()
{
    // While set, rowEdited ignores itemChanged, so building the rows writes nothing back.
    m_filling = true;
    const int field = m_bench.state().EditedLanguageField;
    const std::vector<GlossaryEntry> &entries = m_bench.glossary().glossary().entries();
    m_table->setRowCount(static_cast<int>(entries.size()));
    for (int r = 0; r < static_cast<int>(entries.size()); ++r) {
        const GlossaryEntry &entry = entries[static_cast<std::size_t>(r)];
        // An entry with no translation for the edited field shows an empty cell.
        const auto translation = entry.translations.find(field);
        auto *english = new QTableWidgetItem(entry.term);
        english->setData(IdRole, QVariant::fromValue<qint64>(entry.id));
        m_table->setItem(r, English, english);
        m_table->setItem(r, Translation, new QTableWidgetItem(translation == entry.translations.end() ? QString() : translation->second));
        m_table->setItem(r, Note, new QTableWidgetItem(entry.note));
        // Both flag columns get checkable items with no text; their check state is what rowEdited
        // reads back.
        for (const auto &[column, on] : {std::pair(DoNotTranslate, entry.doNotTranslate), std::pair(Forbidden, entry.forbidden)}) {
            auto *flag = new QTableWidgetItem;
            flag->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            flag->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            m_table->setItem(r, column, flag);
        }
    }
    m_filling = false;
    // The current search text is reapplied, so a refill keeps hiding rows that do not match.
    search(m_search->text());
}

void GlossaryWindow::search(const QString &text)
{
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // Empty text matches every row; otherwise a row shows when its English, translation or
        // note contains the text, ignoring case.
        bool match = text.isEmpty();
        for (const int column : {English, Translation, Note}) {
            if (!match && m_table->item(r, column) && m_table->item(r, column)->text().contains(text, Qt::CaseInsensitive))
                match = true;
        }
        m_table->setRowHidden(r, !match);
    }
}

void GlossaryWindow::addTerm()
{
    // The new row starts with id 0 and both flags unchecked; m_filling keeps these setItem calls
    // from reaching rowEdited.
    m_filling = true;
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    auto *english = new QTableWidgetItem;
    english->setData(IdRole, QVariant::fromValue<qint64>(0));
    m_table->setItem(r, English, english);
    m_table->setItem(r, Translation, new QTableWidgetItem);
    m_table->setItem(r, Note, new QTableWidgetItem);
    for (const int column : {DoNotTranslate, Forbidden}) {
        auto *flag = new QTableWidgetItem;
        flag->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        flag->setCheckState(Qt::Unchecked);
        m_table->setItem(r, column, flag);
    }
    m_filling = false;
    // m_filling is already cleared, so what the user types into the English cell goes through
    // rowEdited.
    m_table->setCurrentCell(r, English);
    m_table->editItem(english);
}

void GlossaryWindow::rowEdited(QTableWidgetItem *item)
{
    if (m_filling)
        return;
    const int r = item->row();
    QTableWidgetItem *english = m_table->item(r, English);
    // Cells of a row edited before it has English stay only in the table; they are written
    // together once the English is typed, because every write reads the whole row.
    if (!english || english->text().trimmed().isEmpty())
        return; // a term is written once it has its English
    const std::int64_t id = english->data(IdRole).toLongLong();
    GlossaryEntry entry;
    // Starts from the stored entry with the same id, so fields this table does not show are kept;
    // id 0 matches nothing and starts from a default entry.
    for (const GlossaryEntry &stored : m_bench.glossary().glossary().entries()) {
        if (stored.id == id && id != 0)
            entry = stored; // the other languages' translations stay
    }
    const int field = m_bench.state().EditedLanguageField;
    entry.term = english->text().trimmed();
    const QString translation = m_table->item(r, Translation) ? m_table->item(r, Translation)->text().trimmed() : QString();
    // An empty translation removes the edited field's translation rather than storing an empty
    // one.
    if (translation.isEmpty())
        entry.translations.erase(field);
    else
        entry.translations[field] = translation;
    entry.note = m_table->item(r, Note) ? m_table->item(r, Note)->text() : QString();
    entry.doNotTranslate = m_table->item(r, DoNotTranslate) && m_table->item(r, DoNotTranslate)->checkState() == Qt::Checked;
    entry.forbidden = m_table->item(r, Forbidden) && m_table->item(r, Forbidden)->checkState() == Qt::Checked;
    // The id is read back from the vector after write, so a new row's item takes the id the write
    // left there.
    std::vector<GlossaryEntry> entries {entry};
    if (m_bench.glossary().write(entries)) {
        // Signals are blocked so that storing the id does not fire itemChanged and write the row
        // again.
        const QSignalBlocker quiet(m_table);
        english->setData(IdRole, QVariant::fromValue<qint64>(entries.front().id));
    } else {
        fill(); // back to what is stored
    }
}

void GlossaryWindow::deleteSelected()
{
    // Selected cells are reduced to distinct rows; the set holds each row once.
    std::set<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    std::vector<std::int64_t> ids;
    for (const int r : rows) {
        // Rows with id 0 need no database change; the refill below rebuilds from stored entries
        // only, so those rows disappear from the table.
        if (const std::int64_t id = m_table->item(r, English)->data(IdRole).toLongLong(); id != 0)
            ids.push_back(id);
    }
    if (rows.empty())
        return;
    // The question is asked only when stored terms are involved; %n takes the number of those ids.
    if (!ids.empty()
        && m_bench.prompts().message(tr("Delete %n term(s) from the glossary? The team shares it: the terms are gone for everyone.", nullptr,
                                        static_cast<int>(ids.size())),
                                     Buttons::YesNoDefaultNo, Icon::Question, AppTitle)
               != Answer::Yes)
        return;
    // The table is refilled when nothing stored was selected or the removal succeeded; after a
    // failed remove it is left as it was.
    if (ids.empty() || m_bench.glossary().remove(ids))
        fill();
}

bool GlossaryWindow::importFile(const QString &path)
{
    // The table is refilled whether or not the import succeeded.
    const bool imported = m_bench.glossary().importFile(path);
    fill();
    return imported;
}

bool GlossaryWindow::exportFile(const QString &path)
{
    return m_bench.glossary().exportFile(path);
}

} // namespace lng
