/*
 * Keeps an append-only file of edits for recovery after a crash. Each record is one line with its
 * payload length and a CRC-32 of the payload, and read stops at the first record that is torn or
 * fails its check. add queues encoded bytes under the mutex. The writer thread started in the
 * constructor waits for a first pending edit, holds a batch window, then writes and syncs outside
 * the lock and advances m_durable, which flush waits on. discard and keepOnlyOtherFields flush
 * first and then replace the whole file, and a write failure reaches the owning thread as one
 * queued failed signal.
 */
#include "RecoveryJournal.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <chrono>

namespace lng {

namespace {
// Written at the head of each new file; read returns nothing for a file that does not start with
// it. sizeof counts the terminating zero, so read skips one byte less.
constexpr char kMagic[] = "LNG-UNSAVED 1\n";

std::uint32_t crc32(const QByteArray &bytes)
{
    // Built once, on first use, as a byte-at-a-time lookup table.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as the usual CRC-32 does.
    std::uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes)
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray escape(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // Most texts hold none of these characters and go out as their UTF-8 unchanged.
    if (std::none_of(utf8.cbegin(), utf8.cend(), [](char ch) { return ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r'; }))
        return utf8; // most texts: nothing to escape
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (char ch : utf8) {
        switch (ch) {
        // Tabs are escaped so the payload still splits into five fields, and newlines and carriage
        // returns so each record stays on one line.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch; break;
        }
    }
    return out;
}

QString unescape(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A backslash followed by any other character gives that character, so an escaped
        // backslash gives one backslash; a lone backslash at the end is kept as it is.
        if (bytes[i] == '\\' && i + 1 < bytes.size()) {
            const char next = bytes[++i];
            out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += bytes[i];
        }
    }
    return QString::fromUtf8(out);
}
} // namespace

QByteArray RecoveryJournal::encode(const JournalRecord &r)
{
    // number, field, time, base (N for none, T and the text), text
    const QByteArray base = r.base ? escape(*r.base) : QByteArray();
    const QByteArray text = escape(r.text);
    QByteArray payload;
    payload.reserve(48 + base.size() + text.size());
    payload.append(QByteArray::number(r.number)).append('\t').append(QByteArray::number(r.field)).append('\t');
    payload.append(QByteArray::number(r.time)).append('\t').append(r.base ? 'T' : 'N').append(base).append('\t').append(text);
    QByteArray record;
    record.reserve(payload.size() + 24);
    // E.g. a 20-byte payload gives "R\t20\t", then eight zero-padded hex digits, a tab, the
    // payload and a newline.
    record.append("R\t").append(QByteArray::number(payload.size())).append('\t');
    record.append(QByteArray::number(crc32(payload), 16).rightJustified(8, '0')).append('\t').append(payload).append('\n');
    return record;
}

std::vector<JournalRecord> RecoveryJournal::read(const QString &path)
{
    std::vector<JournalRecord> records;
    QFile file(path);
    // A missing or unreadable file gives no records.
    if (!file.open(QIODevice::ReadOnly))
        return records;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(kMagic))
        return records;
    const QByteArrayView all(bytes);
    qsizetype at = static_cast<qsizetype>(sizeof kMagic - 1);
    while (at < all.size()) {
        // R \t length \t crc \t payload \n
        const qsizetype lengthEnd = all.indexOf('\t', at + 2);
        const qsizetype crcEnd = lengthEnd < 0 ? -1 : all.indexOf('\t', lengthEnd + 1);
        if (!all.sliced(at).startsWith("R\t") || crcEnd < 0)
            break;
        bool ok = false;
        const qsizetype length = all.sliced(at + 2, lengthEnd - at - 2).toLongLong(&ok);
        const std::uint32_t crc = all.sliced(lengthEnd + 1, crcEnd - lengthEnd - 1).toUInt(nullptr, 16);
        // The byte right after the payload must exist and be the newline; a file cut inside the
        // payload or before its newline stops here.
        if (!ok || length < 0 || crcEnd + 1 + length >= all.size() || all[crcEnd + 1 + length] != '\n')
            break; // torn
        const QByteArray payload = all.sliced(crcEnd + 1, length).toByteArray();
        if (crc32(payload) != crc)
            break; // damaged
        const QList<QByteArray> parts = payload.split('\t');
        // Escaping leaves no tabs inside fields, so any other count means the payload is
        // malformed.
        if (parts.size() != 5)
            break;
        JournalRecord record;
        record.number = parts[0].toLongLong();
        record.field = parts[1].toInt();
        record.time = parts[2].toLongLong();
        // Any first character other than 'T' leaves the base as nullopt.
        if (parts[3].startsWith('T'))
            record.base = unescape(parts[3].mid(1));
        record.text = unescape(parts[4]);
        records.push_back(std::move(record));
        // The next record starts just past this record's newline.
        at = crcEnd + 1 + length + 1;
    }
    return records;
}

RecoveryJournal::RecoveryJournal(QString path, std::unique_ptr<JournalFile> file)
    : m_path(std::move(path))
    , m_file(std::move(file))
    , m_thread([this] { run(); })
{
}

RecoveryJournal::~RecoveryJournal()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the writer's wait predicate cannot miss it.
        m_stop = true;
    }
    m_wake.notify_all();
    // The writer ends only once nothing is pending, so edits still queued are written before the
    // join returns.
    m_thread.join();
    // Closed after the join, so no write can follow.
    m_file->close();
}

void RecoveryJournal::add(const JournalRecord &record)
{
    const QByteArray bytes = encode(record);
    bool first = false;
    {
        std::lock_guard lock(m_mutex);
        // The first edit of a batch starts the batch's window.
        first = m_pending.isEmpty();
        if (first)
            m_firstPending = std::chrono::steady_clock::now();
        m_pending += bytes;
        // Counts records, not bytes; flush waits until m_durable reaches this count.
        ++m_queued;
    }
    // Only the first edit of a batch wakes the writer; it waits out the batch's window by itself.
    if (first)
        m_wake.notify_one();
}

void RecoveryJournal::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_pending.isEmpty(); });
        // With edits pending, stopping still goes through one more write; the window wait below
        // ends at once because m_stop is set.
        if (m_pending.isEmpty() && m_stop)
            return;
        if (!m_open) {
            // A new file costs syncs of its own (the file and its folder): they come first,
            // so that the batch still reaches the disk within the second. A failure is said
            // when the batch is written.
            lock.unlock();
            QString ignored;
            openFile(&ignored);
            lock.lock();
        }
        // Edits that follow within the window share one write and one sync. The window leaves
        // room for the sync, as long as the last one took, so that the first edit of a batch is
        // on the disk within a second, and continuous typing needs one sync a second.
        const auto window = std::chrono::milliseconds(FlushMilliseconds) - m_lastSync - std::chrono::milliseconds(5);
        const auto deadline = m_firstPending + std::max<std::chrono::steady_clock::duration>(window, std::chrono::milliseconds(100));
        // Ends early on stop or on flush; edits that arrive meanwhile join m_pending.
        m_wake.wait_until(lock, deadline, [this] { return m_stop || m_flushNow; });
        m_flushNow = false;
        // The batch and its record count are taken together under the lock; later edits go to the
        // next batch.
        const QByteArray bytes = std::exchange(m_pending, {});
        const std::uint64_t queued = m_queued;
        lock.unlock();
        QString error;
        const auto started = std::chrono::steady_clock::now();
        const bool ok = writeOut(bytes, &error);
        lock.lock();
        // The time measured is capped at 500 ms.
        m_lastSync = std::min<std::chrono::steady_clock::duration>(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
        if (ok) {
            ++m_syncs;
            // Uses the count taken with the batch, not m_queued, which may have grown during the
            // write.
            m_durable = queued;
        } else {
            m_durable = queued; // nothing waits for what cannot be written
        }
        // Wakes every flush that waits on m_durable.
        m_written.notify_all();
        if (!ok) {
            lock.unlock();
            reportFailure(error);
            lock.lock();
        }
    }
}

bool RecoveryJournal::openFile(QString *error)
{
    if (m_open)
        return true;
    bool created = false;
    if (!m_file->open(m_path, &created, error))
        return false;
    // Only a new file gets the header, synced together with its folder so the new directory entry
    // lasts too. On any failure m_open stays false.
    if (created && (!m_file->append(kMagic, error) || !m_file->sync(error)
                    || !m_file->syncFolder(QFileInfo(m_path).absolutePath(), error)))
        return false;
    m_open = true;
    return true;
}

bool RecoveryJournal::writeOut(const QByteArray &bytes, QString *error)
{
    if (!openFile(error))
        return false;
    if (!m_file->append(bytes, error) || !m_file->sync(error))
        return false;
    // Success clears the flag, so a later failure is reported again.
    m_failed = false;
    return true;
}

void RecoveryJournal::reportFailure(const QString &cause)
{
    // Said once, on the thread that owns this object.
    QMetaObject::invokeMethod(this, [this, cause] {
        if (m_failed)
            return;
        m_failed = true;
        emit failed(cause);
    }, Qt::QueuedConnection);
}

void RecoveryJournal::flush()
{
    std::unique_lock lock(m_mutex);
    // Waits only for records queued so far; edits added later are not waited for.
    const std::uint64_t target = m_queued;
    // Cuts the writer's batch window short.
    m_flushNow = true;
    m_wake.notify_all();
    // Returns once the batch holding the target is written or has failed, since m_durable advances
    // either way; with nothing pending it returns at once.
    m_written.wait(lock, [&] { return m_durable >= target; });
}

void RecoveryJournal::discard()
{
    // Flushing first keeps a pending batch from landing after the rewrite.
    flush();
    // Held-back records survive a discard.
    rewrite(m_heldBack);
}

void RecoveryJournal::keepOnlyOtherFields(const std::set<int> &fields)
{
    flush();
    std::vector<JournalRecord> kept;
    for (JournalRecord &record : read(m_path)) {
        // Compares whole records, every field included.
        const bool heldBack = std::find(m_heldBack.begin(), m_heldBack.end(), record) != m_heldBack.end();
        if (heldBack || !fields.count(record.field))
            kept.push_back(std::move(record));
    }
    rewrite(kept);
}

void RecoveryJournal::rewrite(const std::vector<JournalRecord> &records)
{
    std::lock_guard lock(m_mutex);
    // The file is closed under the lock; the writer's next batch opens it again and, when the file
    // was removed, makes it anew with its header.
    m_file->close();
    m_open = false;
    if (records.empty()) {
        QFile::remove(m_path);
        return;
    }
    // When opening fails the old file stays as it was.
    QSaveFile out(m_path); // the rewrite replaces the file in one step
    if (out.open(QIODevice::WriteOnly)) {
        out.write(kMagic);
        for (const JournalRecord &record : records)
            out.write(encode(record));
        out.commit();
    }
}

int RecoveryJournal::syncs() const
{
    std::lock_guard lock(m_mutex);
    return m_syncs;
}

} // namespace lng
