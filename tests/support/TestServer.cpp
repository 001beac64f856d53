/*
 * Gives each test its own database on the PostgreSQL cluster named by LNG_TEST_PG, created on
 * construction and dropped on destruction. execute runs single statements through libpq.
 */
#include "TestServer.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace lng::test {

QString testServer()
{
    return qEnvironmentVariable("LNG_TEST_PG");
}

void execute(const QString &connection, const QString &sql)
{
    PGconn *link = PQconnectdb(connection.toUtf8().constData());
    ASSERT_EQ(PQstatus(link), CONNECTION_OK) << PQerrorMessage(link);
    PGresult *result = PQexec(link, sql.toUtf8().constData());
    EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK) << PQerrorMessage(link);
    PQclear(result);
    PQfinish(link);
}

ServerFixture::ServerFixture()
{
    static int count = 0;
    // The process id and a per-process counter keep names apart across parallel test processes and
    // across fixtures within one process.
    name = QStringLiteral("lng_%1_%2").arg(::getpid()).arg(++count);
    EXPECT_FALSE(testServer().isEmpty()) << "LNG_TEST_PG is not set: run the tests with scripts/test.sh, which starts the server";
    execute(testServer() + " dbname=postgres", "CREATE DATABASE " + name);
}

ServerFixture::~ServerFixture()
{
    // Both statements connect to the postgres database, because a database cannot be created or
    // dropped over a connection to itself. FORCE ends any connections a test left open.
    execute(testServer() + " dbname=postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

} // namespace lng::test
