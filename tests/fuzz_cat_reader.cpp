// Feeds damaged XLIFF and PO files to the translators'-file readers: our own exports, files
// nested deeper than any text needs, very long lines and PO headers naming every character set
// gettext knows, each mutated with bytes flipped, markup and quoting put in, runs cut, repeated
// and removed. Built with the address and undefined-behaviour sanitizers, so a read out of
// bounds or a stack overflow stops the run; a watchdog stops it too when one file takes too
// long. Every file must come back read, or refused with a cause.
//
//   cat_fuzz [--seconds N] [--runs N] [--seed N] [--save-crash FILE]
#include "FuzzHarness.h"
#include "cat/CatFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace lng;

namespace {

// One starting input and the reader format it is fed to; the format also picks the file extension
// used in main.
struct Seed {
    QByteArray bytes;
    CatFormat format;
};

std::vector<Seed> seeds(const QString &folder)
{
    // 59 entries, ids 101 to 159. Ids divisible by 3 (e.g. 102) get no translation, and ids
    // divisible by 5 (e.g. 105) get a two-line comment. Every source mixes quotes, CR LF, an
    // ampersand and non-Latin characters.
    CatFile file {QStringLiteral("es"), {}};
    for (int n = 101; n < 160; ++n) {
        file.entries.push_back({n, QString::fromUtf8("Open %1 file(s) in \"%2\"\r\n& more — ファイル 😀").arg(n),
                                n % 3 ? QString::fromUtf8("Abrir %1 archivo(s) «%2»\ttab").arg(n) : QString(),
                                n % 5 ? QString() : QStringLiteral("a comment\nof two lines")});
    }
    std::vector<Seed> list;
    // Each seed is written by the program's own writer and read back as bytes, so inputs[0] is the
    // XLIFF export and inputs[1] the PO export; main relies on that order.
    for (const CatFormat format : {CatFormat::Xliff, CatFormat::Po}) {
        const QString path = folder + (format == CatFormat::Xliff ? QStringLiteral("/seed.xlf") : QStringLiteral("/seed.po"));
        QString error;
        if (!writeCatFile(path, format, file, &error)) {
            std::fprintf(stderr, "cat_fuzz: cannot write a seed: %s\n", qPrintable(error));
            std::exit(1);
        }
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        list.push_back({in.readAll(), format});
    }
    // A hand-made XLIFF frame around the stress seeds below.
    const QByteArray head = "<?xml version=\"1.0\"?>\n<xliff xmlns=\"urn:oasis:names:tc:xliff:document:1.2\" version=\"1.2\">\n"
                            "<file target-language=\"es\"><body>\n";
    const QByteArray tail = "</body></file></xliff>\n";
    // 20000 <g> elements opened and never closed inside one target, to test how deep nesting is
    // handled.
    list.push_back({head + "<trans-unit id=\"101\"><source>File</source><target>" + QByteArray("<g>").repeated(20000) + "x</target>"
                        + "</trans-unit>" + tail, CatFormat::Xliff});
    // 5000 nested groups around a single trans-unit.
    list.push_back({head + QByteArray("<group>").repeated(5000) + "<trans-unit id=\"101\"><source>File</source></trans-unit>" + tail,
                    CatFormat::Xliff});
    // A 300000-character source with an alt-trans holding inline markup.
    list.push_back({head + "<trans-unit id=\"101\"><source>" + QByteArray("x").repeated(300000) + "</source><target>y</target>"
                        "<alt-trans><source>a</source><target><bpt id=\"1\">&lt;b&gt;</bpt>b<x id=\"2\"/></target></alt-trans>"
                        "</trans-unit>" + tail, CatFormat::Xliff});
    // The same length as a PO msgid.
    list.push_back({"msgctxt \"101\"\nmsgid \"" + QByteArray("x").repeated(300000) + "\"\nmsgstr \"y\"\n", CatFormat::Po});
    static const char *const charsets[] = {"UTF-8", "ASCII", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4", "ISO-8859-5",
                                           "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-13", "ISO-8859-14",
                                           "ISO-8859-15", "KOI8-R", "KOI8-U", "KOI8-T", "CP850", "CP866", "CP874", "CP1250",
                                           "CP1251", "CP1252", "CP1253", "CP1254", "CP1255", "CP1256", "CP1257", "GB2312",
                                           "EUC-JP", "EUC-KR", "EUC-TW", "BIG5", "BIG5-HKSCS", "GBK", "GB18030", "SHIFT_JIS",
                                           "JOHAB", "TIS-620", "VISCII", "GEORGIAN-PS", "CHARSET", "NO-SUCH-SET", ""};
    // One PO per charset name, including unknown and empty names, each with a translation of raw
    // non-ASCII bytes and a plural entry.
    for (const char *charset : charsets) {
        list.push_back({QByteArray("msgid \"\"\nmsgstr \"Language: es\\nContent-Type: text/plain; charset=") + charset
                            + "\\n\"\n\nmsgctxt \"101\"\nmsgid \"File\"\nmsgstr \"Archivo \xa4\xe9\xff\x80\"\n\n"
                              "msgctxt \"102\"\nmsgid \"Edit\"\nmsgid_plural \"Edits\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n",
                        CatFormat::Po});
    }
    return list;
}

QByteArray mutate(QByteArray data, std::mt19937_64 &random)
{
    static const char *const pieces[] = {"<", ">", "&", "&#13;", "&#0;", "&amp;", "\"", "\\", "\\\"", "\n", "\r", "",
                                         "<g>", "</g>", "<ph>", "</target>", "<target state=\"new\">", "<alt-trans>",
                                         "<trans-unit id=\"101\">", "</trans-unit>", "<!DOCTYPE x>", "msgid \"", "msgstr \"",
                                         "msgctxt \"", "#, fuzzy\n", "#~ ", "msgid_plural \"", "msgstr[1] \"", "\xC3", "\xFF"};
    // Between 1 and 8 edits. The loop stops early once a truncation leaves nothing.
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !data.isEmpty(); ++e) {
        // One edit in three inserts a piece at a random position; the rest use the shared byte
        // edits.
        if (random() % 3 == 0) { // markup and quoting where they do not belong ("" stands for a NUL byte)
            const char *piece = pieces[random() % (sizeof pieces / sizeof *pieces)];
            data.insert(fuzz::below(random, data.size()), piece[0] ? QByteArray(piece) : QByteArray(1, '\0'));
        } else {
            fuzz::editBytes(data, random);
        }
    }
    return data;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    double seconds = 30;
    long long runs = -1;
    std::uint64_t seed = 1;
    // Options are read as name/value pairs. An unknown name skips its following value, and a name
    // lacking a value is ignored. The defaults are 30 s, no run limit and seed 1.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = args[i + 1].toDouble();
        else if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--seed"))
            seed = args[i + 1].toULongLong();
        else if (args[i] == QLatin1String("--save-crash"))
            fuzz::crashFile = args[i + 1];
    }
    // The directory and every file written into it are removed when main returns.
    QTemporaryDir dir;
    const std::vector<Seed> inputs = seeds(dir.path());
    // The unmutated exports read back whole.
    for (const Seed &s : {inputs[0], inputs[1]}) {
        const QString path = dir.filePath(s.format == CatFormat::Xliff ? QStringLiteral("check.xlf") : QStringLiteral("check.po"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(s.bytes);
        out.close();
        CatFile file;
        QString error;
        if (!readCatFile(path, s.format, &file, &error) || file.entries.size() != 59) {
            std::fprintf(stderr, "cat_fuzz: an unmutated export does not read back: %s\n", qPrintable(error));
            return 1;
        }
    }

    // 10 s per input. The watchdog sees only fuzz::progress, which moves once an input is
    // finished.
    std::thread dog(fuzz::watchdog, "cat_fuzz", 10);
    // A fixed seed replays the same sequence of inputs, so a failing run can be repeated.
    std::mt19937_64 random(seed);
    QElapsedTimer clock;
    clock.start();
    long long done = 0;
    long long accepted = 0;
    const QString xliff = dir.filePath(QStringLiteral("input.xlf"));
    const QString po = dir.filePath(QStringLiteral("input.po"));
    // With runs below zero, only the time limit ends the loop.
    while ((runs < 0 || done < runs) && clock.elapsed() < seconds * 1000) {
        const Seed &base = inputs[random() % inputs.size()];
        // Stored before the read, so a hang report can save the very bytes that hung.
        fuzz::current = mutate(base.bytes, random);
        const QString &path = base.format == CatFormat::Xliff ? xliff : po;
        {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(fuzz::current);
        }
        CatFile file;
        QString error;
        // Reading or refusing are both allowed. A refusal must give a cause, and a cause of at
        // most 400 characters.
        const bool read = readCatFile(path, base.format, &file, &error);
        accepted += read;
        if (!read && error.isEmpty()) {
            std::fprintf(stderr, "cat_fuzz: a refused file came back without a cause\n");
            return 1;
        }
        if (!read && error.size() > 400) {
            std::fprintf(stderr, "cat_fuzz: a refusal of %lld characters: causes quote short\n", static_cast<long long>(error.size()));
            return 1;
        }
        fuzz::progress = ++done;
    }
    // -1 makes the watchdog return at its next poll, at most 250 ms later, so join does not wait
    // long.
    fuzz::progress = -1;
    dog.join();
    // accepted counts the damaged inputs that the readers still took in.
    std::printf("cat_fuzz: %lld damaged XLIFF and PO files read in %.1f s (%lld still readable), no crash, no hang\n", done,
                clock.elapsed() / 1000.0, accepted);
    return 0;
}
