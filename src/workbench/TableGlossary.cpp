/*
 * Keeps the window's copy of the product glossary and writes changes to the database. The copy is
 * read from the database on the first call to glossary() after construction or forget(). Each
 * write or removal runs in its own transaction, and the copy changes only after the commit. Each
 * successful change then bumps the generation and makes the spelling checker forget. Import merges
 * a file's entries into the read glossary and writes only what the merge returned; export writes
 * the read entries out. Every failure becomes one message box through fail(), which always answers
 * false.
 */
#include "TableGlossary.h"

#include "TableSpelling.h"
#include "Workbench.h"
#include "db/MessageDatabase.h"
#include "glossary/GlossaryFiles.h"

#include <algorithm>
#include <set>

namespace lng {

TableGlossary::TableGlossary(Workbench &bench) : m_bench(bench) {}

const Glossary &TableGlossary::glossary()
{
    // A failed read still counts as read: the glossary stays empty until forget(), rather than
    // being retried on every call.
    if (!m_read) {
        // Through the window's reading connection; a database without the glossary has none.
        QString error;
        MessageDatabase *db = m_bench.readingDatabase(&error);
        if (!db || !m_glossary.read(*db, &error))
            m_glossary.setEntries({});
        m_read = true;
        // Bumped on every read, even an empty one, since a load may have replaced the entries
        // others depend on.
        ++m_generation;
    }
    return m_glossary;
}

std::vector<TableGlossary::Term> TableGlossary::termsFor(const QString &english, int field)
{
    std::vector<Term> terms;
    std::set<const GlossaryEntry *> listed;
    for (const Glossary::Found &found : glossary().termsIn(english)) {
        // An entry matched at several places is listed once, at its first match; later matches are
        // skipped by pointer identity.
        if (!listed.insert(found.entry).second)
            continue;
        QString translation;
        // A term that stays as it is translates to itself as it stands in the English, less its
        // '&' marks: "&File" gives "File".
        if (found.entry->doNotTranslate) {
            translation = english.mid(found.start, found.length).remove(QLatin1Char('&'));
        } else if (const auto it = found.entry->translations.find(field); it != found.entry->translations.end()) {
            translation = it->second;
        }
        // A forbidden entry with no text for this field has nothing to warn about, so it is not
        // listed.
        if (found.entry->forbidden && translation.isEmpty())
            continue; // nothing forbidden in this language
        terms.push_back({english.mid(found.start, found.length).remove(QLatin1Char('&')), translation, found.entry});
    }
    return terms;
}

bool TableGlossary::fail(const QString &what, const QString &cause)
{
    m_bench.prompts().message(QStringLiteral("%1: %2").arg(what, cause), Buttons::Ok, Icon::Exclamation, AppTitle);
    return false;
}

bool TableGlossary::writeMerged(std::vector<GlossaryEntry> &entries, QString *error)
{
    MessageDatabase db;
    // The first failing step leaves its cause in error, and rollback undoes whatever was begun.
    if (!m_bench.openDatabase(db, error) || !db.isWritable(error) || !db.begin(error) || !db.writeGlossary(&entries, m_bench.author(), error)
        || !db.commit(error)) {
        db.rollback();
        return false;
    }
    return true;
}

bool TableGlossary::write(std::vector<GlossaryEntry> &entries)
{
    // Ensures the copy is read first, so the entries merged in below join the stored ones rather
    // than an unread, empty copy.
    glossary();
    QString error;
    if (!writeMerged(entries, &error))
        return fail(QStringLiteral("The glossary of %1 could not be written").arg(m_bench.databasePath()), error);
    // Entries are matched by id: a cached one with the same id is replaced, any other is appended.
    std::vector<GlossaryEntry> all = m_glossary.entries();
    for (const GlossaryEntry &entry : entries) {
        const auto stored = std::find_if(all.begin(), all.end(), [&](const GlossaryEntry &e) { return e.id == entry.id; });
        if (stored == all.end())
            all.push_back(entry);
        else
            *stored = entry;
    }
    m_glossary.setEntries(std::move(all));
    ++m_generation;
    m_bench.spelling().forget();
    return true;
}

bool TableGlossary::remove(const std::vector<std::int64_t> &ids)
{
    glossary();
    MessageDatabase db;
    QString error;
    if (!m_bench.openDatabase(db, &error) || !db.isWritable(&error) || !db.begin(&error) || !db.deleteFromGlossary(ids, &error)
        || !db.commit(&error)) {
        db.rollback();
        return fail(QStringLiteral("The glossary of %1 could not be written").arg(m_bench.databasePath()), error);
    }
    std::vector<GlossaryEntry> all = m_glossary.entries();
    // Drops every cached entry whose id is listed; listed ids that are not cached match nothing.
    std::erase_if(all, [&](const GlossaryEntry &e) { return std::find(ids.begin(), ids.end(), e.id) != ids.end(); });
    m_glossary.setEntries(std::move(all));
    ++m_generation;
    m_bench.spelling().forget();
    return true;
}

bool TableGlossary::importFile(const QString &path)
{
    GlossaryFileContents contents;
    QString error;
    if (!readGlossaryFile(path, m_bench.state().catalogue, &contents, &error))
        return fail(QStringLiteral("The glossary was not imported"), error);
    // The merge decides what is new or changed; only toWrite reaches the database, and the status
    // counts come from the merge.
    Glossary::Merged merged = glossary().merge(contents.entries);
    if (!write(merged.toWrite))
        return false;
    m_bench.status(QStringLiteral("%1: %2 term(s) added, %3 updated").arg(path).arg(merged.added).arg(merged.updated));
    return true;
}

bool TableGlossary::exportFile(const QString &path)
{
    QString error;
    if (!writeGlossaryFile(path, m_bench.state().catalogue, glossary().entries(), &error))
        return fail(QStringLiteral("The glossary was not exported"), error);
    m_bench.status(QStringLiteral("%1 glossary term(s) written to %2").arg(glossary().entries().size()).arg(path));
    return true;
}

} // namespace lng
