/*
 * Reads a PO file with the gettext PO library in a forked child, so a crash, hang or fatal error
 * inside the library ends only the child. readPoBytes makes a pipe and forks. The child, in
 * readInChild, writes either 'E' and the first problem, or 'R', the header's Language and
 * Content-Type, and per message five length-prefixed strings and a flag byte. The parent collects
 * the pipe until a deadline, kills the child on timeout, and checks its exit status. It then
 * parses the bytes with Reader into PoFileBytes, leaving every field as raw bytes for the caller
 * to decode.
 */
#include "PoLibrary.h"

#include "core/TextRules.h"

#include <QFile>

#include <gettext-po.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lng {

namespace {

// --- In the child: the library, and what it read written to the pipe ------------------------

// The first problem the library reports, with its line. A fatal one must not return to the
// library: it jumps back to where the reading started.
struct Problems {
    std::string first;
    bool fatal = false;
    std::jmp_buf escape;
};
// The library's handlers get no user pointer, so this points them at the child's Problems.
Problems *t_problems = nullptr;

void poError(int severity, po_message_t, const char *, size_t lineno, size_t, int, const char *text)
{
    // Warnings are ignored. Any error, fatal or not, is recorded, and readInChild then reports it
    // in place of the messages.
    if (severity == PO_SEVERITY_WARNING || !t_problems)
        return;
    if (t_problems->first.empty()) {
        std::string cause = text ? text : "";
        while (!cause.empty() && (cause.back() == '\n' || cause.back() == ' '))
            cause.pop_back();
        if (cause.size() > 200)
            cause.resize(200);
        t_problems->first = lineno != static_cast<size_t>(-1) ? "line " + std::to_string(lineno) + ": " + cause : cause;
    }
    if (severity == PO_SEVERITY_FATAL_ERROR) {
        t_problems->fatal = true;
        // Jumps back to the setjmp in readInChild, so the library never continues after a fatal
        // error.
        std::longjmp(t_problems->escape, 1);
    }
}

// Reports that involve two messages keep only the first message's position and text.
void poError2(int severity, po_message_t m1, const char *f1, size_t l1, size_t c1, int mp1, const char *t1, po_message_t, const char *,
              size_t, size_t, int, const char *)
{
    poError(severity, m1, f1, l1, c1, mp1, t1);
}

void put(std::string &out, const char *text)
{
    // A 4-byte length in the machine's byte order, then the bytes. A null text writes length 0,
    // just like an empty one, which is why the context's presence travels in the flag byte.
    const std::uint32_t size = text ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
    out.append(reinterpret_cast<const char *>(&size), sizeof size);
    if (size)
        out.append(text, size);
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Partial writes are continued and EINTR is retried. Any other failure, or a write of zero
        // bytes, gives up.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the file and writes to `fd`: a status byte ('E' and the problem, or 'R' and the
// header's fields and the messages).
[[noreturn]] void readInChild(const char *path, int fd)
{
    static const po_xerror_handler handler {poError, poError2};
    // Static, so the handler's pointer stays valid while the library runs.
    static Problems problems;
    t_problems = &problems;
    po_file_t file = nullptr;
    // setjmp returns 0 the first time. After a fatal error's longjmp it returns 1, and
    // po_file_read is not called again.
    if (setjmp(problems.escape) == 0)
        file = po_file_read(path, &handler);
    std::string out;
    if (problems.fatal || !problems.first.empty() || !file) {
        out += 'E';
        put(out, problems.first.empty() ? "the file cannot be read" : problems.first.c_str());
        // _exit ends the child without running cleanup it inherited from the parent. The exit code
        // is 1 when the pipe write failed.
        _exit(writeAll(fd, out) ? 0 : 1);
    }
    out += 'R';
    const char *header = po_file_domain_header(file, nullptr);
    char *language = header ? po_header_field(header, "Language") : nullptr;
    char *contentType = header ? po_header_field(header, "Content-Type") : nullptr;
    put(out, language);
    put(out, contentType);
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    while (po_message_t message = po_next_message(it)) {
        const po_filepos_t position = po_message_filepos(message, 0);
        const char *context = po_message_msgctxt(message);
        put(out, context);
        put(out, po_message_msgid(message));
        put(out, po_message_msgstr(message));
        put(out, po_message_extracted_comments(message));
        put(out, position ? po_filepos_file(position) : nullptr);
        // Flag bits: 1 has a context, 2 fuzzy, 4 obsolete, 8 has a plural form.
        out += static_cast<char>((context ? 1 : 0) | (po_message_is_fuzzy(message) ? 2 : 0) | (po_message_is_obsolete(message) ? 4 : 0)
                                 | (po_message_msgid_plural(message) ? 8 : 0));
    }
    _exit(writeAll(fd, out) ? 0 : 1);
}

// --- In the parent -------------------------------------------------------------------------

struct Reader {
    const QByteArray &bytes;
    qsizetype at = 0;
    bool ok = true;

    QByteArray take()
    {
        std::uint32_t size = 0;
        if (at + static_cast<qsizetype>(sizeof size) > bytes.size())
            return ok = false, QByteArray();
        std::memcpy(&size, bytes.constData() + at, sizeof size);
        at += sizeof size;
        // Compared in 64 bits, so a huge length prefix cannot wrap past the end of the data.
        if (size > static_cast<std::uint64_t>(bytes.size() - at))
            return ok = false, QByteArray();
        const QByteArray text = bytes.mid(at, size);
        at += size;
        return text;
    }
    char flag()
    {
        if (at >= bytes.size())
            return ok = false, 0;
        return bytes[at++];
    }
};

bool fail(QString *error, const QString &cause)
{
    if (error)
        *error = cause;
    return false;
}

} // namespace

bool readPoBytes(const QString &path, PoFileBytes *po, QString *error, int seconds)
{
    *po = {};
    const QByteArray name = QFile::encodeName(path);
    int fds[2];
    if (::pipe(fds) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t child = ::fork();
    if (child < 0) {
        const int cause = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return fail(error, QString::fromLocal8Bit(std::strerror(cause)));
    }
    // readInChild never returns, so the child never reaches the parent's code below.
    if (child == 0) {
        ::close(fds[0]);
        readInChild(name.constData(), fds[1]);
    }
    ::close(fds[1]);
    QByteArray bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool timedOut = false;
    for (;;) {
        // The time left is recomputed on each pass, so poll never waits past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd wait {fds[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue; // the deadline is checked above
        char buffer[65536];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes is end of file, meaning the child has finished writing.
        if (n <= 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return fail(error, QStringLiteral("the PO library gave up on the file after %1 s").arg(seconds));
    // A crash, a nonzero exit, or an empty answer all count as a damaged file.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.isEmpty())
        return fail(error, QStringLiteral("the file is damaged: the PO library stopped on it (msgfmt -c shows where)"));
    Reader in {bytes};
    if (in.flag() == 'E')
        return fail(error, shownText(QString::fromUtf8(in.take()), 200));
    po->language = in.take();
    po->contentType = in.take();
    // Messages are read until the bytes run out. A message cut short is not added, and it sets ok
    // to false.
    while (in.ok && in.at < bytes.size()) {
        PoMessageBytes message;
        message.context = in.take();
        message.msgid = in.take();
        message.msgstr = in.take();
        message.comments = in.take();
        message.reference = in.take();
        const char flags = in.flag();
        message.hasContext = flags & 1;
        message.fuzzy = flags & 2;
        message.obsolete = flags & 4;
        message.plural = flags & 8;
        if (in.ok)
            po->messages.push_back(std::move(message));
    }
    if (!in.ok)
        return fail(error, QStringLiteral("the PO library's answer was cut short"));
    return true;
}

} // namespace lng
