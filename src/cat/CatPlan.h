#pragma once

#include "CatFile.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace lng {

// What a message holds now, as an import compares it.
struct CurrentText {
    QString english;
    QString text;
    bool heldTwice = false; // more than one record holds the number: none of them is written
};

// What an import of a translators' file would do, by message number only.
struct CatPlan {
    struct Update {
        std::int64_t number;
        QString text;
    };
    struct NotApplied {
        std::int64_t number;
        int line;
        QString reason;
    };
    std::vector<Update> updates;
    int unchanged = 0;
    // Unchanged translations whose entry was made for today's English: the import confirms them.
    std::vector<std::int64_t> confirmed;
    std::vector<NotApplied> notApplied;
    QString refused; // set when the file is refused as a whole (another language)
    QString note;    // said with the summary: the file's language taken as the edited one

    // "412 translations updated, 9,531 unchanged, 3 not applied (see list)"
    QString summary() const;
    // The note, if any, then one line per entry not applied.
    QStringList details() const;
};

// Plans the import: an entry is applied when its target differs from the message's cleaned
// text. Entries for unknown numbers, with another English text than the message's now, marked
// fuzzy, or without a translation are not applied and listed; a file in another language than
// `language` is refused whole.
CatPlan planCatImport(const CatFile &file, const QString &language, const std::map<std::int64_t, CurrentText> &current);

// The file name suggested for a language: "Tesmora-es.po".
QString suggestedCatFileName(const QString &language, CatFormat format);

} // namespace lng
