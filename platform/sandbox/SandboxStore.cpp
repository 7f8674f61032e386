/*
 * Reads store settings from JSON and plays an in-app store from them. All answers to the game
 * travel as closures in the State's queue: Initialize, the Controller and the confirm hook add
 * them through After, and Update runs those whose time has come. A purchase goes from
 * InitiatePurchase to Decide, which fixes the outcome and records a success in the ledger, then
 * after the delay to Deliver or Fail. The store and its Controller share one State, while queued
 * closures hold it weakly. Initialize must come first, since it creates the queued answer that
 * hands out the Controller.
 */
#include "platform/sandbox/SandboxStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/DeviceId.h"
#include "platform/Json.h"
#include "platform/Log.h"

namespace platform::sandbox {

namespace {

// The failure reasons a settings file may name. ReadOutcome searches this table, so a reason left
// out of it is refused as unknown.
constexpr PurchaseFailureReason kPurchaseReasons[] = {
    PurchaseFailureReason::PurchasingUnavailable, PurchaseFailureReason::ExistingPurchasePending,
    PurchaseFailureReason::ProductUnavailable,    PurchaseFailureReason::SignatureInvalid,
    PurchaseFailureReason::UserCancelled,         PurchaseFailureReason::PaymentDeclined,
    PurchaseFailureReason::DuplicateTransaction,  PurchaseFailureReason::Unknown};

// "success" or the name of a failure reason.
std::optional<PurchaseOutcome> ReadOutcome(const std::string& text) {
    if (text == "success") return PurchaseOutcome{};
    // Names are compared with ToString, so the spelling in settings files follows that function
    // exactly, including case.
    for (auto r : kPurchaseReasons)
        if (text == ToString(r)) return PurchaseOutcome{false, r};
    return std::nullopt;
}

// An absent key returns true and leaves out as it was, so the caller's default stands. False means
// error has been filled in and parsing should stop.
bool ReadDelay(const Json& j, const char* where, double& out, std::string& error) {
    if (!j.contains("delay")) return true;
    // Zero is allowed and means the next Update. A negative delay is refused because After would
    // place the answer in the past, ahead of answers queued earlier.
    if (!j["delay"].is_number() || j["delay"].get<double>() < 0) {
        error = std::string(where) + ".delay must be a number of seconds, 0 or more";
        return false;
    }
    out = j["delay"].get<double>();
    return true;
}

// Follows the same contract as ReadDelay: an absent key keeps the caller's value. The where text
// builds the path in the message, for example "products[2].title must be a string".
bool ReadString(const Json& j, const char* key, std::string& out, std::string& error, const std::string& where) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) {
        error = where + "." + key + " must be a string";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

// A price of 4.5 with currency EUR becomes "4.50 EUR". Text beyond 63 characters is cut off by
// snprintf, which keeps the buffer terminated.
std::string DefaultPriceText(double price, const std::string& currency) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %s", price, currency.c_str());
    return buf;
}

}  // namespace

namespace {

// Starts from default settings and overrides only what the text mentions, stopping at the first
// problem. Each return of nullopt leaves the reason in error. Keys it does not look for are
// ignored.
std::optional<SandboxStoreSettings> ParseSettings(std::string_view text, std::string& error) {
    using InitMode = SandboxStoreSettings::InitMode;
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
        // An initialize object without a result still succeeds, so a file can change the delay
        // alone.
        std::string result = "success";
        if (!ReadString(init, "result", result, error, "initialize")) return std::nullopt;
        if (result == "success") {
            s.init = InitMode::Succeed;
        } else if (result == "never") {
            s.init = InitMode::Never;
        } else {
            // Only these three reasons can be asked for here; the message below spells out the
            // same names and has to be kept in step with the list.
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
        // This is the store-wide outcome; Decide uses it for products that set none of their own.
        s.purchase = *outcome;
        if (!ReadDelay(purchase, "purchase", s.purchaseDelay, error)) return std::nullopt;
    }
    if (root.contains("products")) {
        const Json& products = root["products"];
        if (!products.is_array()) {
            error = "products must be a list";
            return std::nullopt;
        }
        // The presence of the list counts, not its length. With "products": [] nothing is listed,
        // and Initialize ends in NoProductsAvailable.
        s.listedProductsOnly = true;
        for (std::size_t i = 0; i < products.size(); ++i) {
            const Json& pj = products[i];
            // Positions count from zero, so a mistake in the second entry is reported under
            // "products[1]".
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
                // The outcome stays unset when the entry has no purchase key, which is how Decide
                // tells "use the store's outcome" from an explicit success.
                p.outcome = ReadOutcome(result);
                if (!p.outcome) {
                    error = where + ".purchase '" + result + "' is neither success nor a purchase failure reason";
                    return std::nullopt;
                }
            }
            if (pj.contains("delay")) {
                // The value is read into a local first so that p.delay is set only when the key
                // exists. An explicit 0 then overrides a store-wide delay of 1.0 instead of
                // looking like no value.
                double d = 0;
                if (!ReadDelay(pj, where.c_str(), d, error)) return std::nullopt;
                p.delay = d;
            }
            s.products.push_back(std::move(p));
        }
    }
    return s;
}

}  // namespace

Expected<SandboxStoreSettings> SandboxStoreSettings::Parse(std::string_view text) {
    std::string error;
    auto s = ParseSettings(text, error);
    if (!s) return Error{error};
    // The move takes the product list out of the optional instead of copying it.
    return std::move(*s);
}

// Reads the whole file and leaves the checking to Parse, putting the path in front of its message
// so the log shows which file is at fault.
Expected<SandboxStoreSettings> SandboxStoreSettings::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot read store sandbox settings " + path.string()};
    std::ostringstream text;
    text << in.rdbuf();
    auto s = Parse(text.str());
    if (!s) return Error{path.string() + ": " + s.error().message};
    return s;
}

// ---- the running store

struct SandboxStore::State {
    SandboxStoreSettings settings;
    ConfirmHook hook;
    // Held weakly, so the store does not keep the game's listener alive; answers that find it gone
    // are dropped.
    std::weak_ptr<StoreListener> listener;
    bool initializeCalled = false;
    std::vector<StoreProduct> products;  // what the controller lists

    // An answer waiting for its time. The at field is a point on the store's own clock, not a
    // delay, and seq is the order of queueing, which settles ties between equal times.
    struct Due {
        double at;
        uint64_t seq;
        std::function<void()> run;
    };
    // Kept in queueing order, not in order of time; Update sorts what it takes out.
    std::vector<Due> queue;
    // Seconds added up from the dt values passed to Update.
    double now = 0;
    uint64_t nextSeq = 0;

    // Set by InitiatePurchase and cleared when the outcome is delivered, so it covers both the
    // wait for a decision and the configured delay.
    bool purchaseInFlight = false;
    PurchaseLedger ledger;                 // approved, not yet acknowledged
    std::vector<StoreProduct> awaitingConfirmation;  // answered Pending by the listener

    // At now 2.0 a delay of 1.0 gives a due time of 3.0. A delay of 0 does not run anything here;
    // it waits for an Update call to pick it up.
    void After(double delay, std::function<void()> run) { queue.push_back({now + delay, nextSeq++, std::move(run)}); }

    // Returns the first entry with this ID, so a later duplicate in the settings has no effect.
    // The pointer refers into settings.products and lasts only while that list is unchanged.
    const SandboxProduct* Configured(std::string_view id) const {
        for (auto& p : settings.products)
            if (p.id == id) return &p;
        return nullptr;
    }
};

// The game's handle for buying and confirming. It owns a share of the State, so it stays usable
// after the store object is gone, but queued answers then no longer run because only the store's
// Update drains them. The static steps take a weak State so that queued closures can call them
// without a Controller.
class SandboxStore::Controller : public StoreController {
public:
    explicit Controller(std::shared_ptr<State> state) : state_(std::move(state)) {}

    const std::vector<StoreProduct>& Products() const override { return state_->products; }

    void InitiatePurchase(const StoreProduct& product) override {
        const std::shared_ptr<State>& s = state_;
        // Copy: the caller's reference may not outlive the queued answer.
        StoreProduct p = product;
        // The closures are stored in the State's own queue, so a shared pointer in them would form
        // a cycle and the State would never be freed.
        std::weak_ptr<State> weak = s;
        // A purchase the listener answered with Pending blocks only its own product until it is
        // confirmed, while purchaseInFlight blocks every product.
        const bool awaiting = std::any_of(s->awaitingConfirmation.begin(), s->awaitingConfirmation.end(),
                                          [&](auto& a) { return a.definition.id == p.definition.id; });
        if (s->purchaseInFlight || awaiting) {
            Log::Info("store sandbox: purchase of '{}' refused, another one is pending", p.definition.id);
            s->After(0, [weak, p] { Fail(weak, p, PurchaseFailureReason::ExistingPurchasePending); });
            return;
        }
        // Availability is read from the product found by ID, not from the copy the caller passed
        // in.
        const StoreProduct* listed = WithID(p.definition.id);
        if (listed == nullptr || !listed->availableToPurchase) {
            s->After(0, [weak, p] { Fail(weak, p, PurchaseFailureReason::ProductUnavailable); });
            return;
        }
        // Set before anything is queued, so a second request in the same frame is already refused.
        // It stays set until the hook has answered, so a hook must answer in the end for buying to
        // go on.
        s->purchaseInFlight = true;
        Log::Info("store sandbox: purchase of '{}' started", p.definition.id);
        if (!s->hook) {
            s->After(0, [weak, p] { Decide(weak, p, PurchaseDecision::Approve); });
            return;
        }
        // The hook is asked on the next frame, outside the buyer's call.
        s->After(0, [weak, p] {
            auto st = weak.lock();
            // The hook may have been removed since the purchase began; the purchase is then
            // approved as if there had never been one.
            if (!st || !st->hook) return Decide(weak, p, PurchaseDecision::Approve);
            // The flag is shared because std::function may be copied: every copy of the answer
            // callback then sees that one of them has been used.
            auto answered = std::make_shared<bool>(false);
            st->hook(p, [weak, p, answered](PurchaseDecision d) {
                if (*answered) return;
                *answered = true;
                Decide(weak, p, d);
            });
        });
    }

    // With a transaction ID only that purchase is confirmed. Without one, all purchases of the
    // product are, both those awaiting confirmation and those in the ledger.
    void ConfirmPendingPurchase(const StoreProduct& product) override {
        std::erase_if(state_->awaitingConfirmation, [&](auto& a) {
            return product.transactionID.empty() ? a.definition.id == product.definition.id
                                                 : a.transactionID == product.transactionID;
        });
        // Walks a copy because Acknowledge erases from the ledger's list, which would invalidate
        // the loop and the ID passed by reference.
        for (auto& a : std::vector<PendingPurchase>(state_->ledger.Pending()))
            if (a.transactionID == product.transactionID ||
                (product.transactionID.empty() && a.productID == product.definition.id))
                Acknowledge(*state_, a.transactionID);
    }

    // Hands an approved purchase to the listener; it stays in the ledger until the
    // listener acknowledges it (now, or later through ConfirmPendingPurchase).
    static void Deliver(const std::weak_ptr<State>& weak, const StoreProduct& p) {
        auto st = weak.lock();
        if (!st) return;
        // With no listener the purchase is not acknowledged, so it remains in the ledger for a
        // later start.
        auto listener = st->listener.lock();
        if (!listener) return;
        Log::Info("store sandbox: purchase of '{}' succeeded ({})", p.definition.id, p.transactionID);
        if (listener->ProcessPurchase(p) == PurchaseProcessingResult::Pending)
            st->awaitingConfirmation.push_back(p);
        else
            Acknowledge(*st, p.transactionID);
    }

private:
    // The entry leaves memory even if the write fails. The file then still holds it, which is why
    // the message warns of a second delivery.
    static void Acknowledge(State& s, const std::string& transactionID) {
        if (auto written = s.ledger.Remove(transactionID); !written)
            Log::Error("store sandbox: {}; the acknowledged purchase {} may be delivered again",
                       written.error().message, transactionID);
    }

    // The player's decision is in; the outcome arrives after the configured delay.
    static void Decide(const std::weak_ptr<State>& weak, const StoreProduct& p, PurchaseDecision decision) {
        auto s = weak.lock();
        if (!s) return;
        // Three layers in rising priority: the store's settings, the product's own values, then
        // the player's refusal. An approved purchase can therefore still fail if the settings say
        // so.
        PurchaseOutcome outcome = s->settings.purchase;
        double delay = s->settings.purchaseDelay;
        if (const SandboxProduct* c = s->Configured(p.definition.id)) {
            if (c->outcome) outcome = *c->outcome;
            if (c->delay) delay = *c->delay;
        }
        // A refusal replaces the outcome but not the delay, so a cancelled purchase also takes its
        // configured time to answer.
        if (decision == PurchaseDecision::Decline) outcome = {false, PurchaseFailureReason::PaymentDeclined};
        if (decision == PurchaseDecision::Cancel) outcome = {false, PurchaseFailureReason::UserCancelled};
        StoreProduct bought = p;
        if (outcome.succeeds) {
            // The money is taken now: from here on the purchase survives the game.
            bought.transactionID = "sandbox-" + DeviceId::NewRandomId();
            // Recorded before the delay starts, so closing the game between approval and delivery
            // does not lose the purchase when a ledger file is in use.
            if (auto written = s->ledger.Add({bought.transactionID, bought.definition.id}); !written)
                Log::Error("store sandbox: {}; purchase {} is kept for this run only", written.error().message,
                           bought.transactionID);
            Log::Info("store sandbox: purchase of '{}' approved as {}", p.definition.id, bought.transactionID);
        }
        s->After(delay, [weak, bought, outcome] {
            auto st = weak.lock();
            if (!st) return;
            // Cleared before the listener is told, so it can start another purchase from inside
            // its callback.
            st->purchaseInFlight = false;
            if (!outcome.succeeds) return Fail(weak, bought, outcome.failure);
            Deliver(weak, bought);
        });
    }

    // Only reports the failure; the ledger needs no change because Decide records successful
    // outcomes alone.
    static void Fail(const std::weak_ptr<State>& weak, const StoreProduct& p, PurchaseFailureReason reason) {
        auto s = weak.lock();
        if (!s) return;
        Log::Info("store sandbox: purchase of '{}' failed: {}", p.definition.id, ToString(reason));
        if (auto listener = s->listener.lock()) listener->OnPurchaseFailed(p, reason);
    }

    // The controller keeps the store's state alive as long as its holder needs it.
    std::shared_ptr<State> state_;
};

SandboxStore::SandboxStore(SandboxStoreSettings settings, std::filesystem::path ledgerFile)
    : state_(std::make_shared<State>()) {
    state_->settings = std::move(settings);
    if (ledgerFile.empty()) return;
    // The path is copied here because a second Open may need it below.
    auto ledger = PurchaseLedger::Open(ledgerFile);
    if (ledger) {
        state_->ledger = std::move(*ledger);
        return;
    }
    // If the file could not be moved aside, the second Open meets the same contents and fails too.
    // The ledger then keeps its default, in memory only, and the file is not overwritten.
    Log::Error("store sandbox: {}", ledger.error().message);
    // The unreadable file is aside now; new purchases go to a fresh one.
    if (auto fresh = PurchaseLedger::Open(std::move(ledgerFile))) state_->ledger = std::move(*fresh);
}

SandboxStore::~SandboxStore() = default;

void SandboxStore::Initialize(std::weak_ptr<StoreListener> listener, PurchaseConfiguration configuration) {
    // The flag is never reset, so each store gets one attempt. After a failed or unanswered
    // initialisation a new store is needed to try again.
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
    // The game's request drives the listing: a product that appears only in the settings is not
    // offered.
    for (const ProductDefinition& d : configuration.Products()) {
        const SandboxProduct* c = state_->Configured(d.id);
        if (c == nullptr && s.listedProductsOnly) continue;
        // Stands in for a product without a settings entry, which is then sold at 0.99 USD with
        // its ID as title.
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
    // The lambda is mutable so that it can move the finished list into the State; this works
    // because Update runs each answer once.
    state_->After(s.initDelay, [weak, products = std::move(products)]() mutable {
        auto st = weak.lock();
        if (!st) return;
        // Filled in before OnInitialized, so the listener can read Products from its controller
        // straight away.
        st->products = std::move(products);
        auto l = st->listener.lock();
        if (!l) return;
        l->OnInitialized(std::make_shared<Controller>(st), std::make_shared<StoreExtensions>());
        // What was approved before and never acknowledged comes now, as a real store
        // delivers its unfinished transactions after start-up.
        for (const PendingPurchase& pending : st->ledger.Pending()) {
            auto listed = std::find_if(st->products.begin(), st->products.end(),
                                       [&](auto& p) { return p.definition.id == pending.productID; });
            // The entry stays in the ledger, so a later start that asks for this product will
            // deliver it.
            if (listed == st->products.end()) {
                Log::Warning("store sandbox: approved purchase {} is of '{}', which the game did not ask for; kept",
                             pending.transactionID, pending.productID);
                continue;
            }
            // Price and texts come from today's listing, since the ledger holds only the two IDs.
            StoreProduct p = *listed;
            p.transactionID = pending.transactionID;
            Log::Info("store sandbox: purchase {} of '{}' was approved before and is delivered again",
                      p.transactionID, p.definition.id);
            // Queued rather than delivered here, so OnInitialized has returned and the listener
            // has its controller before the first ProcessPurchase.
            st->After(0, [weak, p] { Controller::Deliver(weak, p); });
        }
    });
}

void SandboxStore::Update(double dt) {
    State& s = *state_;
    // A zero or negative dt leaves the clock alone, but answers already due are still run.
    if (dt > 0) s.now += dt;
    const uint64_t before = s.nextSeq;
    // Due answers are moved out before any of them runs, because running one may add to the queue
    // and invalidate its iterators. What they add stays behind for a later call.
    std::vector<State::Due> due;
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->seq < before && it->at <= s.now) {
            due.push_back(std::move(*it));
            it = s.queue.erase(it);
        } else {
            ++it;
        }
    }
    // After a long frame several answers may be due at once. Those set for 0.5 and 1.5 run in that
    // order whichever was queued first, and equal times keep their queueing order.
    std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    auto keep = state_;  // an answer may replace the current store
    for (auto& d : due) d.run();
}

// A purchase started without a hook is already on its way to approval, so installing one affects
// only purchases started afterwards.
void SandboxStore::SetConfirmHook(ConfirmHook hook) { state_->hook = std::move(hook); }

bool SandboxStore::IsPurchaseInFlight() const { return state_->purchaseInFlight; }

const SandboxStoreSettings& SandboxStore::Settings() const { return state_->settings; }

// Refers to the live list, which changes with each approval and acknowledgement; copy it before
// doing either in a loop.
const std::vector<PendingPurchase>& SandboxStore::PendingPurchases() const { return state_->ledger.Pending(); }

Expected<void> SandboxStore::UseSettingsFile(const std::filesystem::path& path,
                                             const std::filesystem::path& ledgerFile) {
    Expected<SandboxStoreSettings> settings = SandboxStoreSettings{};
    if (!path.empty()) settings = SandboxStoreSettings::Load(path);
    // Returns before SetCurrent, which is what leaves the current store in place on an error.
    if (!settings) return settings.error();
    // The new store still needs its own Initialize call. If this runs inside an answer, the old
    // store may go away here, and its Update relies on the extra reference it took to the State.
    InAppStore::SetCurrent(std::make_shared<SandboxStore>(std::move(*settings), ledgerFile));
    if (!path.empty()) Log::Info("store sandbox: using {}", path.string());
    return {};
}

}  // namespace platform::sandbox
