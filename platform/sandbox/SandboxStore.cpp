#include "platform/sandbox/SandboxStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/Json.h"
#include "platform/Log.h"

namespace platform::sandbox {

namespace {

constexpr PurchaseFailureReason kPurchaseReasons[] = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};

// "success" or the name of a failure reason.
std::optional<PurchaseOutcome> ReadOutcome(const std::string& text) {
    if (text == "success") return PurchaseOutcome{};
    for (auto r : kPurchaseReasons)
        if (text == ToString(r)) return PurchaseOutcome{false, r};
    return std::nullopt;
}

bool ReadDelay(const Json& j, const char* where, double& out, std::string& error) {
    if (!j.contains("delay")) return true;
    if (!j["delay"].is_number() || j["delay"].get<double>() < 0) {
        error = std::string(where) + ".delay must be a number of seconds, 0 or more";
        return false;
    }
    out = j["delay"].get<double>();
    return true;
}

bool ReadString(const Json& j, const char* key, std::string& out, std::string& error, const std::string& where) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = where + "." + key + " must be a string";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

std::string DefaultPriceText(double price, const std::string& currency) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %s", price, currency.c_str());
    return buf;
}

}  // namespace

std::optional<SandboxStoreSettings> SandboxStoreSettings::Parse(std::string_view text, std::string& error) {
    auto parsed = ParseJson(text, &error);
    if (!parsed) return std::nullopt;
    const Json& root = *parsed;
    if (!root.is_object()) {
        error = "store sandbox settings must be a JSON object";
        return std::nullopt;
    }
    SandboxStoreSettings s;
    if (root.contains("initialize")) {
        const Json& init = root["initialize"];
        if (!init.is_object()) {
            error = "initialize must be an object";
            return std::nullopt;
        }
        std::string result = "success";
        if (!ReadString(init, "result", result, error, "initialize")) return std::nullopt;
        if (result == "success") {
            s.init = InitMode::Succeed;
        } else if (result == "never") {
            s.init = InitMode::Never;
        } else {
            bool known = false;
            for (auto r : {InitializationFailureReason::PurchasingUnavailable,
                           InitializationFailureReason::NoProductsAvailable, InitializationFailureReason::AppNotKnown})
                if (result == ToString(r)) {
                    s.init = InitMode::Fail;
                    s.initFailure = r;
                    known = true;
                }
            if (!known) {
                error = "initialize.result '" + result +
                        "' is none of success, never, PurchasingUnavailable, NoProductsAvailable, AppNotKnown";
                return std::nullopt;
            }
        }
        if (!ReadDelay(init, "initialize", s.initDelay, error)) return std::nullopt;
    }
    if (root.contains("purchase")) {
        const Json& purchase = root["purchase"];
        if (!purchase.is_object()) {
            error = "purchase must be an object";
            return std::nullopt;
        }
        std::string result = "success";
        if (!ReadString(purchase, "result", result, error, "purchase")) return std::nullopt;
        auto outcome = ReadOutcome(result);
        if (!outcome) {
            error = "purchase.result '" + result + "' is neither success nor a purchase failure reason";
            return std::nullopt;
        }
        s.purchase = *outcome;
        if (!ReadDelay(purchase, "purchase", s.purchaseDelay, error)) return std::nullopt;
    }
    if (root.contains("products")) {
        const Json& products = root["products"];
        if (!products.is_array()) {
            error = "products must be a list";
            return std::nullopt;
        }
        s.listedProductsOnly = true;
        for (std::size_t i = 0; i < products.size(); ++i) {
            const Json& pj = products[i];
            const std::string where = "products[" + std::to_string(i) + "]";
            if (!pj.is_object() || !pj.contains("id") || !pj["id"].is_string() || pj["id"].get<std::string>().empty()) {
                error = where + " needs a non-empty string id";
                return std::nullopt;
            }
            SandboxProduct p;
            p.id = pj["id"].get<std::string>();
            if (pj.contains("price")) {
                if (!pj["price"].is_number()) {
                    error = where + ".price must be a number";
                    return std::nullopt;
                }
                p.price = pj["price"].get<double>();
            }
            if (!ReadString(pj, "currency", p.currency, error, where) ||
                !ReadString(pj, "priceText", p.priceText, error, where) ||
                !ReadString(pj, "title", p.title, error, where) ||
                !ReadString(pj, "description", p.description, error, where))
                return std::nullopt;
            if (pj.contains("available")) {
                if (!pj["available"].is_boolean()) {
                    error = where + ".available must be true or false";
                    return std::nullopt;
                }
                p.available = pj["available"].get<bool>();
            }
            if (pj.contains("purchase")) {
                std::string result;
                if (!ReadString(pj, "purchase", result, error, where)) return std::nullopt;
                p.outcome = ReadOutcome(result);
                if (!p.outcome) {
                    error = where + ".purchase '" + result + "' is neither success nor a purchase failure reason";
                    return std::nullopt;
                }
            }
            if (pj.contains("delay")) {
                double d = 0;
                if (!ReadDelay(pj, where.c_str(), d, error)) return std::nullopt;
                p.delay = d;
            }
            s.products.push_back(std::move(p));
        }
    }
    return s;
}

std::optional<SandboxStoreSettings> SandboxStoreSettings::Load(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read store sandbox settings " + path.string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto s = Parse(text.str(), error);
    if (!s) error = path.string() + ": " + error;
    return s;
}

// ---- the running store

struct SandboxStore::State {
    SandboxStoreSettings settings;
    ConfirmHook hook;
    std::weak_ptr<StoreListener> listener;
    bool initializeCalled = false;
    std::vector<StoreProduct> products;  // what the controller lists

    struct Due {
        double at;
        uint64_t seq;
        std::function<void()> run;
    };
    std::vector<Due> queue;
    double now = 0;
    uint64_t nextSeq = 0;

    bool purchaseInFlight = false;
    std::vector<std::string> awaitingConfirmation;  // answered Pending by the listener

    void After(double delay, std::function<void()> run) { queue.push_back({now + delay, nextSeq++, std::move(run)}); }

    const SandboxProduct* Configured(std::string_view id) const {
        for (auto& p : settings.products)
            if (p.id == id) return &p;
        return nullptr;
    }
};

class SandboxStore::Controller : public StoreController {
public:
    explicit Controller(std::shared_ptr<State> state) : state_(std::move(state)) {}

    const std::vector<StoreProduct>& Products() const override { return state_->products; }

    void InitiatePurchase(const StoreProduct& product) override {
        const std::shared_ptr<State>& s = state_;
        // Copy: the caller's reference may not outlive the queued answer.
        StoreProduct p = product;
        std::weak_ptr<State> weak = s;
        const bool awaiting = std::find(s->awaitingConfirmation.begin(), s->awaitingConfirmation.end(),
                                        p.definition.id) != s->awaitingConfirmation.end();
        if (s->purchaseInFlight || awaiting) {
            Log::Info("store sandbox: purchase of '{}' refused, another one is pending", p.definition.id);
            s->After(0, [weak, p] { Fail(weak, p, PurchaseFailureReason::ExistingPurchasePending); });
            return;
        }
        const StoreProduct* listed = WithID(p.definition.id);
        if (listed == nullptr || !listed->availableToPurchase) {
            s->After(0, [weak, p] { Fail(weak, p, PurchaseFailureReason::ProductUnavailable); });
            return;
        }
        s->purchaseInFlight = true;
        Log::Info("store sandbox: purchase of '{}' started", p.definition.id);
        if (!s->hook) {
            s->After(0, [weak, p] { Decide(weak, p, PurchaseDecision::Approve); });
            return;
        }
        // The hook is asked on the next frame, outside the buyer's call.
        s->After(0, [weak, p] {
            auto st = weak.lock();
            if (!st || !st->hook) return Decide(weak, p, PurchaseDecision::Approve);
            auto answered = std::make_shared<bool>(false);
            st->hook(p, [weak, p, answered](PurchaseDecision d) {
                if (*answered) return;
                *answered = true;
                Decide(weak, p, d);
            });
        });
    }

    void ConfirmPendingPurchase(const StoreProduct& product) override {
        std::erase(state_->awaitingConfirmation, product.definition.id);
    }

private:
    // The player's decision is in; the outcome arrives after the configured delay.
    static void Decide(const std::weak_ptr<State>& weak, const StoreProduct& p, PurchaseDecision decision) {
        auto s = weak.lock();
        if (!s) return;
        PurchaseOutcome outcome = s->settings.purchase;
        double delay = s->settings.purchaseDelay;
        if (const SandboxProduct* c = s->Configured(p.definition.id)) {
            if (c->outcome) outcome = *c->outcome;
            if (c->delay) delay = *c->delay;
        }
        if (decision == PurchaseDecision::Decline) outcome = {false, PurchaseFailureReason::PaymentDeclined};
        if (decision == PurchaseDecision::Cancel) outcome = {false, PurchaseFailureReason::UserCancelled};
        s->After(delay, [weak, p, outcome] {
            auto st = weak.lock();
            if (!st) return;
            st->purchaseInFlight = false;
            if (!outcome.succeeds) return Fail(weak, p, outcome.failure);
            auto listener = st->listener.lock();
            if (!listener) return;
            Log::Info("store sandbox: purchase of '{}' succeeded", p.definition.id);
            if (listener->ProcessPurchase(p) == PurchaseProcessingResult::Pending)
                st->awaitingConfirmation.push_back(p.definition.id);
        });
    }

    static void Fail(const std::weak_ptr<State>& weak, const StoreProduct& p, PurchaseFailureReason reason) {
        auto s = weak.lock();
        if (!s) return;
        Log::Info("store sandbox: purchase of '{}' failed: {}", p.definition.id, ToString(reason));
        if (auto listener = s->listener.lock()) listener->OnPurchaseFailed(p, reason);
    }

    // The controller keeps the store's state alive as long as its holder needs it.
    std::shared_ptr<State> state_;
};

SandboxStore::SandboxStore(SandboxStoreSettings settings) : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
}

SandboxStore::~SandboxStore() = default;

void SandboxStore::Initialize(std::weak_ptr<StoreListener> listener, PurchaseConfiguration configuration) {
    if (state_->initializeCalled) {
        Log::Warning("store sandbox: the store was already initialised; the second request is ignored");
        return;
    }
    state_->initializeCalled = true;
    state_->listener = std::move(listener);
    const SandboxStoreSettings& s = state_->settings;
    if (s.init == SandboxStoreSettings::InitMode::Never) {
        Log::Info("store sandbox: initialisation will never answer");
        return;
    }
    std::weak_ptr<State> weak = state_;
    if (s.init == SandboxStoreSettings::InitMode::Fail) {
        const auto reason = s.initFailure;
        state_->After(s.initDelay, [weak, reason] {
            auto st = weak.lock();
            if (!st) return;
            if (auto l = st->listener.lock()) l->OnInitializeFailed(reason);
        });
        return;
    }
    std::vector<StoreProduct> products;
    for (const ProductDefinition& d : configuration.Products()) {
        const SandboxProduct* c = state_->Configured(d.id);
        if (c == nullptr && s.listedProductsOnly) continue;
        SandboxProduct defaults;
        defaults.id = d.id;
        const SandboxProduct& src = c != nullptr ? *c : defaults;
        StoreProduct p;
        p.definition = d;
        p.availableToPurchase = src.available;
        p.metadata.localizedPrice = src.price;
        p.metadata.isoCurrencyCode = src.currency;
        p.metadata.localizedPriceString = src.priceText.empty() ? DefaultPriceText(src.price, src.currency) : src.priceText;
        p.metadata.localizedTitle = src.title.empty() ? src.id : src.title;
        p.metadata.localizedDescription = src.description;
        products.push_back(std::move(p));
    }
    // A real store refuses to start when none of the requested products exists.
    if (products.empty()) {
        state_->After(s.initDelay, [weak] {
            auto st = weak.lock();
            if (!st) return;
            if (auto l = st->listener.lock()) l->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
        });
        return;
    }
    state_->After(s.initDelay, [weak, products = std::move(products)]() mutable {
        auto st = weak.lock();
        if (!st) return;
        st->products = std::move(products);
        if (auto l = st->listener.lock())
            l->OnInitialized(std::make_shared<Controller>(st), std::make_shared<StoreExtensions>());
    });
}

void SandboxStore::Update(double dt) {
    State& s = *state_;
    if (dt > 0) s.now += dt;
    const uint64_t before = s.nextSeq;
    std::vector<State::Due> due;
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->seq < before && it->at <= s.now) {
            due.push_back(std::move(*it));
            it = s.queue.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    auto keep = state_;  // an answer may replace the current store
    for (auto& d : due) d.run();
}

void SandboxStore::SetConfirmHook(ConfirmHook hook) { state_->hook = std::move(hook); }

bool SandboxStore::IsPurchaseInFlight() const { return state_->purchaseInFlight; }

const SandboxStoreSettings& SandboxStore::Settings() const { return state_->settings; }

bool SandboxStore::UseSettingsFile(const std::filesystem::path& path, std::string& error) {
    auto settings = SandboxStoreSettings::Load(path, error);
    if (!settings) return false;
    InAppStore::SetCurrent(std::make_shared<SandboxStore>(std::move(*settings)));
    Log::Info("store sandbox: using {}", path.string());
    return true;
}

}  // namespace platform::sandbox
