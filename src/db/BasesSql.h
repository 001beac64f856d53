#pragma once

#include <QStringList>

#include <vector>

namespace lng::bases {

// The fields of the bases' table, in this order; a table with other fields is not ours.
inline const QStringList Fields {QStringLiteral("Field"), QStringLiteral("Number"), QStringLiteral("Basis"),
                                 QStringLiteral("Mark"), QStringLiteral("Author"), QStringLiteral("Time")};

// Why a table found under the bases' name is not ours, or empty when it is (or is missing).
inline QString foreignLayout(const QStringList &found)
{
    if (found.isEmpty() || found == Fields)
        return {};
    return QStringLiteral("the table TranslationBases beside Languages is not this program's review states (its fields "
                          "are %1; the states need %2); rename or remove it")
        .arg(found.join(QStringLiteral(", ")), Fields.join(QStringLiteral(", ")));
}

// The SELECT of the bases of the given fields and messages (all: none given), in the order
// of Fields.
inline QString select(const std::vector<int> &fields, const std::vector<std::int64_t> &numbers = {})
{
    QString sql = QStringLiteral("SELECT \"Field\", \"Number\", \"Basis\", \"Mark\", \"Author\", \"Time\" FROM \"TranslationBases\"");
    const auto listed = [](const auto &values) {
        QStringList list;
        for (const auto value : values)
            list << QString::number(value);
        return list.join(QStringLiteral(", "));
    };
    QStringList where;
    if (!fields.empty())
        where << QStringLiteral("\"Field\" IN (%1)").arg(listed(fields));
    if (!numbers.empty())
        where << QStringLiteral("\"Number\" IN (%1)").arg(listed(numbers));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return sql;
}

} // namespace lng::bases
