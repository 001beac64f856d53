#include "Author.h"

#include <pwd.h>
#include <unistd.h>

namespace lng {

QString systemAuthor()
{
    if (const passwd *account = ::getpwuid(::getuid())) {
        // The comment field: the full name, then perhaps office and telephone after commas.
        const QString fullName = QString::fromLocal8Bit(account->pw_gecos ? account->pw_gecos : "").section(QLatin1Char(','), 0, 0).trimmed();
        if (!fullName.isEmpty())
            return fullName;
        if (account->pw_name && *account->pw_name)
            return QString::fromLocal8Bit(account->pw_name);
    }
    const QString login = qEnvironmentVariable("USER");
    return login.isEmpty() ? QStringLiteral("uid %1").arg(::getuid()) : login;
}

} // namespace lng
