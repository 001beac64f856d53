/*
 * Collects the texts the program shows and the functions that build its failure reports. The
 * builders put a path, a cause or lists of numbers into fixed templates. The list helpers pass at
 * most eleven entries to firstFew, which shows ten and adds ", ..." when there are more. The
 * counts in the messages come from the full lists, so a report of 25 duplicates says 25 while
 * naming ten of them.
 */
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>
#include <QStringList>

// Every text the user reads, in one place.
namespace lng::texts {

inline const QString AppTitle = QStringLiteral("Tesmora V6 - Multi Languages DLL manager V1.04");

inline const QString MustLoadFirst = QStringLiteral("Must load the file first!");
inline const QString MustUnlock = QStringLiteral("Must unlock to call this function !");
inline const QString WrongPassword = QStringLiteral("Wrong password!");
inline const QString SaveChangesTitle = QStringLiteral("Save changes?");
inline const QString SaveChangesFirst = QStringLiteral("Do you want to save changes first?");
inline const QString CannotFindDatabase = QStringLiteral("Cannot find database ");
inline const QString CannotFind = QStringLiteral("Cannot find ");
inline const QString CannotRead = QStringLiteral("Cannot read ");
inline const QString CannotWriteTo = QStringLiteral("Cannot write to ");

// The first few of a list, for a message: "101, 102, 105" or "101, ..., 110, ...".
inline QString firstFew(const QStringList &items, int shown = 10)
{
    // mid(0, shown) copes with a list shorter than shown, so an empty list gives an empty text.
    QString text = items.mid(0, shown).join(QStringLiteral(", "));
    // ", ..." is added only when entries were cut off. With 11 entries and shown 10, the text is
    // the first ten followed by ", ...".
    if (items.size() > shown)
        text += QStringLiteral(", ...");
    return text;
}

// Failures the program reports with their cause.
inline QString cannotLoadDatabase(const QString &path, const QString &cause)
{
    // The two-argument arg fills %1 and %2 in one pass, so a path that itself holds "%2" is not
    // substituted again.
    return QStringLiteral("Cannot load database %1\n\n%2").arg(path, cause);
}
inline QString cannotSaveToDatabase(const QString &path, const QString &cause)
{
    return QStringLiteral("Cannot save to database %1\n\n%2\n\nNothing was saved.").arg(path, cause);
}
inline QString cannotReadSettings(const QString &path, const QString &cause)
{
    return QStringLiteral("Cannot read %1\n\n%2").arg(path, cause);
}
// `numbers`: the left-out records' numbers as stored, in number order.
inline QString recordsLeftOut(const QStringList &numbers)
{
    // Chained arg calls fill the lowest remaining marker each time: the count goes into %1, then
    // the list into %2.
    return QStringLiteral("%1 record(s) cannot be shown in the table and were left out: message numbers are whole numbers "
                          "from 101 to 10099, and these are numbered %2. The database keeps them unchanged.")
        .arg(numbers.size())
        .arg(firstFew(numbers));
}
// What a command that reads every record leaves out, and why; empty when nothing.
inline QStringList recordsNotUsed(const std::vector<std::int64_t> &heldTwice, const QStringList &odd)
{
    QStringList lines;
    if (!heldTwice.empty()) {
        QStringList numbers;
        // At most eleven numbers are converted: ten are shown, and the eleventh only makes
        // firstFew add ", ...".
        for (std::size_t i = 0; i < heldTwice.size() && i < 11; ++i)
            numbers << QString::number(heldTwice[i]);
        // heldTwice.size() gives the full count even though only the first numbers are named.
        lines << QStringLiteral("%1 message number(s) are held by more than one record of the database (%2): "
                                "no record of theirs is used or written until one is removed")
                     .arg(heldTwice.size()).arg(firstFew(numbers));
    }
    if (!odd.isEmpty())
        lines << QStringLiteral("%1 record(s) are numbered with no message number (%2) and were left out").arg(odd.size()).arg(firstFew(odd.mid(0, 11)));
    return lines;
}
inline QString databaseReadOnly(const QString &path, const QString &cause)
{
    return QStringLiteral("The database %1 cannot be written: %2.\n\nThe table is shown, but edits cannot be saved.")
        .arg(path, cause);
}
// `shared`: one entry a message number that stands in more than one row ("954 in rows 854 and 1900").
inline QString rowsNotSaved(const QList<int> &unnumbered, const QList<int> &notWhole, const QStringList &shared = {})
{
    // The same helper serves both row lists, so each is capped the same way.
    const auto rows = [](const QList<int> &list) {
        QStringList shown; // one more than is shown, so the list says there are more
        for (int row : list.mid(0, 11))
            shown << QString::number(row);
        return firstFew(shown);
    };
    QStringList parts;
    // Each non-empty list adds one sentence; a list that is empty leaves its sentence out
    // entirely.
    if (!unnumbered.isEmpty())
        parts << QStringLiteral("%1 row(s) hold texts but no message number in column 1, so there is no message to save them "
                                "in (rows %2).").arg(unnumbered.size()).arg(rows(unnumbered));
    if (!notWhole.isEmpty())
        parts << QStringLiteral("%1 row(s) have a message number that is not a whole number (rows %2).")
                     .arg(notWhole.size()).arg(rows(notWhole));
    // shared.mid(0, 11) follows the same rule as the row lists: ten shown, then ", ..." when there
    // are more.
    if (!shared.isEmpty())
        parts << QStringLiteral("%1 message number(s) are held twice, by two rows or by two records of the database, and "
                                "their rows were not saved, so that neither text replaces the other (message %2).")
                     .arg(shared.size()).arg(firstFew(shared.mid(0, 11)));
    // The sentences are joined with spaces and always followed by the closing advice, even when
    // all three lists are empty.
    return parts.join(QLatin1Char(' ')) + QStringLiteral("\n\nThese rows were not saved; everything else was. Put the "
                                                        "right message numbers into column 1 and save again.");
}

inline const QString MustSaveFirst = QStringLiteral("Must save changes first.\r\rDo you want to save now?");
// The result is only the path followed by " was built", so the path should be the one the user
// will recognise.
inline QString wasBuilt(const QString &path)
{
    return path + QStringLiteral(" was built");
}
inline QString cannotBuild(const QString &what, const QString &cause)
{
    return QStringLiteral("Cannot build the message file %1\n\n%2").arg(what, cause);
}
inline QString cannotWriteSettings(const QString &path, const QString &cause)
{
    return QStringLiteral("Cannot write %1\n\n%2\n\nThe languages stay as they were.").arg(path, cause);
}

} // namespace lng::texts
