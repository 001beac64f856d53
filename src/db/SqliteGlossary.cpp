// The product's glossary in a database file: two tables beside Languages, the terms and their
// translations.
#include "SqliteStore.h"

#include <sqlite3.h>

#include <map>

namespace lng {

namespace {
// Creates both glossary tables only where they are absent. The writers run this first so their
// statements can be prepared on any file. GlossaryTexts keeps one text per entry and field, keyed
// by the entry's Id.
const char *const kGlossaryTables =
    "CREATE TABLE IF NOT EXISTS \"Glossary\" (\"Id\" INTEGER PRIMARY KEY, \"Term\" TEXT NOT NULL, \"Note\" TEXT NOT NULL, "
    "\"DoNotTranslate\" INTEGER NOT NULL, \"Forbidden\" INTEGER NOT NULL, \"Author\" TEXT NOT NULL, \"Time\" INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS \"GlossaryTexts\" (\"Entry\" INTEGER NOT NULL, \"Field\" INTEGER NOT NULL, \"Text\" TEXT NOT NULL, "
    "PRIMARY KEY (\"Entry\", \"Field\")) WITHOUT ROWID;";
}

// *entries is cleared first, so after a failure it may hold part of the glossary. Entries come in
// Id order, and each translation is then attached to its entry.
bool SqliteStore::readGlossary(std::vector<GlossaryEntry> *entries, QString *error) const
{
    entries->clear();
    QStringList terms, texts;
    if (!sideTableFields(MessageTableLayout::GlossaryTable, &terms, error) || !sideTableFields(MessageTableLayout::GlossaryTextsTable, &texts, error))
        return false;
    // A file without a Glossary table has an empty glossary; this is not an error.
    if (terms.isEmpty())
        return true;
    const auto failed = [&] {
        if (error)
            *error = m_connection.lastError();
        return false;
    };
    sqlite::Statement select;
    if (!select.prepare(m_connection, QStringLiteral("SELECT \"Id\", \"Term\", \"Note\", \"DoNotTranslate\", \"Forbidden\" FROM \"Glossary\" ORDER BY \"Id\""), error))
        return false;
    // Maps each Id to its index in *entries, so a translation finds its entry without a search.
    std::map<std::int64_t, std::size_t> byId;
    sqlite::Statement::Step step;
    while ((step = select.step()) == sqlite::Statement::Step::Row) {
        byId[select.integer(0)] = entries->size();
        // translations starts empty and is filled from GlossaryTexts below. Each flag is stored as
        // an integer, and any nonzero value reads as true.
        entries->push_back({select.integer(0), select.text(1), {}, select.text(2), select.integer(3) != 0, select.integer(4) != 0});
    }
    if (step == sqlite::Statement::Step::Error)
        return failed();
    if (texts.isEmpty())
        return true;
    sqlite::Statement translations;
    if (!translations.prepare(m_connection, QStringLiteral("SELECT \"Entry\", \"Field\", \"Text\" FROM \"GlossaryTexts\""), error))
        return false;
    while ((step = translations.step()) == sqlite::Statement::Step::Row) {
        // A text whose entry no longer exists is skipped.
        if (const auto found = byId.find(translations.integer(0)); found != byId.end())
            (*entries)[found->second].translations[static_cast<int>(translations.integer(1))] = translations.text(2);
    }
    return step == sqlite::Statement::Step::Error ? failed() : true;
}

// Id 0 marks a new entry. It gets a fresh Id, which is written back into the entry. Any other Id
// overwrites that row and replaces all of its texts. Entries not in the vector stay in the file.
// Every entry written here takes author and the current time. If a step fails, the entries before
// it keep their new rows.
bool SqliteStore::writeGlossary(std::vector<GlossaryEntry> *entries, const QString &author, QString *error)
{
    if (!m_connection.exec(kGlossaryTables, error))
        return false;
    sqlite::Statement insert, replace, clearTexts, addText;
    if (!insert.prepare(m_connection,
                        QStringLiteral("INSERT INTO \"Glossary\" (\"Term\", \"Note\", \"DoNotTranslate\", \"Forbidden\", \"Author\", \"Time\") "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, CAST(strftime('%s', 'now') AS INTEGER))"),
                        error)
        || !replace.prepare(m_connection,
                            QStringLiteral("INSERT OR REPLACE INTO \"Glossary\" VALUES (?6, ?1, ?2, ?3, ?4, ?5, CAST(strftime('%s', 'now') AS INTEGER))"),
                            error)
        || !clearTexts.prepare(m_connection, QStringLiteral("DELETE FROM \"GlossaryTexts\" WHERE \"Entry\" = ?1"), error)
        || !addText.prepare(m_connection, QStringLiteral("INSERT INTO \"GlossaryTexts\" VALUES (?1, ?2, ?3)"), error))
        return false;
    const auto failed = [&] {
        if (error)
            *error = m_connection.lastError();
        return false;
    };
    for (GlossaryEntry &entry : *entries) {
        // insert lets SQLite choose the Id. replace names the Id in ?6, which stands first in its
        // VALUES list even though it is bound last.
        sqlite::Statement &write = entry.id == 0 ? insert : replace;
        write.reset();
        write.bindText(1, entry.term);
        write.bindText(2, entry.note);
        write.bindInt(3, entry.doNotTranslate);
        write.bindInt(4, entry.forbidden);
        write.bindText(5, author);
        if (entry.id != 0)
            write.bindInt(6, entry.id);
        if (write.step() == sqlite::Statement::Step::Error)
            return failed();
        if (entry.id == 0) {
            // An INTEGER PRIMARY KEY column is the rowid, so the last inserted rowid is the new
            // entry's Id.
            entry.id = sqlite3_last_insert_rowid(m_connection.handle());
        } else {
            // The old texts are deleted first, so a field removed from translations does not
            // survive the rewrite.
            clearTexts.reset();
            clearTexts.bindInt(1, entry.id);
            if (clearTexts.step() == sqlite::Statement::Step::Error)
                return failed();
        }
        for (const auto &[field, text] : entry.translations) {
            addText.reset();
            addText.bindInt(1, entry.id);
            addText.bindInt(2, field);
            addText.bindText(3, text);
            if (addText.step() == sqlite::Statement::Step::Error)
                return failed();
        }
    }
    return true;
}

// Deletes each Id's entry, then that entry's texts. An Id with no row changes nothing. The tables
// are created first, so both statements can be prepared on a file that has no glossary yet.
bool SqliteStore::deleteFromGlossary(const std::vector<std::int64_t> &ids, QString *error)
{
    if (!m_connection.exec(kGlossaryTables, error))
        return false;
    sqlite::Statement entry, texts;
    if (!entry.prepare(m_connection, QStringLiteral("DELETE FROM \"Glossary\" WHERE \"Id\" = ?1"), error)
        || !texts.prepare(m_connection, QStringLiteral("DELETE FROM \"GlossaryTexts\" WHERE \"Entry\" = ?1"), error))
        return false;
    for (const std::int64_t id : ids) {
        for (sqlite::Statement *statement : {&entry, &texts}) {
            statement->reset();
            statement->bindInt(1, id);
            if (statement->step() == sqlite::Statement::Step::Error) {
                if (error)
                    *error = m_connection.lastError();
                return false;
            }
        }
    }
    return true;
}

} // namespace lng
