#pragma once

#include <QString>

namespace lng::test {

// The private PostgreSQL cluster the test command starts (scripts/test-server.sh), as a libpq
// connection string without a database; empty when it is not running.
QString testServer();
// Runs SQL on the test cluster; fails the test on error.
void execute(const QString &connection, const QString &sql);

// A database of its own on the test cluster for each test, dropped at the end.
struct ServerFixture {
    QString name;
    ServerFixture();
    ~ServerFixture();
    QString uri() const { return testServer() + QStringLiteral(" dbname=") + name; }
};

} // namespace lng::test
