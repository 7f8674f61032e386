// qilaa-server sandbox push list: the messages the backend sent through the sandbox push
// service, oldest first. The addressee is shown by the start of its token's digest, the
// only form of a token the service keeps.
#include <filesystem>
#include <ostream>

#include "server/api/PlayerCaller.h"
#include "server/sandbox/PushStore.h"
#include "server/sandbox/SandboxCommand.h"

namespace server::sandbox {
namespace {

constexpr std::size_t kListLimit = 1000000;

}  // namespace

int ListPushMessages(const std::string& dataDir, std::ostream& out, std::ostream& err) {
    const auto file = std::filesystem::path(dataDir) / "push.db";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return 0;  // nothing was ever sent
    auto store = PushStore::Open(file);
    if (!store) {
        err << "qilaa-server: cannot open the sandbox push database: " << store.Error() << "\n";
        return 1;
    }
    auto list = (*store)->AllMessages(kListLimit);
    if (!list) {
        err << "qilaa-server: " << list.Error() << "\n";
        return 1;
    }
    for (const auto& m : *list) {
        out << m.id << "\t" << IsoUtc(m.sentAt) << "\tto " << m.tokenHash.substr(0, 12) << "\t" << m.type << "\t"
            << m.title << "\t" << m.body << "\t" << m.dataJson << "\n";
    }
    return 0;
}

}  // namespace server::sandbox
