/*
 * Keeps a source listing's index current for the source pane. reload checks the file, then builds
 * a SourceIndex on a background thread, which hands its result back under a lock and through a
 * queued call to takeResult; takeResult sets the state that note and usesOf read. Once the listing
 * has been read, a file or folder change restarts a 300 ms single-shot timer, so a burst of writes
 * leads to one reload. usesOf turns the index's lines for the active row's message into uses whose
 * calls are resolved against the table.
 */
#include "SourceUsage.h"

#include "SourceScan.h"
#include "core/TableLayout.h"
#include "grid/Sheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace lng {

SourceUsage::SourceUsage(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    // Without an event loop (the command line, tests) there is nothing to tell of changes.
    if (QCoreApplication::instance())
        m_watcher = new QFileSystemWatcher(this);
    // Each change signal restarts this timer, so a file written in several steps is read once, 300
    // ms after the last signal.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &SourceUsage::reload);
    const auto changedOnDisk = [this] {
        // Before the first reload there is nothing to refresh; the listing is read when the table
        // is loaded.
        if (m_state != State::NotRead)
            m_settle.start();
    };
    if (!m_watcher)
        return;
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, changedOnDisk);
    // The folder tells when the listing appears, or is replaced by a new file of the same name.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this, changedOnDisk] {
        // Folder changes come often, so only these reload: nothing read yet, the indexed file no
        // longer current, or a missing listing that now exists.
        if (!m_index || !m_index->stillCurrent() || (m_state == State::Missing && QFileInfo(m_path).isFile()))
            changedOnDisk();
    });
}

SourceUsage::~SourceUsage()
{
    stopReading();
}

void SourceUsage::stopReading()
{
    // Cancels and joins any running read, then drops a result it may have left, so a takeResult
    // still queued from it finds nothing ready; m_cancel is cleared for the next read.
    if (m_thread.joinable()) {
        m_cancel = true;
        m_thread.join();
    }
    m_cancel = false;
    const std::lock_guard lock(m_resultLock);
    m_resultReady = false;
    m_result.reset();
}

void SourceUsage::watch()
{
    if (!m_watcher)
        return;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
    // The file is watched only while it exists; each reload adds it again when it is not on the
    // watch list, as after it was deleted and written anew.
    if (QFileInfo(m_path).isFile() && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
}

void SourceUsage::reload()
{
    stopReading();
    m_settle.stop();
    watch();
    if (!QFileInfo(m_path).isFile()) {
        m_index.reset();
        m_state = State::Missing;
        emit changed();
        return;
    }
    m_state = State::Reading;
    emit changed();
    // The thread reads m_path and m_cancel and writes only the m_result fields under m_resultLock;
    // the state fields change on the object's own thread, in takeResult.
    m_thread = std::thread([this] {
        QString error;
        std::shared_ptr<const SourceIndex> index = SourceIndex::build(m_path, &error, &m_cancel);
        // A cancelled read hands nothing over, because stopReading is waiting to join it.
        if (m_cancel)
            return;
        {
            const std::lock_guard lock(m_resultLock);
            m_result = std::move(index);
            m_resultError = std::move(error);
            m_resultReady = true;
        }
        // Queued, so takeResult runs on the object's own thread and emits changed there.
        QMetaObject::invokeMethod(this, &SourceUsage::takeResult, Qt::QueuedConnection);
    });
}

void SourceUsage::waitUntilRead()
{
    // For callers without an event loop: once the thread has joined, the result is in place, and
    // takeResult adopts it at once; the queued call then finds nothing ready.
    if (m_thread.joinable())
        m_thread.join();
    takeResult();
}

void SourceUsage::takeResult()
{
    {
        const std::lock_guard lock(m_resultLock);
        if (!m_resultReady)
            return;
        m_resultReady = false;
        m_index = std::move(m_result);
        m_error = std::move(m_resultError);
    }
    if (m_thread.joinable())
        m_thread.join(); // it has handed its result over and is ending
    // A null index means the build failed, and m_error holds its cause for note.
    m_state = m_index ? State::Ready : State::Unreadable;
    emit changed();
}

QString SourceUsage::note() const
{
    switch (m_state) {
    case State::NotRead:
        return tr("The source listing is read when the table is loaded.");
    case State::Reading:
        return tr("Reading the source listing\u2026");
    case State::Missing:
        return tr("No source listing: %1 is missing.").arg(QDir::toNativeSeparators(m_path));
    case State::Unreadable:
        return tr("Cannot read %1: %2").arg(QDir::toNativeSeparators(m_path), m_error);
    case State::Ready:
        break;
    }
    return {};
}

std::vector<SourceUsage::Use> SourceUsage::usesOf(const Sheet &table, int row)
{
    std::vector<Use> uses;
    if (m_state != State::Ready || !m_index)
        return uses;
    QString error;
    // Looks up the message number in the row's PositionColumn cell; nullopt means the listing
    // could not be read, with the cause in error.
    const std::optional<std::vector<SourceIndex::Line>> lines = m_index->linesCalling(table.CellNumber(row, PositionColumn), &error);
    if (!m_index->stillCurrent()) {
        reload(); // changed since it was read: the pane shows "Reading…" until it is read again
        return uses;
    }
    if (!lines) {
        m_error = error;
        m_state = State::Unreadable;
        return uses;
    }
    // The table's row index is built once and reused by every later call.
    if (!m_rowsKnown) {
        m_rows = CallResolver::rowIndex(table);
        m_rowsKnown = true;
    }
    CallResolver resolver(table, m_rows);
    for (const SourceIndex::Line &line : *lines) {
        // resolved starts as the line's text, and resolve rewrites it in place, answering the
        // called texts.
        Use use {line.shown, line.text, {}};
        use.texts = resolver.resolve(use.resolved);
        uses.push_back(std::move(use));
    }
    return uses;
}

} // namespace lng
