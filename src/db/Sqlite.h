#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace lng::sqlite {

// Owns an open SQLite connection.
class Connection {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    Connection() = default;
    // Opens `path`; never creates a file unless the mode is Create. `error` gets SQLite's own
    // description of a failure.
    bool open(const QString &path, Mode mode, QString *error);
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db.get(); }

    bool exec(const char *sql, QString *error = nullptr);
    QString lastError() const;
    // SQLite's extended result code of the last failure.
    int lastErrorCode() const;
    // Whether the last failure means that nothing can be written now (a read-only file or
    // folder, a lock held elsewhere, a full disk, an I/O error, a damaged file), as opposed to
    // one value the database refused.
    bool lastErrorStopsWriting() const;
    // Whether the connection can only read (the file, or the folder, was read-only).
    bool isReadOnly() const;
    bool inTransaction() const;
    // How many records the last INSERT, UPDATE or DELETE touched.
    int rowsChanged() const;
    // Whether the file keeps its texts in UTF-8 (most do; some in UTF-16), asked once.
    bool storesUtf8() const;

private:
    mutable std::optional<bool> m_utf8;
    struct Closer {
        void operator()(sqlite3 *db) const;
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

// Owns a prepared statement. Values are always bound, never spliced into SQL.
class Statement {
public:
    Statement() = default;
    bool prepare(const Connection &connection, const QString &sql, QString *error);
    bool isPrepared() const { return m_stmt != nullptr; }

    void reset();
    void bindNull(int index);
    void bindInt(int index, std::int64_t value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString &text);
    // The value a column of another statement's current row holds, as it is (Null, a number or
    // a text), copied.
    void bindColumn(int index, const Statement &from, int column);

    enum class Step { Row, Done, Error };
    Step step();

    bool isNull(int column) const;
    bool isInteger(int column) const;
    // SQLite's storage class of the column's value (SQLITE_INTEGER, SQLITE_TEXT, ...).
    int type(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's UTF-8 bytes, valid until the next step; `size` gets their number.
    const char *utf8(int column, int *size) const;
    // The same, or nullptr for Null: one question less for a column that may be Null.
    const char *utf8OrNull(int column, int *size) const;
    std::optional<QString> optionalText(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt *stmt) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
    bool m_utf8Stored = false; // texts can be read as stored, without a copy
};

// Double quotes an identifier for SQL.
QString quoteIdentifier(const QString &name);

// While it lives, the connection reads the file's pages straight from a mapping rather than
// copying them one by one into its small cache: for a pass over many pages.
class MappedReads {
public:
    explicit MappedReads(const Connection &connection);
    ~MappedReads();
    MappedReads(const MappedReads &) = delete;
    MappedReads &operator=(const MappedReads &) = delete;

private:
    sqlite3 *m_handle;
};

} // namespace lng::sqlite
