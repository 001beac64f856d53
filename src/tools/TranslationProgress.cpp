/*
 * Counts messages and translated messages in the sheet. It keeps one state byte per row, so each
 * edit adjusts the totals by that row's change instead of recounting. recount rebuilds every state
 * and both totals. rowChanged runs on each CellEdited. Both emit changed for the summary line.
 */
#include "TranslationProgress.h"

#include "core/TableLayout.h"
#include "core/TextRules.h"
#include "grid/Sheet.h"

#include <QLocale>

namespace lng {

namespace {
constexpr std::uint8_t kMessage = 1;
constexpr std::uint8_t kTranslated = 2;
} // namespace

TranslationProgress::TranslationProgress(Sheet &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_rows(TableRows, 0)
{
    connect(&m_table, &Sheet::CellEdited, this, [this](int row, int) { rowChanged(row); });
}

std::uint8_t TranslationProgress::stateOf(int row) const
{
    // Rows without a positive number in the position column are not messages and get state 0.
    if (m_table.CellTypeAt(row, PositionColumn) != CellType::Number || !(m_table.CellNumber(row, PositionColumn) > 0))
        return 0;
    if (m_table.CellTypeAt(row, EditedColumn) == CellType::Empty || isUntranslated(m_table.CellText(row, EditedColumn)))
        return kMessage;
    return kMessage | kTranslated;
}

void TranslationProgress::recount()
{
    m_messages = 0;
    m_translated = 0;
    for (int row = 1; row <= TableRows; ++row) {
        const std::uint8_t state = stateOf(row);
        m_rows[static_cast<std::size_t>(row - 1)] = state;
        m_messages += state & kMessage;
        // The shift turns the translated bit into 0 or 1 before adding.
        m_translated += (state & kTranslated) >> 1;
    }
    emit changed();
}

void TranslationProgress::rowChanged(int row)
{
    if (row < 1 || row > TableRows)
        return;
    std::uint8_t &kept = m_rows[static_cast<std::size_t>(row - 1)];
    const std::uint8_t state = stateOf(row);
    // The bytes are promoted to int, so the difference can be negative. A row going from kMessage
    // to kMessage|kTranslated adds 0 messages and 1 translated.
    m_messages += (state & kMessage) - (kept & kMessage);
    m_translated += ((state & kTranslated) >> 1) - ((kept & kTranslated) >> 1);
    kept = state;
    emit changed();
}

QString TranslationProgress::summary(const QString &language) const
{
    // The English locale fixes the separators whatever the system locale, for example 1,234 and
    // 45.6.
    const QLocale english(QLocale::English);
    // With no messages the percentage is 0 rather than a division by zero.
    const double percent = m_messages ? 100.0 * m_translated / m_messages : 0.0;
    return QStringLiteral("%1: %2 of %3 messages translated (%4 %)")
        .arg(language, english.toString(m_translated), english.toString(m_messages), english.toString(percent, 'f', 1));
}

} // namespace lng
