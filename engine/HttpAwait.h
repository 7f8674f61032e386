#pragma once
// Lets a frame task co_await an HTTP transfer: the task resumes with the response once
// the transfer is done (a status-0 response when there is none or it was cancelled).
#include <coroutine>
#include <utility>

#include "engine/Task.h"
#include "platform/HttpClient.h"

namespace engine {

namespace detail {
struct TransferAwaiter {
    platform::HttpTransferPtr transfer;
    static bool Settled(const platform::HttpTransfer* t) { return !t || t->Done() || t->Cancelled(); }
    bool await_ready() const { return Settled(transfer.get()); }
    bool await_suspend(std::coroutine_handle<> h) {
        return ParkUntil(h, [t = transfer] { return Settled(t.get()); });
    }
    // A copy: the awaiter (and maybe the last owner of the transfer) ends with the co_await.
    platform::HttpResponse await_resume() const {
        if (!transfer) return {0, "no transfer", {}, false};
        if (transfer->Cancelled()) return {0, "transfer cancelled", {}, false};
        return transfer->Response();
    }
};
}  // namespace detail

template <>
struct Awaitable<platform::HttpTransferPtr> {
    static detail::TransferAwaiter Make(platform::HttpTransferPtr transfer) { return {std::move(transfer)}; }
};

}  // namespace engine
