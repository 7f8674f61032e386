#pragma once
// The sandbox push-messaging service served under /sandbox/push/: a device registers
// for a token (register), the backend sends messages to tokens (Send, which records
// them), and a device fetches the messages addressed to its token (messages), as a
// phone's push client would receive them. Only token digests are kept.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "server/api/PushSender.h"
#include "server/api/Request.h"
#include "server/sandbox/PushStore.h"
#include "server/store/Expected.h"

namespace server::sandbox {

class PushSandbox : public PushSender {
public:
    static constexpr std::string_view kPrefix = "/sandbox/push/";
    static constexpr std::size_t kMaxBodyBytes = 16 * 1024;
    static constexpr std::size_t kMaxMessagesPerFetch = 100;

    static Expected<std::unique_ptr<PushSandbox>> Open(const std::filesystem::path& file);

    Reply HandleHttp(std::string_view method, std::string_view target, std::string_view body);
    PushOutcome Send(const PushMessage& message) override;

    PushStore& Store() { return *store_; }
    std::function<std::int64_t()> now;  // Unix seconds; tests swap in their own

private:
    explicit PushSandbox(std::unique_ptr<PushStore> store);
    std::unique_ptr<PushStore> store_;
};

}  // namespace server::sandbox
