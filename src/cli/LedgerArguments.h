#pragma once

#include "Command.h"
#include "Tool.h"

#include "core/Csv.h"
#include "db/MessageStore.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lng {
class MessageDatabase;
}

// What the commands that read the change history share: moments, authors and output formats.
namespace lng::cli {

// The message numbers of the command line; false after a usage error for one that is not.
bool readNumbers(Tool &tool, const QStringList &texts, std::vector<std::int64_t> *numbers);
// The field of --language, added to `fields` when the option is given; false after a usage
// error for an unknown language.
bool readLanguage(Tool &tool, const Arguments &args, std::vector<int> *fields);

// Reads the moment (see momentOf; the command line's are in UTC) given to `option` into `moment` (left alone when the option is missing);
// false after a usage error for one that is not a moment.
bool readMoment(Tool &tool, const Arguments &args, const QString &option, std::optional<std::int64_t> *moment);

// The --format given (text when none); an empty text after a usage error for another.
QString readFormat(Tool &tool, const Arguments &args);

// Whether anyone of that name has a change set in the history.
enum class Known { Yes, No, Failed };
Known knownAuthor(const MessageDatabase &db, const QString &author, QString *error);

// A moment as the history shows it: ISO 8601, UTC.
QString shownMoment(std::int64_t seconds);
// Who made a change, as the history names them.
QString authorOf(const LedgerChange &change);

} // namespace lng::cli
