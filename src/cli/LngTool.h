#pragma once

#include <QStringList>

#include <cstdio>

namespace lng {

// The message database from the command line: build, stats, export, import, check-case,
// context, check, create, migrate. Reading commands open the database read-only.
class LngTool {
public:
    LngTool(std::FILE *out, std::FILE *err) : m_out(out), m_err(err) {}

    // Runs one command line (without the program name); answers the exit status:
    // 0 success, 1 failure (or mismatches found by check-case), 2 wrong usage.
    int run(const QStringList &arguments);

private:
    std::FILE *m_out;
    std::FILE *m_err;
};

} // namespace lng
