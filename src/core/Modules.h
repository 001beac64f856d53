#pragma once

#include <QString>

#include <mutex>

namespace lng {

// A module of the program (a shared object loaded when first needed, so that programs that
// never need it never load the libraries it pulls in): the address of its entry point, or
// null with the cause in `error`. The module stays loaded to the end of the process.
// It is looked for in $LNG_MODULE_DIR, beside the program, and where the package installs it.
void *moduleEntry(const QString &module, const char *entry, QString *error);

// What a module's entry point gives (a table of its functions), loaded on first use and kept;
// null when the module cannot be loaded, with the cause in `error` each time.
template <typename Backend>
const Backend *moduleBackend(const QString &module, const char *entry, QString *error)
{
    static std::once_flag once;
    static const Backend *backend = nullptr;
    static QString cause;
    std::call_once(once, [&] {
        if (void *address = moduleEntry(module, entry, &cause))
            backend = reinterpret_cast<const Backend *(*)()>(address)();
    });
    if (!backend && error)
        *error = cause;
    return backend;
}

} // namespace lng
