#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace lng {

// One message of a PO file as GNU gettext's PO library reads it: bytes in the file's own
// character set, nothing decoded yet.
struct PoMessageBytes {
    QByteArray context;   // msgctxt
    QByteArray msgid;
    QByteArray msgstr;
    QByteArray comments;  // the extracted comments ("#.")
    QByteArray reference; // the first reference's file ("#: 101" gives "101")
    bool hasContext = false;
    bool fuzzy = false;
    bool obsolete = false;
    bool plural = false;
};

struct PoFileBytes {
    QByteArray language;    // the header's Language field
    QByteArray contentType; // the header's Content-Type field
    std::vector<PoMessageBytes> messages; // in file order, the header and obsolete entries included
};

// Reads a PO file with the library in a child process of its own. The library ends the
// process on some damaged files (it aborts where msgfmt does too), which must not end the
// program; a file it spends more than `seconds` on is given up. Answers false with the first
// problem the library reports, with its line, or with why the reading stopped.
bool readPoBytes(const QString &path, PoFileBytes *po, QString *error, int seconds = 60);

} // namespace lng
