#pragma once

#include "MessageStore.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace lng {

// The ledger's SQL, the same for every store but for how a parameter is written.
namespace ledger {

// The fields of the two tables, in this order; a table with other fields is not ours.
inline const QStringList ChangesFields {QStringLiteral("Id"), QStringLiteral("SetId"), QStringLiteral("Number"),
                                        QStringLiteral("Field"), QStringLiteral("Before"), QStringLiteral("After"),
                                        QStringLiteral("Time"), QStringLiteral("Role")};
inline const QStringList ChangeSetsFields {QStringLiteral("Id"), QStringLiteral("Author"), QStringLiteral("Role"),
                                           QStringLiteral("Via"), QStringLiteral("Time")};

// Why a table found under a ledger name is not ours, or empty when both are ours or missing;
// the arguments are the fields found in Changes and in ChangeSets (none: no such table).
QString foreignLayout(const QStringList &changes, const QStringList &sets);

// The SELECT of a query, newest first, with its parameters; `parameter(n)` writes the n-th
// (from 1). The columns: SetId, Number, Field, Before, After, then (unless the query asks for
// the texts only) Time, the change's Role and Id, then, joined, the set's Author, Role and Via.
// With the sets apart, the caller looks a set up once (a set's changes come together).
enum class Sets { Joined, Apart };
struct Select {
    QString sql;
    std::vector<QVariant> parameters;
};
Select select(const LedgerQuery &query, const std::function<QString(int)> &parameter, Sets sets = Sets::Joined);

} // namespace ledger
} // namespace lng
