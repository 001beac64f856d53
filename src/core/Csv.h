#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lng {

// A field of a csv line: quoted, quotes doubled.
QString csvField(QString text);

// The records of a csv text (RFC 4180: fields separated by commas, quoted fields may hold
// commas, doubled quotes and line breaks; CRLF or LF ends a record). A leading byte order mark
// is skipped; blank lines are no records. `error` says where a quote was left open.
bool parseCsv(const QString &text, std::vector<QStringList> *records, QString *error);

} // namespace lng
