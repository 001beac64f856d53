#pragma once

#include "Command.h"

#include <QString>
#include <QStringList>

#include <cstdio>

namespace lng::cli {

// What every command shares: the two outputs, the folder and the database it works on, and
// the language names of the command line.
class Tool {
public:
    Tool(std::FILE *out, std::FILE *err) : m_out(out), m_err(err) {}

    void print(const QString &text);
    // "lngtool: " and the text, on standard error.
    void error(const QString &text);
    // The text as it is, on standard error.
    void note(const QString &text);
    // Wrong usage: the problem, then the command's help; answers 2.
    int usage(const QString &problem);

    // The catalogue name a command-line name stands for (exact, or letter case ignored);
    // reports the valid names and answers an empty text when there is none.
    QString languageName(const QString &name);
    // The catalogue names of command-line names, each once; false (reported) for an unknown one.
    bool languageNames(const QStringList &names, QStringList *languages);

    // Who the change history names for a command that writes: --author, else the account's
    // full name or login.
    QString author(const Arguments &args) const;

    const QString &folder() const { return m_folder; }
    QString pathInFolder(const QString &fileName) const { return m_folder + QLatin1Char('/') + fileName; }
    // The server --database names; empty for the folder's file.
    const QString &server() const { return m_database; }
    // The folder's AllLanguages.Lng, or the server --database names.
    QString databasePath() const;
    // The database as messages name it: the file, or the server without any password.
    QString shownDatabase() const;

    // Set while the command line is read.
    void setHelp(const QString &help) { m_help = help; }
    void setFolder(const QString &folder) { m_folder = folder; }
    void setServer(const QString &connection) { m_database = connection; }

private:
    std::FILE *m_out;
    std::FILE *m_err;
    QString m_folder = QStringLiteral(".");
    QString m_database; // --database: a server's connection string, instead of the folder's file
    QString m_help;     // the running command's help, for usage()
};

} // namespace lng::cli
