/*
 * Builds the SQL text for reading the change history. It also checks that tables found under the
 * history's names have this program's fields. select writes parameters through a caller-given
 * function, so the same text serves stores that spell placeholders differently. The values are
 * returned in the order their placeholders appear.
 */
#include "LedgerSql.h"

#include <tuple>

namespace lng::ledger {

QString foreignLayout(const QStringList &changes, const QStringList &sets)
{
    // The lists are sorted before comparing, so a table whose fields match in another order still
    // counts as this program's.
    const auto sorted = [](QStringList fields) {
        fields.sort();
        return fields;
    };
    for (const auto &[table, found, expected] : {std::tuple {MessageTableLayout::ChangesTable, changes, ChangesFields},
                                                 std::tuple {MessageTableLayout::ChangeSetsTable, sets, ChangeSetsFields}}) {
        // An empty list means the table is missing, which is accepted. Changes is checked before
        // ChangeSets, and only the first foreign table is reported.
        if (found.isEmpty() || sorted(found) == sorted(expected))
            continue;
        return QStringLiteral("the table %1 beside Languages is not this program's change history (its fields are %2; "
                              "the history needs %3); rename or remove it")
            .arg(table, found.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
    }
    return {};
}

Select select(const LedgerQuery &query, const std::function<QString(int)> &parameter, Sets sets)
{
    Select out;
    // With textsOnly only the five text columns are read. Joined adds the set's columns through a
    // LEFT JOIN, so a change with no matching set still appears, with nulls there.
    out.sql = QStringLiteral("SELECT c.\"SetId\", c.\"Number\", c.\"Field\", c.\"Before\", c.\"After\"")
              + (query.textsOnly ? QString() : QStringLiteral(", c.\"Time\", c.\"Role\", c.\"Id\""))
              + (sets == Sets::Joined ? QStringLiteral(", s.\"Author\", s.\"Role\", s.\"Via\" FROM \"Changes\" c "
                                                       "LEFT JOIN \"ChangeSets\" s ON s.\"Id\" = c.\"SetId\"")
                                      : QStringLiteral(" FROM \"Changes\" c"));
    QStringList where;
    // Each value is stored before its placeholder is written, so the number passed is its 1-based
    // position. The first bound value gets parameter(1).
    const auto bind = [&](const QVariant &value) {
        out.parameters.push_back(value);
        return parameter(static_cast<int>(out.parameters.size()));
    };
    if (!query.numbers.empty()) {
        QStringList numbers;
        for (std::int64_t number : query.numbers)
            numbers << bind(static_cast<double>(number));
        where << QStringLiteral("c.\"Number\" IN (%1)").arg(numbers.join(QStringLiteral(", ")));
    }
    if (!query.fields.empty()) {
        QStringList fields;
        for (int field : query.fields) {
            fields << QString::number(field);
            if (query.reviewStates)
                fields << QString::number(field + MessageTableLayout::ReviewStatesFrom);
        }
        where << QStringLiteral("c.\"Field\" IN (%1)").arg(fields.join(QStringLiteral(", ")));
    } else if (!query.reviewStates) {
        where << QStringLiteral("c.\"Field\" < %1").arg(MessageTableLayout::ReviewStatesFrom);
    }
    // Time and Id bounds are half-open: the lower bound is included and the upper bound excluded.
    if (query.since)
        where << QStringLiteral("c.\"Time\" >= ") + bind(static_cast<qlonglong>(*query.since));
    if (query.until)
        where << QStringLiteral("c.\"Time\" < ") + bind(static_cast<qlonglong>(*query.until));
    if (query.author)
        where << (sets == Sets::Joined ? QStringLiteral("s.\"Author\" = ")
                                       : QStringLiteral("c.\"SetId\" IN (SELECT \"Id\" FROM \"ChangeSets\" WHERE \"Author\" = "))
                     + bind(*query.author) + (sets == Sets::Joined ? QString() : QStringLiteral(")"));
    if (query.set)
        where << QStringLiteral("c.\"SetId\" = ") + bind(static_cast<qlonglong>(*query.set));
    if (query.idFrom)
        where << QStringLiteral("c.\"Id\" >= ") + bind(static_cast<qlonglong>(*query.idFrom));
    if (query.idBelow)
        where << QStringLiteral("c.\"Id\" < ") + bind(static_cast<qlonglong>(*query.idBelow));
    if (!where.isEmpty())
        out.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Newest first by Id, so a LIMIT keeps the most recent changes.
    out.sql += QStringLiteral(" ORDER BY c.\"Id\" DESC");
    if (query.limit)
        out.sql += QStringLiteral(" LIMIT %1").arg(*query.limit);
    return out;
}

} // namespace lng::ledger
