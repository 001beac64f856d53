#pragma once

#include "glossary/Glossary.h"

#include <QString>

#include <functional>
#include <vector>

namespace lng {

class Workbench;

// The product's glossary as the window uses it: read with the first question after a load,
// written to the database at once (a term is not a text of the table and needs no save).
class TableGlossary {
public:
    explicit TableGlossary(Workbench &bench);

    const Glossary &glossary();

    // A term of a message's English as the message pane lists it: the English term as it
    // stands in the text, and the entry's translation in the field (empty when it has none;
    // the term itself for one that stays as it is).
    struct Term {
        QString english;
        QString translation;
        const GlossaryEntry *entry = nullptr;
    };
    // The terms of the English text, each entry once, in the order they stand; a forbidden
    // translation only where the field has one.
    std::vector<Term> termsFor(const QString &english, int field);

    // Adds or changes entries (those without an id are added), or deletes some. A failure is
    // said once, with the database and the cause, and nothing changes.
    bool write(std::vector<GlossaryEntry> &entries);
    bool remove(const std::vector<std::int64_t> &ids);
    // A TBX or CSV file into the glossary, or the glossary into one; the status bar says what
    // was done.
    bool importFile(const QString &path);
    bool exportFile(const QString &path);

    // The English text a selection in the message pane offered for ID_AddToGlossary.
    void choose(const QString &english) { m_chosen = english; }
    const QString &chosen() const { return m_chosen; }
    // Where ID_InsertTerm puts a term while an editor has the focus: at its cursor. Without
    // one, the term goes at the end of the active row's edited cell.
    void setInserter(std::function<bool(const QString &)> inserter) { m_inserter = std::move(inserter); }
    const std::function<bool(const QString &)> &inserter() const { return m_inserter; }

    // After a load: the database may be another.
    void forget() { m_read = false; }
    // Counts the changes, so that what depends on the glossary knows when to look again.
    int generation() const { return m_generation; }

private:
    bool fail(const QString &what, const QString &cause);
    bool writeMerged(std::vector<GlossaryEntry> &entries, QString *error);

    Workbench &m_bench;
    Glossary m_glossary;
    bool m_read = false;
    int m_generation = 0;
    QString m_chosen;
    std::function<bool(const QString &)> m_inserter;
};

} // namespace lng
