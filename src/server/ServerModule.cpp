// The entry point of the server module: what the database factory loads when a server is named.
#include "ServerStore.h"
#include "db/ServerBackend.h"

namespace lng {
namespace {

std::unique_ptr<MessageStore> openServer(const QString &connection, const ServerBackend::PasswordPrompt &askPassword, QString *error)
{
    auto store = std::make_unique<ServerStore>();
    if (!store->open(connection, error, askPassword))
        return nullptr;
    return store;
}

const ServerBackend kBackend {openServer, ServerStore::create, describeServer};

} // namespace
} // namespace lng

extern "C" __attribute__((visibility("default"))) const lng::ServerBackend *lngServerBackend()
{
    return &lng::kBackend;
}
