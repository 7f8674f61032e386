// The request front door: raw bytes as a client sends them go through the HTTP parser
// with the listener's head checks (framing, body limit by target) and on to the Api
// (method, path, form body, rate limits, endpoints), over a real database in a
// temporary folder. Every answer must be one JSON object.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <nlohmann/json.hpp>

#include "server/Log.h"
#include "server/api/Api.h"
#include "server/http/RequestHead.h"
#include "server/model/QuestionBank.h"
#include "server/store/SqlitePlayerStateStore.h"
#include "server/store/SqliteStorage.h"

namespace {

struct Backend {
    // The Api was built on references to storage and bank, so it has to go first. The folder holds
    // the database file and is removed only after storage is gone; the error code keeps a failed
    // removal from throwing out of the destructor.
    ~Backend() {
        api.reset();
        storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<server::SqliteStorage> storage;
    server::QuestionBank bank;
    std::unique_ptr<server::Api> api;
};

// Built on the first call and kept until the process exits, so what one input stores is still
// there for the next. The process id in the folder name keeps parallel runs apart, and a folder
// left by an earlier process with the same id is cleared first. A failed setup aborts, so it
// cannot pass for a quiet run.
Backend& Shared() {
    static const std::unique_ptr<Backend> backend = [] {
        server::Log::SetVerbose(false);
        auto b = std::make_unique<Backend>();
        b->dir = std::filesystem::temp_directory_path() / ("qilaa-fuzz-front-door-" + std::to_string(::getpid()));
        std::filesystem::remove_all(b->dir);
        std::filesystem::create_directories(b->dir);
        auto storage = server::SqliteStorage::Open(b->dir / "qilaa.db");
        auto state = server::SqlitePlayerStateStore::Open(b->dir / "qilaa.db");
        auto bank = server::QuestionBank::Load(QILAA_QUESTION_BANK_DIR);
        if (!storage || !state || !std::holds_alternative<server::QuestionBank>(bank)) std::abort();
        b->storage = std::move(*storage);
        b->bank = std::move(std::get<server::QuestionBank>(bank));
        server::ApiConfig config;
        config.playerState = std::move(*state);
        config.catalogueFile = b->dir / "catalogue.json";
        b->api = std::make_unique<server::Api>(*b->storage, b->bank, config);
        return b;
    }();
    return *backend;
}

void ExpectJsonObject(const server::Reply& reply) {
    if (!reply.contentType.empty()) return;
    // With exceptions off, bad JSON comes back as a discarded value, which is not an object and so
    // aborts below.
    const auto json = nlohmann::json::parse(reply.body, nullptr, false);
    if (!json.is_object() || !json.contains("isError")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace http = boost::beast::http;
    auto& backend = Shared();
    server::RequestParser parser;
    // The target is unknown until the head has been read, so the parser has to start with the
    // largest limit.
    parser.body_limit(backend.api->LargestBodyLimit());
    boost::beast::error_code ec;
    const char* p = reinterpret_cast<const char*>(data);
    std::size_t left = size;
    bool checked = false;
    while (left > 0 && !parser.is_done()) {
        const std::size_t used = parser.put(boost::asio::buffer(p, left), ec);
        p += used;
        left -= used;
        // Needing more is no failure here: the error is cleared and the loop goes on with the
        // bytes left. When nothing was consumed, another pass would offer the same bytes again and
        // never end.
        if (ec == http::error::need_more) {
            ec = {};
            if (used == 0) break;
        } else if (ec) {
            return 0;  // the listener answers 400 or 413 and closes
        }
        // Runs once, on the first pass that completes the head; a refusal ends the input before
        // HandleHttp sees it.
        if (parser.is_header_done() && !checked) {
            checked = true;
            std::size_t limit = 0;
            if (auto refusal = server::CheckRequestHead(parser, *backend.api, limit)) {
                ExpectJsonObject(*refusal);
                return 0;
            }
        }
    }
    if (!parser.is_done()) return 0;  // the listener would wait for more
    const auto& req = parser.get();
    // The method and target views point into the parser's request, so the parser must outlive this
    // call.
    const auto reply = backend.api->HandleHttp(std::string_view(req.method_string().data(), req.method_string().size()),
                                               std::string_view(req.target().data(), req.target().size()), req.body(),
                                               "127.0.0.1");
    ExpectJsonObject(reply);
    return 0;
}
