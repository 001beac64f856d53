#pragma once

// What the fuzz targets share: a watchdog that ends the run when one input takes too long,
// and the byte edits every damaged input is made of.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace lng::fuzz {

inline std::atomic<long long> progress {0}; // inputs done; -1 ends the watchdog
inline QByteArray current;                  // the input under test, kept for a hang report
inline QString crashFile;                   // where a hanging input is saved, if anywhere

// Watches `progress`: an input that runs longer than `limitSeconds` is a hang, reported (and
// saved to `crashFile`) before the program aborts.
inline void watchdog(const char *name, int limitSeconds)
{
    long long seen = -1;
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const long long now = progress.load();
        if (now < 0)
            return;
        if (now != seen) {
            seen = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(limitSeconds)) {
            std::fprintf(stderr, "%s: input %lld has run for more than %d s: the reader hangs\n", name, now, limitSeconds);
            if (!crashFile.isEmpty()) {
                QFile out(crashFile);
                if (out.open(QIODevice::WriteOnly))
                    out.write(current);
            }
            std::abort();
        }
    }
}

// A position or a length below `n`, at random.
inline qsizetype below(std::mt19937_64 &random, qsizetype n)
{
    return n <= 0 ? 0 : static_cast<qsizetype>(random() % static_cast<std::uint64_t>(n));
}

// One edit of any file: a bit flipped, the end cut, a run removed or repeated, random bytes.
inline void editBytes(QByteArray &data, std::mt19937_64 &random)
{
    if (data.isEmpty())
        return;
    const qsizetype at = below(random, data.size());
    switch (random() % 5) {
    case 0:
        data[at] = static_cast<char>(data[at] ^ (1 << (random() % 8)));
        break;
    case 1:
        data.truncate(at);
        break;
    case 2:
        data.remove(at, below(random, 256) + 1);
        break;
    case 3:
        data.insert(at, data.mid(at, below(random, 256) + 1));
        break;
    default:
        for (qsizetype i = at; i < data.size() && i < at + 16; ++i)
            data[i] = static_cast<char>(random());
        break;
    }
}

} // namespace lng::fuzz
