#pragma once

#include "core/SharedState.h"

#include <QString>
#include <QStringList>


// The language names the lngtool commands share.
namespace lng::cli {

inline LanguageCatalogue catalogue()
{
    LanguageCatalogue c;
    c.fill();
    return c;
}

// Every distinct catalogue name, in slot order.
inline QStringList distinctNames()
{
    QStringList names;
    for (const QString &name : catalogue().names()) {
        if (!names.contains(name))
            names << name;
    }
    return names;
}

// What --all means: the languages, English among them; "[Comments]" is reached only by name.
inline QStringList allLanguages()
{
    QStringList names = distinctNames();
    names.removeAll(QStringLiteral("[Comments]"));
    return names;
}
} // namespace lng::cli
